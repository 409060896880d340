#include "standby/layout/bug_shape.hpp"

#include <cmath>
#include <numbers>

#include "standby/layout/layout.hpp"

namespace ostra {

std::array<plat::PointF, 7> _bug_poly(double cx, double cy, double w, double h, double tri_w, double tri_h,
                                      double rot) {
  const double hw = S(w) / 2.0, hh = S(h) / 2.0, tw = S(tri_w), th = S(tri_h);
  const std::array<plat::PointF, 7> local{
      {{-hw, -hh}, {hw, -hh}, {hw, -th}, {hw - tw, 0}, {hw, th}, {hw, hh}, {-hw, hh}}};
  const double r = rot * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
  std::array<plat::PointF, 7> out;
  for (size_t i = 0; i < local.size(); ++i) {
    const auto [x, y] = local[i];
    out[i] = {cx + x * c - y * s, cy + x * s + y * c};
  }
  return out;
}

}  // namespace ostra
