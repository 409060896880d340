#pragma once
// The altitude tape: translucent strip, a tick every 20 feet and a label every 100, the
// selected-altitude bug and box.
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr double ALT_TAPE_HEIGHT_FRAC = 0.5;
inline constexpr double ALT_SPAN_FT = 500;
inline constexpr Color ALT_BG_RGBA{30, 30, 35, 128};

Rect make_alt_tape_rect(Rect screen_rect, Rect alt_box_rect);

// Row of altitude h when the current altitude sits on the altitude box's centre line.
double alt_row(Rect tape, int box_center_y, double current_alt, double h);

// Tick values around the current altitude (negative altitudes count as 0), none negative.
std::vector<int> alt_tick_values(double alt);

// The two parts of a label or of the selected altitude: a large thousands part (may be
// empty) and a small rest.
struct SplitAltitude {
  std::string thousands, rest;
};
// Tape label: "9" + "800" from 1000 up, "" + "500" below.
SplitAltitude alt_label_text(int value_ft);
// Selected-altitude box: " " + "500" below 1000, negatives as " " + "000".
SplitAltitude selected_alt_text(double selected_alt);

std::vector<PointF> alt_bug_polygon(Rect tape, int box_center_y, double current_alt, double selected_alt);

void draw_alt_tape(plat::Image& screen, Rect rect, double alt, const plat::Font& font_h, const plat::Font& font_th,
                   int box_center_y);
// The label ends at x_max at the latest: both parts shrink alike when it would not.
void blit_alt_tape_label(plat::Image& screen, double x_left, double tick_y, double value_ft, const plat::Font& font_h,
                         const plat::Font& font_th, Color color, double x_max);
void draw_alt_bug(plat::Image& screen, Rect rect, double current_alt, double selected_alt, int box_center_y);
// The tape without a usable altitude: its background only, no scale.
void draw_blank_alt_tape(plat::Image& screen, Rect rect);
void draw_selected_alt_box(plat::Image& screen, Rect rect, double alt_selected, const plat::Font& font_h,
                           const plat::Font& font_th);

}  // namespace pelion
