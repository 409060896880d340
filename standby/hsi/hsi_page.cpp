// The HSI page: a heading-up rose stretched into an ellipse, with its pointers, needle and
// boxes painted in a fixed order so later elements lie over earlier ones.
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra {

void Ostra::draw_hsi(plat::Image& canvas) {
  using namespace hsi;
  const Rose r = make_rose(displayed_direction(hdg_mode, hdg, trk));
  // Everything on the rose is placed by the displayed direction: without a usable one
  // the rose, its pointers and the needle go, and a red flag says why.
  if (direction_ok()) {
    draw_rose(canvas, *this, r);
    draw_bearing_ring(canvas, *this, r);
    if (!invalid("trk")) draw_track_pointer(canvas, *this, r);
    draw_heading_bug(canvas, *this, r);
  } else {
    draw_direction_flag(canvas, *this, r);
  }
  draw_heading_box(canvas, *this, r);
  if (direction_ok()) {
    draw_bearing_pointers(canvas, *this, r);
    if (course_ok()) {
      draw_course_needle(canvas, *this, r);
      draw_deviation(canvas, *this, r);
    }
  }
  _draw_aircraft_plan(canvas, r.cx, r.cy, HSI_AC_W, HSI_AC_H, WHITE);
  draw_centre_texts(canvas, *this, r);
  draw_corner_boxes(canvas, *this);
}

}  // namespace ostra
