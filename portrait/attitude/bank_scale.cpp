#include "portrait/attitude/bank_scale.hpp"

#include <cmath>
#include <cstdlib>

#include "portrait/model/state.hpp"

namespace pelion {

BankScaleGeometry bank_scale_geometry(Rect att) {
  BankScaleGeometry g;
  const int R = trunc_int(att.h * 0.48);
  const double cx = att.centerx(), cy = att.y + trunc_int(R * 1.05);
  g.centre = {cx, cy};
  for (int deg : {-30, -20, -10, 10, 20, 30}) {
    const bool outer_tick = std::abs(deg) == 30;
    const double L = att.h * (outer_tick ? BANK_LIMIT_TICK_FRAC : 0.025);
    const double a = deg * M_PI / 180.0, s = std::sin(a), c = std::cos(a);
    g.ticks.push_back({double(deg), {cx + s * R, cy - c * R}, {cx + s * (R - L), cy - c * (R - L)}, outer_tick ? 3 : 2});
  }
  const int ih = trunc_int(att.h * 0.035), iw = trunc_int(ih * 1.2);
  g.index = {PointF{cx - iw / 2, cy - R}, PointF{cx + iw / 2, cy - R}, PointF{cx, cy - R + ih}};
  return g;
}

void draw_bank_scale(plat::Image& screen, Rect att_rect) {
  const BankScaleGeometry g = bank_scale_geometry(att_rect);
  for (const BankTick& t : g.ticks) screen.line(t.outer, t.inner, WHITE, t.width);
  screen.polygon(g.index, WHITE);
}

}  // namespace pelion
