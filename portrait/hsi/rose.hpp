#pragma once
// The compass rose of the HSI: ticks and turned labels, the fixed index triangles, the
// autopilot heading bug with its dashed line, and the three boxes along the top of the
// HSI area (course, heading with pointer, selected heading).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color MARKER_GREY{200, 200, 200};
inline constexpr Color HDG_BOX_OUTLINE{160, 160, 160};

// Heading bug: x across the bug, y from the outer edge (0) to the inner edge (1). The
// V-notch opens at the outer edge.
inline constexpr std::array<PointN, 7> BUG_POLY_N = {{{0.0, 0.0},
                                                      {0.25757575757575757, 0.0},
                                                      {0.5, 0.92},
                                                      {0.7424242424242425, 0.0},
                                                      {1.0, 0.0},
                                                      {1.0, 1.0},
                                                      {0.0, 1.0}}};

// A value rounded to the nearest whole number (ties to even), then taken into 0..359.
int whole_degrees(double deg);
// Three digits and a degree sign: "005°".
std::string degrees_text(double deg);

// The point at radius r along a dial angle (degrees clockwise from straight up).
PointF dial_point(PointF centre, double angle_deg, double r);
PointF rect_centre(Rect r);

struct RoseTick {
  int dir;                // 0, 5, ... 355
  double angle;           // screen angle: dir - heading
  PointF inner, outer;
  int width;
};
std::vector<RoseTick> rose_ticks(PointF centre, double heading_deg, double radius);

struct RoseLabel {
  std::string text;       // "N", "3", "6", "E", ...
  double angle;           // turned clockwise by this, tops outwards
  PointF at;              // centre of the turned text
};
std::vector<RoseLabel> rose_labels(PointF centre, double heading_deg, double radius);

// The eight inward-pointing index triangles, independent of heading.
std::vector<std::array<PointF, 3>> marker_triangles(PointF centre, double radius);

struct HdgBug {
  std::array<PointF, 7> poly;
  PointF centre;                                 // of the bug, on the dashed line's end
  std::vector<std::pair<PointF, PointF>> dashes; // whole-pixel ends, centre outwards
};
HdgBug hdg_bug_geometry(PointF centre, double radius, double heading_deg, double ap_heading_deg,
                        std::optional<double> size_radius = std::nullopt);

// The heading box with its pointer (seven corners), and its text area.
struct HeadingBox {
  std::array<PointF, 7> poly;
  Rect box;   // without the pointer
};
HeadingBox heading_box_geometry(Rect hsi_rect);
// The course box (left of centre) and the selected-heading box (right of centre).
Rect crs_box_rect(Rect hsi_rect);
Rect ap_hdg_box_rect(Rect hsi_rect);

void draw_hsi_rose(plat::Image& screen, Rect rect, double heading_deg, const plat::Font& font, double radius);
// In place of the rose when the heading is unusable: "HDG" in red on a black box, half
// way up the rose. The heading box shows amber dashes for a heading that is not finite.
void draw_heading_flag(plat::Image& screen, Rect rect, double radius, const plat::Font& font);
void draw_hsi_fixed_45_markers(plat::Image& screen, Rect rect, double radius);
void draw_hdg_bug(plat::Image& screen, Rect hsi_rect, double radius, double heading_deg, double ap_heading_deg,
                  std::optional<double> size_radius = std::nullopt);
void draw_heading_box(plat::Image& screen, Rect hsi_rect, double heading_deg, const plat::Font& font);
void draw_crs_box(plat::Image& screen, Rect hsi_rect, double course_deg, const plat::Font& font_small,
                  const plat::Font& font_large);
void draw_ap_hdg_box(plat::Image& screen, Rect hsi_rect, double hdg_sel_deg, const plat::Font& font_small,
                     const plat::Font& font_large);

}  // namespace pelion
