#pragma once
// The air data bar along the bottom of the attitude area: true airspeed and barometric
// setting on its top row; ground speed, temperature and wind on its bottom row.
#include <array>
#include <string>
#include <utility>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr double HPA_TO_INHG = 0.0295299830714;
inline constexpr Color BARO_HIGHLIGHT{160, 0, 220};

// The bar's rectangle: full width of the attitude area, bottom-aligned, height_px high.
Rect oas_box_rect(Rect att_rect, int height_px);
// Fills and outlines the bar's outline and returns its rectangle.
Rect draw_oas_box(plat::Image& screen, Rect att_rect, int height_px);

// (value, unit): inches of mercury with two decimals, or whole hectopascals.
std::pair<std::string, std::string> format_baro(double baro_hpa, bool use_inhg);
// (value, unit) of the outside air temperature, truncated toward zero.
std::pair<std::string, std::string> format_oat(double oat_c, bool use_fahrenheit);
// "005°/18": direction with at least three digits, speed, both truncated.
std::string format_wind(double direction_deg, double speed_kt);

// Baselines and column edges of the bar's contents.
struct OasGrid {
  int top_baseline, bottom_baseline, left_x, mid_left_x, mid_right_x, right_x;
};
OasGrid oas_grid(Rect oas_rect);

// The filled wind arrow pointing at direction_deg clockwise from straight up: shaft
// quadrilateral and head triangle.
struct WindArrow {
  std::array<PointF, 4> shaft;
  std::array<PointF, 3> head;
};
WindArrow wind_arrow(PointF center, double direction_deg, double size);

void blit_label_value_unit(plat::Image& screen, int x_left, int baseline_y, const std::string& label,
                           const std::string& value, const std::string& unit, const plat::Font& font_big,
                           const plat::Font& font_small, Color color, int gap_label = 6, int gap_unit = 4);
void draw_wind_arrow_bold(plat::Image& screen, PointF center, double direction_deg, double size, Color color);
void draw_oas_content(plat::Image& screen, Rect oas_rect, double baro_hpa, bool use_inhg, double tas, double gs,
                      double oat_c, bool use_fahrenheit, double wind_dir, double wind_spd, const plat::Font& font_big,
                      const plat::Font& font_small, double baro_timer = 0.0);

}  // namespace pelion
