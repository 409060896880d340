#include "portrait/frame/frame.hpp"

#include <algorithm>

#include "portrait/boot/boot.hpp"

namespace pelion {

void LoopTimers::advance(const State& s, double dt) {
  prev_power_mode = last_power_mode_;
  prev_alt = last_alt_;
  prev_ias = last_ias_;

  const long long left = s.whole("LeftKnobMode"), right = s.whole("RightKnobMode");
  if (left != prev_left_knob_mode) {
    left_knob_mode_timer = HIGHLIGHT_S;
    prev_left_knob_mode = left;
  }
  if (right != prev_right_knob_mode) {
    right_knob_mode_timer = HIGHLIGHT_S;
    prev_right_knob_mode = right;
  }
  left_knob_mode_timer = std::max(0.0, left_knob_mode_timer - dt);
  right_knob_mode_timer = std::max(0.0, right_knob_mode_timer - dt);

  const double baro = s.num("baro_hpa");
  const long long baro_mode = s.whole("baro_mode");
  if (!prev_baro_hpa) {
    prev_baro_hpa = baro;
    prev_baro_mode = baro_mode;
  }
  if (baro != *prev_baro_hpa || baro_mode != *prev_baro_mode) {
    baro_timer = HIGHLIGHT_S;
    prev_baro_hpa = baro;
    prev_baro_mode = baro_mode;
  }
  baro_timer = std::max(0.0, baro_timer - dt);

  const long long power = s.whole("power_mode");
  if (power == 1 && prev_power_mode == 0) boot_timer = 0.0;
  if (power == 1) boot_timer += dt;

  last_power_mode_ = power;
  last_alt_ = s.num("alt");
  last_ias_ = s.num("current_ias");
}

FrameInputs FrameInputs::of(const State& s, const LoopTimers& t) {
  FrameInputs in;
  if (s.whole("power_mode") == 0) {
    in.off = true;
    return in;
  }
  in.values = s.values();
  if (t.boot_timer < BOOT_END_S) in.boot_time = t.boot_timer;
  in.left_knob_lit = t.left_knob_mode_timer > 0;
  in.right_knob_lit = t.right_knob_mode_timer > 0;
  in.baro_lit = t.baro_timer > 0;
  in.stale = t.stale;
  in.prev_alt = t.prev_alt;
  in.prev_ias = t.prev_ias;
  return in;
}

}  // namespace pelion
