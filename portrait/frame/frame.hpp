#pragma once
// What one frame of the portrait display gives every drawing step: the snapshot, the layout,
// the fonts and the timers the loop keeps across frames.
#include <array>
#include <optional>
#include <vector>

#include "platform/canvas.hpp"
#include "portrait/layout/layout.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

// Loop variables kept across frames: highlight timers, boot timer and previous values.
struct LoopTimers {
  double boot_timer = 0.0;
  long long prev_power_mode = 1;   // so a display that is on from its first frame boots
  double prev_alt = 0, prev_ias = 0;
  long long prev_left_knob_mode = 0, prev_right_knob_mode = 0;
  double left_knob_mode_timer = 0.0, right_knob_mode_timer = 0.0;
  std::optional<double> prev_baro_hpa;
  std::optional<long long> prev_baro_mode;
  double baro_timer = 0.0;
  // No datagram for longer than --stale-after: the "NO DATA" flag is up.
  bool stale = false;

  // Advances every timer by one frame of dt seconds with the frame's snapshot.
  void advance(const State& s, double dt);

 private:
  // This frame's values, which become the next frame's previous ones.
  long long last_power_mode_ = 1;
  double last_alt_ = 0, last_ias_ = 0;
};

inline constexpr double HIGHLIGHT_S = 10.0;

// Everything a frame's picture depends on. Two frames with equal inputs draw the same
// pixels, so the second is neither drawn nor presented. Timers count only as far as the
// picture shows them: a highlight as on or off, the boot by its time until it ends.
struct FrameInputs {
  bool off = false;   // power_mode 0: black whatever the rest holds
  std::array<StateValue, STATE_KEY_COUNT> values{};
  std::optional<double> boot_time;   // while the boot sequence runs
  bool left_knob_lit = false, right_knob_lit = false, baro_lit = false, stale = false;
  double prev_alt = 0, prev_ias = 0;

  static FrameInputs of(const State& s, const LoopTimers& t);
  friend bool operator==(const FrameInputs&, const FrameInputs&) = default;
};

// What the moving map placed last frame (defined with the map).
struct MapMemory;

// What every composition step may read.
struct Frame {
  plat::Image& screen;
  const State& s;
  const Layout& L;
  const HsiGeometry& hsi;
  const Fonts& fonts;
  const LoopTimers& timers;
  // The map's memory of its last frame, kept by the frame loop; without one every frame
  // is placed afresh.
  MapMemory* map_memory = nullptr;
  // The instrument's boxes and texts that the map and the needles keep off: the same for
  // every step of one frame, so worked out once, by the first step that needs them.
  std::optional<std::vector<plat::Rect>> boxes_memo = std::nullopt;
};

}  // namespace pelion
