// The four rounded corner boxes: GPS steering, distance, ground speed, selected heading.
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

namespace {

plat::Rect frame(plat::Image& canvas, Corner c) {
  const plat::Rect b = corner_box(c, canvas.width(), canvas.height());
  canvas.rounded_rect(b, S(HSI_BOX_RADIUS), BLACK);
  canvas.rounded_rect(b, S(HSI_BOX_RADIUS), WHITE, std::max(1, S(1)));
  return b;
}

void captioned(plat::Image& canvas, const Ostra& m, Corner c, const char* caption, const std::string& value,
               plat::Color colour) {
  const plat::Rect b = frame(canvas, c);
  blit_txt(canvas, m.f_micro, caption, GREY, box_caption_pos(b), plat::Anchor::MidTop);
  blit_txt(canvas, m.f_med, value, colour, box_value_pos(b), plat::Anchor::MidBottom);
}

void selected_heading(plat::Image& canvas, const Ostra& m) {
  const plat::Rect b = frame(canvas, Corner::BottomRight);
  const plat::Color c = m.hdg_mode == "HDG" ? CYAN : MAGENTA;
  const double cy = b.centery();
  if (!m.sel_hdg || m.invalid("sel_hdg")) {
    blit_txt(canvas, m.f_med, "---\u00B0", c, {double(b.centerx()), cy});
    return;
  }
  fill_bug(canvas, b.x + S(5), cy, c);
  blit_txt(canvas, m.f_med, deg_text(*m.sel_hdg, false), c, {double(b.right() - S(4)), cy},
           plat::Anchor::MidRight);
}

}  // namespace

void draw_corner_boxes(plat::Image& canvas, const Ostra& m) {
  const plat::Rect gpss = frame(canvas, Corner::TopLeft);
  blit_txt(canvas, m.f_small, "GPSS", m.gpss ? GREEN : DKGREY, {double(gpss.centerx()), double(gpss.centery())});
  if (m.invalid("dist")) captioned(canvas, m, Corner::TopRight, "DIST NM", "---", AMBER);
  else captioned(canvas, m, Corner::TopRight, "DIST NM", dist_text(m.dist), MAGENTA);
  if (m.invalid("gs")) captioned(canvas, m, Corner::BottomLeft, "GS KT", "---", AMBER);
  else captioned(canvas, m, Corner::BottomLeft, "GS KT", gs_text(m.gs), CYAN);
  selected_heading(canvas, m);
}

}  // namespace ostra::hsi
