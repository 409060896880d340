#include "portrait/attitude/deviation.hpp"

#include <algorithm>
#include <cmath>

#include "portrait/model/state.hpp"

namespace pelion {

namespace {

constexpr std::array<double, 4> DOT_FRACS = {-1.0, -0.5, 0.5, 1.0};

int dot_radius(Rect att) { return std::max(2, trunc_int(att.w * 0.008)); }

void draw_scale(plat::Image& screen, const DeviationGeometry& g) {
  screen.fill_rect(g.box, DEV_BG);
  screen.circles(g.dots, g.dot_radius, WHITE);
  screen.line(g.line_a, g.line_b, WHITE, 2);
  screen.polygon(g.diamond, g.off_scale ? DIAMOND_OFF_SCALE : DIAMOND_GREEN);
  screen.polygon_outline(g.diamond, WHITE, 1);
}

}  // namespace

DeviationGeometry cdi_geometry(Rect att, double cdi_norm) {
  DeviationGeometry g;
  const int cx = att.centerx(), cy = att.centery() + trunc_int(att.h * 0.38);
  const int bw = trunc_int(att.w * 0.4), sw = trunc_int(bw * 0.44), bh = trunc_int(att.h * 0.036);
  g.box = {cx - bw / 2, cy - bh / 2, bw, bh};
  g.dot_radius = dot_radius(att);
  for (size_t i = 0; i < 4; ++i) g.dots[i] = {double(trunc_int(cx + DOT_FRACS[i] * sw)), double(cy)};
  g.line_a = {double(cx), double(cy - (bh - 2) / 2)};
  g.line_b = {double(cx), double(cy + (bh - 2) / 2)};
  const double v = std::clamp(cdi_norm, -1.0, 1.0);
  g.off_scale = std::abs(cdi_norm) > 1;
  const double x0 = trunc_int(cx + v * sw);
  const int dw = trunc_int(att.w * 0.022), dh = bh / 2;
  g.diamond = {PointF{x0, double(cy - dh)}, PointF{x0 + dw, double(cy)}, PointF{x0, double(cy + dh)},
               PointF{x0 - dw, double(cy)}};
  return g;
}

DeviationGeometry glideslope_geometry(Rect att, double gs_norm) {
  DeviationGeometry g;
  const int cx = att.right() - trunc_int(att.w * 0.25), cy = att.centery() - 24;
  const int bh = trunc_int(att.h * 0.4), bw = trunc_int(att.w * 0.036), sh = trunc_int(bh * 0.44);
  g.box = {cx - bw / 2, cy - bh / 2, bw, bh};
  g.dot_radius = dot_radius(att);
  for (size_t i = 0; i < 4; ++i) g.dots[i] = {double(cx), double(trunc_int(cy - DOT_FRACS[i] * sh))};
  g.line_a = {double(cx - (bw - 2) / 2), double(cy)};
  g.line_b = {double(cx + (bw - 2) / 2), double(cy)};
  const double v = std::clamp(gs_norm, -1.0, 1.0);
  g.off_scale = std::abs(gs_norm) > 1;
  const double y0 = trunc_int(cy - v * sh);
  const int hh = trunc_int(att.h * 0.022), hw = bw / 2;
  g.diamond = {PointF{double(cx), y0 - hh}, PointF{double(cx + hw), y0}, PointF{double(cx), y0 + hh},
               PointF{double(cx - hw), y0}};
  return g;
}

void draw_cdi(plat::Image& screen, Rect att_rect, double cdi_norm) {
  draw_scale(screen, cdi_geometry(att_rect, cdi_norm));
}

void draw_glideslope(plat::Image& screen, Rect att_rect, double gs_norm) {
  draw_scale(screen, glideslope_geometry(att_rect, gs_norm));
}

}  // namespace pelion
