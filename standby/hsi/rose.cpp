// Compass rose: ticks every five degrees, longer every ten, and upright labels every 30.
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_rose(plat::Image& canvas, const Ostra& m, const Rose& r) {
  const int major_w = std::max(1, S(2)), minor_w = std::max(1, S(1));
  for (int d = 0; d < 360; d += 5) {
    const bool major = d % 10 == 0;
    canvas.line(r.polar(d, HSI_R), r.polar(d, HSI_R - (major ? 9 : 5)), WHITE, major ? major_w : minor_w);
  }
  // Labels are placed by their centre only, never turned, so they stay upright.
  for (int d = 0; d < 360; d += 30) {
    blit_txt(canvas, m.f_med, rose_label(d), WHITE, r.polar(d, HSI_R - HSI_LABEL_INSET));
  }
}

}  // namespace ostra::hsi
