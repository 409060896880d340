// Bearing ring and the two bearing pointers (pointer 1 with a filled head, 2 outlined).
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

namespace {

void draw_pointer(plat::Image& canvas, const Rose& r, double b, bool filled) {
  const int w = std::max(2, S(2));
  canvas.line(r.polar(b, 88), r.polar(b, 66), CYAN, w);
  canvas.line(r.polar(b + 180, 88), r.polar(b + 180, 66), CYAN, w);
  const Tri head = bearing_head(r, b);
  if (filled) canvas.polygon(head, CYAN);
  else canvas.polygon_outline(head, CYAN, std::max(1, S(1)));
}

}  // namespace

void draw_bearing_ring(plat::Image& canvas, const Ostra& m, const Rose& r) {
  if (source_off(m.brg1) && source_off(m.brg2)) return;
  const double rx = SF(HSI_RING_R * r.kx), ry = SF(HSI_RING_R * r.ky);
  canvas.ellipse({r.cx - rx, r.cy - ry}, 2 * rx, 2 * ry, WHITE, std::max(1, S(1)));
}

void draw_bearing_pointers(plat::Image& canvas, const Ostra& m, const Rose& r) {
  // A failed bearing leaves its pointer out and flags it on its own side of the centre.
  auto flag = [&](const char* text, double side) {
    const double x = r.cx + side * SF(46);
    draw_flag(canvas, m.f_tiny, text, RED, {x, r.cy - SF(10)},
              {static_cast<int>(x) - S(18), static_cast<int>(r.cy) - S(18), S(36), S(16)});
  };
  if (!source_off(m.brg1) && m.invalid("brg1_deg")) flag("BRG1", -1);
  else if (!source_off(m.brg1) && m.brg1_deg) draw_pointer(canvas, r, *m.brg1_deg, true);
  if (!source_off(m.brg2) && m.invalid("brg2_deg")) flag("BRG2", 1);
  else if (!source_off(m.brg2) && m.brg2_deg) draw_pointer(canvas, r, *m.brg2_deg, false);
}

}  // namespace ostra::hsi
