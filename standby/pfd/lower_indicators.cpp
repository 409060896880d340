// Slip ball, turn rate bar, ground speed footer and message flag.
#include "standby/pfd/lower_indicators.hpp"

#include <cmath>

#include "standby/model/ostra.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

double slip_offset(double slip) { return clampf(slip, -SLIP_LIMIT, SLIP_LIMIT) * SLIP_UNITS; }

double turn_offset(double turn_rate) {
  if (!(std::fabs(turn_rate) > TURN_MIN_SHOWN)) return 0;
  return clampf(turn_rate / 3, -TURN_MAX, TURN_MAX) * TURN_STD_PX;
}

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

void Ostra::_draw_ball(plat::Image& canvas) {
  const double cx = SF(ADI_CX), y = S(BALL_Y);
  const int r = S(BALL_R);
  for (double s : {-1.0, 1.0}) {
    const double x = cx + s * (r + S(BALL_GAP));
    canvas.line({x, y - r}, {x, y + r}, WHITE, thick());
  }
  if (invalid("slip")) {
    draw_flag(canvas, f_tiny, "SLIP", RED, {cx, y}, {px(cx) - 3 * r, px(y) - r, 6 * r, 2 * r});
    return;
  }
  const plat::PointF ball{cx + SF(slip_offset(slip)), y};
  canvas.circle(ball, r, WHITE);
  canvas.circle(ball, r, Color(170, 170, 170), thin());
}

void Ostra::_draw_turn_rate(plat::Image& canvas) {
  const double cx = SF(ADI_CX), half = SF(TURN_BAR_W / 2);
  const int top = S(TURN_BAR_Y), h = S(TURN_BAR_H);
  canvas.line({cx - half, top - 1.0}, {cx + half, top - 1.0}, BLACK, 1);
  for (double s : {-1.0, 1.0}) {
    const double x = cx + s * SF(TURN_STD_PX);
    canvas.line({x, double(top)}, {x, double(top + h)}, WHITE, thin());
  }
  if (invalid("turn_rate")) {
    draw_flag(canvas, f_tiny, "TURN", RED, {cx, top + h / 2.0}, {px(cx - half), top, px(2 * half), std::max(h, S(9))});
    return;
  }
  if (!(std::fabs(turn_rate) > TURN_MIN_SHOWN)) return;
  const double tr = SF(turn_offset(turn_rate));
  canvas.fill_rect({px(std::min(cx, cx + tr)), top, std::max(1, px(std::fabs(tr))), h}, MAGENTA);
}

void Ostra::_draw_footer(plat::Image& canvas) {
  const plat::Rect box{S(ASI_X), S(GS_Y), S(ASI_W), S(21)};
  canvas.fill_rect(box, BLACK);
  canvas.rect_outline(box, GREY, thin());
  const double c = box.y + box.h / 2.0, right = box.right();
  blit_txt(canvas, f_tiny, "GS", GREY, {double(box.x + S(4)), c}, plat::Anchor::MidLeft);
  if (invalid("gs"))
    blit_txt(canvas, f_med, "---", AMBER, {right - S(12), c}, plat::Anchor::MidRight);
  else
    blit_txt(canvas, f_med, int_text(round_even(gs)), MAGENTA, {right - S(12), c}, plat::Anchor::MidRight);
  // "K" over "T", placed by their visible letters: by their line boxes they overlap.
  const int mid = static_cast<int>(c), x = px(right - S(3)), lw = thin();
  const plat::Rect k_box{x - S(8), box.y + lw, S(8), mid - box.y - lw};
  const plat::Rect t_box{x - S(8), mid + 1, S(8), box.bottom() - lw - mid - 1};
  const plat::Rect k_ink = plat::ink_rect(f_micro.render("K", MAGENTA), 0, 0);
  const plat::Rect t_ink = plat::ink_rect(f_micro.render("T", MAGENTA), 0, 0);
  blit_txt_fit(canvas, f_micro, "K", MAGENTA, {double(x), double(mid - k_ink.bottom())}, plat::Anchor::TopRight, k_box);
  blit_txt_fit(canvas, f_micro, "T", MAGENTA, {double(x), double(mid + 1 - t_ink.y)}, plat::Anchor::TopRight, t_box);
  if (messages.empty()) return;
  const plat::Rect flag{S(77), S(209), S(18), S(18)};
  canvas.fill_rect(flag, BLACK);
  canvas.rect_outline(flag, WHITE, thin());
  blit_txt(canvas, f_small, "!", WHITE, {flag.x + flag.w / 2.0, flag.y + flag.h / 2.0});
}

}  // namespace ostra
