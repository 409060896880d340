#include "portrait/attitude/roll_pointer.hpp"

#include <algorithm>
#include <cmath>

#include "portrait/attitude/bank_scale.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

namespace {
PointF along(PointF a, PointF b, double k = 1) { return {a.x + b.x * k, a.y + b.y * k}; }
}  // namespace

RollPointerGeometry roll_pointer_geometry(Rect att, double roll_deg) {
  RollPointerGeometry g;
  // The pointer turns about the bank scale's own centre, so that it points at the bank
  // read on the scale. Its tip runs just inside the scale, at the inner end of the 30
  // degree ticks: far enough in to clear the zero index, and touching those ticks at the
  // limit of its travel.
  const BankScaleGeometry scale = bank_scale_geometry(att);
  const int R = trunc_int(att.h * 0.48);
  g.pivot = scale.centre;
  const double reach = R - trunc_int(att.h * BANK_LIMIT_TICK_FRAC);
  const double a = std::clamp(roll_deg, -30.0, 30.0) * M_PI / 180.0;
  const double s = std::sin(a), c = std::cos(a);
  g.tip = {g.pivot.x + s * reach, g.pivot.y - c * reach};
  const PointF n{-s, c}, q{-c, -s};   // inward along the ray, and sideways
  const int th = trunc_int(att.h * 0.04), tw = trunc_int(th * 1.2);
  const PointF b = along(g.tip, n, th);
  g.triangle = {g.tip, along(b, q, tw / 2.0), along(b, q, -tw / 2.0)};
  const double bh = th * 0.3;
  PointF m = along(b, n, bh / 2);
  m.y += 3;   // a plain shift down the screen, whatever the roll
  g.bar = {along(along(m, q, tw / 2.0), n, -bh / 2), along(along(m, q, -tw / 2.0), n, -bh / 2),
           along(along(m, q, -tw / 2.0), n, bh / 2), along(along(m, q, tw / 2.0), n, bh / 2)};
  return g;
}

void draw_roll_pointer(plat::Image& screen, Rect att_rect, double roll_deg) {
  const RollPointerGeometry g = roll_pointer_geometry(att_rect, roll_deg);
  screen.polygon(g.bar, WHITE);
  screen.polygon(g.triangle, WHITE);
}

}  // namespace pelion
