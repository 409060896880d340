// The four texts around the rose centre: source, scale, message flag and OBS flag.
#include "platform/text_fit.hpp"
#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_centre_texts(plat::Image& canvas, const Ostra& m, const Rose& r) {
  using plat::Anchor;
  const plat::Color c = nav_colour(m.nav_src);
  const double dx = SF(46), dy = SF(30);
  // Source and scale share one row; a long pair is shrunk so that the two stay apart.
  const std::string src = strip_digits(m.nav_src);
  const int left = static_cast<int>(r.cx - dx), right = static_cast<int>(r.cx + dx), gap = S(4);
  const int top = static_cast<int>(r.cy - dy) - S(10), h = S(20);
  const auto w = plat::row_shares({m.f_small.text_width(src), m.f_small.text_width(m.cdi_scale)}, gap, right - left);
  blit_txt_fit(canvas, m.f_small, src, c, {r.cx - dx, r.cy - dy}, Anchor::MidLeft, {left, top, w[0], h});
  // The scale keeps to the right edge of its share while it fits there; a text too long
  // even at the smallest size is cut at its end, like the source, not at its start.
  const plat::Rect scale_box{right - w[1], top, w[1], h};
  const bool cut = plat::fit_font(m.f_small, m.cdi_scale, scale_box.w).text_width(m.cdi_scale) > scale_box.w;
  blit_txt_fit(canvas, m.f_small, m.cdi_scale, c, {cut ? double(scale_box.x) : r.cx + dx, r.cy - dy},
               cut ? Anchor::MidLeft : Anchor::MidRight, scale_box);
  if (!m.messages.empty()) blit_txt(canvas, m.f_small, "MSG", YELLOW, {r.cx - dx, r.cy + dy}, Anchor::MidLeft);
  if (m.obs) blit_txt(canvas, m.f_small, "OBS", MAGENTA, {r.cx + dx, r.cy + dy}, Anchor::MidRight);
}

}  // namespace ostra::hsi
