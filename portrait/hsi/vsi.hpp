#pragma once
// Vertical speed at the right edge of the HSI area: a signed number box, and a half tape
// whose bar grows from the zero line on the side of the current vertical speed. The
// first 1000 fpm take three quarters of each half, the next 1000 the last quarter.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color TICK_CUT{0, 0, 0};

// The readout's limit: four digits. Beyond it the box holds at 9999 in amber.
inline constexpr double FPM_READ_MAX = 9999;
// "+0000", "\u22120500", "+1850": sign (the true minus sign below zero), then the
// magnitude rounded ties-to-even in four digits, held at FPM_READ_MAX.
std::string fpm_text(double fpm_value);
// The box without a usable vertical speed: amber dashes in place of the value.
void draw_fpm_box_failed(plat::Image& screen, Rect hsi_rect, const plat::Font& font_small,
                         const plat::Font& font_large);

Rect fpm_box_rect(Rect hsi_rect);
Rect vspeed_tape_rect(Rect hsi_rect);

// Distance in pixels from the zero line for a vertical speed (sign ignored), for a tape
// of the given height: 0..1000 over 0.75 of the half, 1000..2000 over the last 0.25.
double vspeed_offset(double fpm, double tape_h);
// y of a vertical speed on the tape: above the centre for a climb.
double vspeed_y(Rect tape, double fpm);

struct VsTick {
  double y;
  double len_frac;   // of the tape width
  int width;
};
// Every tick in drawing order: the zero tick first, then the active side's scale.
std::vector<VsTick> vspeed_ticks(Rect tape, double fpm_value);
// The white bar from the zero line to the clamped value, from 100 fpm up.
std::optional<Rect> vspeed_bar(Rect tape, double fpm_value);

struct VsLabel {
  std::string text;   // ".5", "1", "2" or "-.5", "-1", "-2"
  double y;           // of its tick
};
std::vector<VsLabel> vspeed_labels(Rect tape, double fpm_value);
// The over-range triangle beyond 2000 fpm (apex first).
std::optional<std::array<PointF, 3>> vspeed_over_range(Rect tape, double fpm_value);

void draw_fpm_box(plat::Image& screen, Rect hsi_rect, double fpm_value, const plat::Font& font_small,
                  const plat::Font& font_large);
void draw_vspeed_tape(plat::Image& screen, Rect hsi_rect, double fpm_value, const plat::Font& font_small);

}  // namespace pelion
