#pragma once
// Geometry of the vertical speed scale: a linear scale with 1400 feet per minute
// 97 design units from the centre.
#include <vector>

#include "platform/canvas.hpp"

namespace ostra::pfd {

inline constexpr double VSI_MAX_HUNDREDS = 14;
inline constexpr double VSI_ARROW_X = 10, VSI_ARROW_W = 9, VSI_ARROW_H = 8;
inline constexpr double VSI_BAR_X = 14, VSI_BAR_W = 5;
inline constexpr double VSI_RULE_H = 0.8;
inline constexpr double VSI_MIN_SHOWN = 50;  // below this the bar is hidden and the pointer centred

plat::Rect vsi_rect();
// Pixel row of a vertical speed (feet per minute), limited to full scale.
double vsi_row(double fpm, int cy);

struct VsiTick {
  double fpm;
  bool long_tick;  // every 500 feet per minute, labelled
  int label;       // 0, 5 or 10
};
std::vector<VsiTick> vsi_ticks();

}  // namespace ostra::pfd
