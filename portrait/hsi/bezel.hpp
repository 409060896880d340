#pragma once
// The bezel strip along the bottom of the screen and the annunciations on it: the
// functions of the two bezel knobs, the sources of the two bearing needles with their nav
// texts, and the source of the course needle.
#include <array>
#include <optional>
#include <string>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color KNOB_CYAN{0, 220, 220};
inline constexpr Color KNOB_GREEN{0, 220, 0};
inline constexpr Color HIGHLIGHT_PURPLE{160, 0, 220};
inline constexpr Color NAV_TEXT_GREEN{0, 200, 0};
inline constexpr double BEZEL_RATIO = 0.08;   // strip height as a share of the screen width

// The strip's outline in its own drawing units: raised at both ends and in the middle,
// with two recesses between.
extern const std::array<PointF, 12> BOTTOM_BAR_POLY;

// The strip scaled to ratio x screen width in height, centred, bottom on the screen's
// bottom; corners left as real numbers (the strip is wider than the screen).
std::array<PointF, 12> bottom_bar_corners(Rect screen, double ratio);

// Knob texts and colours; a timer above 0 means the mode changed in the last 10 s.
std::string left_knob_text(long long left_knob_mode);
Color left_knob_colour(long long left_knob_mode, double timer);
std::string right_knob_text(long long right_knob_mode);   // mode modulo 3, remainder in 0..2
Color right_knob_colour(double timer);
int knob_row_centre_y(Rect screen);

// The needle-source arrow (an upward head on a stem) for a font's line height.
std::array<PointF, 7> source_arrow(double x, int row_top, int line_height);
int needle_row_top(Rect screen);

void draw_bottom_poly_bar(plat::Image& screen, Rect screen_rect, double ratio = BEZEL_RATIO);
void draw_left_knob_label(plat::Image& screen, Rect screen_rect, const plat::Font& font, long long left_knob_mode,
                          double left_knob_mode_timer, long long centre_needle_mode);
void draw_right_knob_label(plat::Image& screen, Rect screen_rect, const plat::Font& font,
                           long long right_knob_mode, double right_knob_mode_timer);
void draw_left_needle_selected(plat::Image& screen, Rect screen_rect, const plat::Font& font, long long source);
void draw_right_needle_selected(plat::Image& screen, Rect screen_rect, const plat::Font& font, long long source);
// The room of a nav text on the row above the needle names, and the x it is centred on
// when it fits there: the left one between the range label (or the screen edge) and the
// middle, the right one between the middle and the hotkey column.
struct NavTextSpace {
  Rect box;
  int cx;
};
NavTextSpace leftnav_space(Rect screen_rect, const plat::Font& font, Rect range_box);
NavTextSpace rightnav_space(Rect screen_rect, const plat::Font& font, Rect hotkey_column);
// Where a nav text is drawn in its room, or nothing when its source shows none.
std::optional<Rect> nav_text_box(const plat::Font& font, const std::string& text, long long source,
                                 const NavTextSpace& space);
void draw_leftnav_info(plat::Image& screen, const plat::Font& font, const std::string& text, long long source,
                       const NavTextSpace& space);
void draw_rightnav_info(plat::Image& screen, const plat::Font& font, const std::string& text, long long source,
                        const NavTextSpace& space);
void draw_centre_needle_mode(plat::Image& screen, Rect screen_rect, const plat::Font& font,
                             long long centre_needle_mode);

}  // namespace pelion
