#pragma once
// The minimums box left of the altitude tape.
#include <string>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color MINS_HIGHLIGHT{255, 220, 0};
inline constexpr Color MINS_BG{30, 30, 35, 128};

struct MinimumsGeometry {
  Rect box, label_area, value_area;
};
MinimumsGeometry minimums_geometry(Rect alt_tape_rect, Rect alt_box_rect);
// The label is highlighted within 1000 feet of the minimums, either side.
bool minimums_highlighted(double alt, double minimums);
// Five digits with leading zeros ("01500").
std::string minimums_text(double minimums);

void draw_minimums(plat::Image& screen, Rect alt_tape_rect, Rect alt_box_rect, double minimums, double alt,
                   const plat::Font& font_label, const plat::Font& font_value);

}  // namespace pelion
