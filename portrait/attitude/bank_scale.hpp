#pragma once
// The fixed bank scale: six ticks and a zero index, with no arc line.
#include <array>
#include <vector>

#include "portrait/layout/layout.hpp"

namespace pelion {

// Length of the +-30 degree ticks as a fraction of the attitude rectangle's height.
inline constexpr double BANK_LIMIT_TICK_FRAC = 0.045;

struct BankTick {
  double angle_deg;
  PointF outer, inner;
  int width;
};
struct BankScaleGeometry {
  PointF centre;
  std::vector<BankTick> ticks;     // -30, -20, -10, +10, +20, +30
  std::array<PointF, 3> index;     // zero index: base left, base right, apex
};
BankScaleGeometry bank_scale_geometry(Rect att_rect);

void draw_bank_scale(plat::Image& screen, Rect att_rect);

}  // namespace pelion
