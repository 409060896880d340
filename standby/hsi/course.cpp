// Course needle, deviation dots across it and the deviation bar parallel to it.
#include <algorithm>
#include <array>

#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_course_needle(plat::Image& canvas, const Ostra& m, const Rose& r) {
  const double crs = course_of(m);
  const Vec u = r.u(crs);
  const plat::Color c = nav_colour(m.nav_src);
  const int w = std::max(2, S(2));
  canvas.line(r.E(u * 66), r.E(u * 34), c, w);
  canvas.line(r.E(-u * 66), r.E(-u * 34), c, w);
  canvas.polygon(needle_head(r, crs), c);
}

void draw_deviation(plat::Image& canvas, const Ostra& m, const Rose& r) {
  if (m.invalid("cdi")) {
    // Dots without a bar would read as "on course": a flag below the aircraft instead.
    draw_flag(canvas, m.f_small, "CDI", RED, {r.cx, r.cy + SF(44)},
              {static_cast<int>(r.cx) - S(26), static_cast<int>(r.cy) + S(35), S(52), S(18)});
    return;
  }
  const double crs = course_of(m);
  const Vec u = r.u(crs), v = r.v(crs);
  const double dot_r = std::max(2, S(HSI_CDI_DOT_R));
  std::array<plat::PointF, 4> dots;
  for (int i = 0; const int k : {-2, -1, 1, 2}) dots[i++] = r.E(v * (DOT_SPACING * k));
  canvas.circles(dots, dot_r, WHITE, std::max(1, S(1)));
  const double dev = deviation_offset(m.cdi);
  canvas.line(r.E(v * dev + u * 30), r.E(v * dev - u * 30), nav_colour(m.nav_src), std::max(2, S(3)));
}

}  // namespace ostra::hsi
