// Heading (or track) readout at the top of the rose, with its pointer at the lubber line.
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_heading_box(plat::Image& canvas, const Ostra& m, const Rose& r) {
  const auto poly = heading_box_poly(r);
  canvas.polygon(poly, BLACK);
  canvas.polygon_outline(poly, WHITE, std::max(1, S(1)));
  const plat::Rect b = heading_box_rect(r);
  blit_txt(canvas, m.f_med, deg_text(r.h, true), WHITE, {double(b.centerx()), double(b.centery())});
}

}  // namespace ostra::hsi
