#pragma once
// The course deviation scale below the attitude centre and the glideslope scale to its
// right: a translucent box, four dots, a centre line and a diamond.
#include <array>

#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color DEV_BG{30, 30, 35, 128};
inline constexpr Color DIAMOND_GREEN{0, 255, 0};
inline constexpr Color DIAMOND_OFF_SCALE{255, 255, 0};

struct DeviationGeometry {
  Rect box;
  std::array<PointF, 4> dots;   // at -1, -0.5, +0.5, +1 of full scale
  double dot_radius = 0;
  PointF line_a, line_b;        // centre line
  std::array<PointF, 4> diamond;
  bool off_scale = false;       // beyond full scale: pinned at the outer dot, yellow
};
// Positive deviation moves the diamond right.
DeviationGeometry cdi_geometry(Rect att_rect, double cdi_norm);
// Positive deviation moves the diamond up.
DeviationGeometry glideslope_geometry(Rect att_rect, double gs_norm);

void draw_cdi(plat::Image& screen, Rect att_rect, double cdi_norm);
void draw_glideslope(plat::Image& screen, Rect att_rect, double gs_norm);

}  // namespace pelion
