#pragma once
// The airspeed tape: translucent strip, ticks and labels every 10 knots, V-speed bands,
// the selected-speed bug and the selected-speed box.
#include <array>
#include <optional>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr double IAS_SPAN_KT = 80;
inline constexpr double IAS_BAND_WIDTH_FRAC = 0.08;
inline constexpr double IAS_FLAP_WIDTH_FRAC = IAS_BAND_WIDTH_FRAC * 0.7;
inline constexpr Color TAPE_BG{30, 30, 35, 128};
inline constexpr Color BAND_RED{255, 0, 0};
inline constexpr Color BAND_GREEN{0, 255, 0};
inline constexpr Color BAND_YELLOW{255, 255, 0};
inline constexpr Color FLAP_WHITE{255, 255, 255};

// Row of speed s on the tape when the current speed sits on the tape's centre.
double ias_row(Rect tape, double current_ias, double s);

// Speeds that get a tick and label: every 10 knots within the visible span plus margin,
// none negative.
std::vector<int> ias_tick_values(double ias);

// One band as drawn: its rectangle after clamping to the tape, or nothing when empty.
struct Band {
  Rect rect;
  Color colour;
};
std::optional<Rect> band_rect(Rect tape, double current_ias, double low, double high, int left, int width);
// The four coloured bands and the flap band over them, in drawing order.
std::vector<Band> ias_bands(Rect tape, double current_ias, double VS, double VFE, double VNO, double VNE);

// The bug polygon, or an empty list when it lies wholly off the tape.
std::vector<PointF> ias_bug_polygon(Rect tape, double current_ias, double selected_ias);

void draw_ias_tape(plat::Image& screen, Rect rect, double ias, const plat::Font& font, double VSO, double VS,
                   double VFE, double VNO, double VNE, double vspeeds_enabled);
void draw_ias_speed_bands(plat::Image& screen, Rect rect, double current_ias, double VSO, double VS, double VFE,
                          double VNO, double VNE);
void draw_ias_bug(plat::Image& screen, Rect rect, double current_ias, double selected_ias);
// The tape without a usable airspeed: its background only, no scale or bands.
void draw_blank_ias_tape(plat::Image& screen, Rect rect);
void draw_selected_ias_box(plat::Image& screen, Rect rect, double ias_selected, const plat::Font& font,
                           const plat::Font& font_unit);

}  // namespace pelion
