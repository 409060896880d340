#pragma once
// The moving roll pointer: a triangle with a bar under it, turning about the bank
// scale's centre.
#include <array>

#include "portrait/layout/layout.hpp"

namespace pelion {

struct RollPointerGeometry {
  PointF pivot;
  PointF tip;
  std::array<PointF, 3> triangle;
  std::array<PointF, 4> bar;
};
// Roll is clamped to +-30 degrees; positive roll moves the pointer clockwise.
RollPointerGeometry roll_pointer_geometry(Rect att_rect, double roll_deg);

void draw_roll_pointer(plat::Image& screen, Rect att_rect, double roll_deg);

}  // namespace pelion
