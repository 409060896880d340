// The four texts around the rose centre: source, scale, message flag and OBS flag.
#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_centre_texts(plat::Image& canvas, const Ostra& m, const Rose& r) {
  using plat::Anchor;
  const plat::Color c = nav_colour(m.nav_src);
  const double dx = SF(46), dy = SF(30);
  blit_txt(canvas, m.f_small, strip_digits(m.nav_src), c, {r.cx - dx, r.cy - dy}, Anchor::MidLeft);
  blit_txt(canvas, m.f_small, m.cdi_scale, c, {r.cx + dx, r.cy - dy}, Anchor::MidRight);
  if (!m.messages.empty()) blit_txt(canvas, m.f_small, "MSG", YELLOW, {r.cx - dx, r.cy + dy}, Anchor::MidLeft);
  if (m.obs) blit_txt(canvas, m.f_small, "OBS", MAGENTA, {r.cx + dx, r.cy + dy}, Anchor::MidRight);
}

}  // namespace ostra::hsi
