// The screens the model draws itself: waiting, splash, attitude failure/aligning and the
// backlight dimming.
#include <algorithm>

#include "platform/settings_file.hpp"
#include "standby/layout/layout.hpp"
#include "standby/pfd/deviation.hpp"
#include "standby/model/ostra.hpp"

namespace ostra {

void Ostra::_draw_waiting(plat::Image& canvas) {
  blit_txt(canvas, f_med, "Waiting for connection", GREY, {double(canvas.width() / 2), double(canvas.height() / 2)});
  if (link_problem.empty()) return;
  // Under it, in the failure flags' amber: a few lines, each shrunk or clipped to the canvas.
  constexpr size_t LINE_CHARS = 44, MAX_LINES = 4;
  const int margin = S(8), row = std::max(1, f_small.line_height());
  const double cx = canvas.width() / 2.0;
  int top = canvas.height() / 2 + f_med.line_height();
  size_t n = 0;
  for (const auto& line : plat::wrap_words(link_problem, LINE_CHARS)) {
    if (n++ == MAX_LINES || top + row > canvas.height()) break;
    const plat::Rect box{margin, top, canvas.width() - 2 * margin, row};
    blit_txt_fit(canvas, f_small, line, AMBER, {cx, top + row / 2.0}, plat::Anchor::Center, box, true);
    top += row;
  }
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
  // The text gets a backing of its own, clear of the cross's lines and left of the
  // glideslope scale, in two lines so that it reads whole on the narrowest panel.
  const int gsi_left = S(ALT_X - pfd::GSI_X - pfd::GSI_W / 2) - S(3);
  const int line = std::max(1, S(1)), pad = std::max(2, S(3)), row = S(20);
  const plat::Rect backing{left + S(2), S(ADI_CY) - row - pad, std::max(S(20), gsi_left - left - S(2)), 2 * (row + pad)};
  canvas.fill_rect(backing, BLACK);
  canvas.rect_outline(backing, RED, line);
  const double cx = backing.x + backing.w / 2.0;
  for (const auto& [text, top] : {std::pair{"ATTITUDE", backing.y + pad}, std::pair{"FAIL", S(ADI_CY)}}) {
    const plat::Rect box{backing.x + pad, top, backing.w - 2 * pad, row};
    blit_txt_fit(canvas, f_big, text, RED, {cx, box.y + row / 2.0}, plat::Anchor::Center, box, true);
  }
}

void Ostra::_draw_no_data(plat::Image& canvas) {
  // Over the upper attitude (or the rose), clear of the tapes.
  const int left = S(ATT_L) + S(4);
  draw_flag(canvas, f_med, "NO DATA", AMBER, {SF(ADI_CX), SF(ADI_CY - 62)},
            {left, S(ADI_CY - 80), S(ATT_R) - S(4) - left, S(40)});
}

void Ostra::_draw_backlight_dim(plat::Image& canvas) {
  if (backlight >= 100) return;
  const double b = std::clamp(backlight, 5, 100);
  canvas.fill(Color(0, 0, 0, static_cast<int>(255 * (1 - b / 100))));
}

}  // namespace ostra
