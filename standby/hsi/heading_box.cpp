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
  if (!m.direction_ok()) {
    blit_txt(canvas, m.f_med, "---", AMBER, {double(b.centerx()), double(b.centery())});
    return;
  }
  blit_txt(canvas, m.f_med, deg_text(r.h, true), WHITE, {double(b.centerx()), double(b.centery())});
}

void draw_direction_flag(plat::Image& canvas, const Ostra& m, const Rose& r) {
  const char* text = m.hdg_mode == "HDG" ? "HDG" : "TRK";
  const int w = m.f_med.text_width(text) + S(8), h = m.f_med.height() + S(2);
  const plat::Rect box{static_cast<int>(r.cx - w / 2.0), static_cast<int>(r.E({0, -HSI_R / 2}).y - h / 2.0), w, h};
  canvas.fill_rect(box, RED);
  blit_txt(canvas, m.f_med, text, WHITE, {box.x + box.w / 2.0, box.y + box.h / 2.0});
}

}  // namespace ostra::hsi
