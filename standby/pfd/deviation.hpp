#pragma once
// Geometry of the two deviation scales: the vertical one left of the altitude tape and
// the course deviation scale under the attitude display.
#include <array>

#include "platform/canvas.hpp"

namespace ostra::pfd {

inline constexpr double DEV_LIMIT = 2.4;  // dots; the diamond stops here
inline constexpr double DEV_DOT = 20;     // design units per dot
inline constexpr double CDI_Y = 203, CDI_W = 120, CDI_H = 12, CDI_DOT_R = 3.3;
inline constexpr double GSI_X = 9, GSI_Y = 119, GSI_W = 12, GSI_H = 120;

// Offset (design units) of the diamond for a deviation in dots.
double dev_offset(double dots);
// Diamonds: the vertical one is 10 wide and 14 high, the lateral one 14 wide and 10 high.
std::array<plat::PointF, 4> vdi_diamond(double cx, double y);
std::array<plat::PointF, 4> cdi_diamond(double x, double cy);

}  // namespace ostra::pfd
