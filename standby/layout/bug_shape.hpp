#pragma once
// The selection bug outline shared by the altitude tape and the HSI heading bug.
#include <array>

#include "platform/canvas.hpp"

namespace ostra {

// A w x h rectangle with a V notch tri_w deep and 2 tri_h high cut into its right-hand
// edge, turned rot degrees clockwise about (cx, cy). Sizes in design units.
std::array<plat::PointF, 7> _bug_poly(double cx, double cy, double w, double h, double tri_w, double tri_h,
                                      double rot = 0);

}  // namespace ostra
