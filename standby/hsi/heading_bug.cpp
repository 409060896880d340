// Selected-heading bug just outside the rose, turned so its notch faces outward.
#include "standby/layout/bug_shape.hpp"
#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_heading_bug(plat::Image& canvas, const Ostra& m, const Rose& r) {
  if (!m.sel_hdg || m.invalid("sel_hdg")) return;
  const plat::PointF p = r.polar(*m.sel_hdg, HSI_R + 4);
  const auto poly = _bug_poly(p.x, p.y, BUG_W, BUG_H, BUG_TRI_W, BUG_TRI_H, screen_angle(r, p));
  canvas.polygon(poly, m.hdg_mode == "HDG" ? CYAN : MAGENTA);
}

void fill_bug(plat::Image& canvas, double left, double cy, plat::Color c) {
  canvas.polygon(_bug_poly(left + S(BUG_W) / 2.0, cy, BUG_W, BUG_H, BUG_TRI_W, BUG_TRI_H), c);
}

}  // namespace ostra::hsi
