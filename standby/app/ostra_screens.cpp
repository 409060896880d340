// The screens the model draws itself: waiting, splash, attitude failure/aligning and the
// backlight dimming.
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"

namespace ostra {

void Ostra::_draw_waiting(plat::Image& canvas) {
  blit_txt(canvas, f_med, "Waiting for connection", GREY, {double(canvas.width() / 2), double(canvas.height() / 2)});
}

void Ostra::_draw_splash(plat::Image& canvas) {
  const int cx = canvas.width() / 2, cy = canvas.height() / 2;
  blit_txt(canvas, f_logo, "Ostra", WHITE, {double(cx), double(cy - S(14))});
  blit_txt(canvas, f_small, "Vantrel", GREY, {double(cx), double(cy + S(16))});
  const plat::Rect bar{cx - S(120) / 2, cy + S(34), S(120), S(5)};
  canvas.rect_outline(bar, GREY, std::max(1, S(1)));
  const double f = std::clamp(boot_t / BOOT_SPLASH_SECS, 0.0, 1.0);
  canvas.fill_rect({bar.x + 1, bar.y + 1, static_cast<int>((bar.w - 2) * f), bar.h - 2}, WHITE);
}

void Ostra::_draw_att_fail(plat::Image& canvas, bool aligning) {
  canvas.fill(DKGREY);
  // The tapes are drawn over this screen, so its texts must fit between them.
  const int left = S(ATT_L), w = S(ATT_R) - left;
  if (aligning) {
    const plat::Rect upper{left, S(ADI_CY - 18), w, S(18)}, lower{left, S(ADI_CY), w, S(18)};
    blit_txt_fit(canvas, f_small, "ATTITUDE ALIGNING", AMBER, {SF(ADI_CX), SF(ADI_CY - 9)},
                 plat::Anchor::Center, upper);
    blit_txt_fit(canvas, f_small, "KEEP WINGS LEVEL", AMBER, {SF(ADI_CX), SF(ADI_CY + 9)},
                 plat::Anchor::Center, lower);
    return;
  }
  const double lw = S(3);
  canvas.line({SF(ADI_CX - 80), SF(50)}, {SF(ADI_CX + 80), SF(190)}, RED, lw);
  canvas.line({SF(ADI_CX + 80), SF(50)}, {SF(ADI_CX - 80), SF(190)}, RED, lw);
  blit_txt_fit(canvas, f_big, "ATTITUDE FAIL", RED, {SF(ADI_CX), SF(ADI_CY)}, plat::Anchor::Center,
               {left, S(ADI_CY - 20), w, S(40)});
}

void Ostra::_draw_backlight_dim(plat::Image& canvas) {
  if (backlight >= 100) return;
  const double b = std::clamp(backlight, 5, 100);
  canvas.fill(Color(0, 0, 0, static_cast<int>(255 * (1 - b / 100))));
}

}  // namespace ostra
