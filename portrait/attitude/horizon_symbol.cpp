#include "portrait/attitude/horizon_symbol.hpp"

#include "portrait/model/state.hpp"

namespace pelion {

namespace {
// Exact ratios of a 94 by 17 drawing.
constexpr double APEX_Y = 21.0 / 85, NOTCH_Y = 15.0 / 17, NOTCH_R = 31.0 / 47, NOTCH_L = 16.0 / 47;
const std::vector<PointN> HORIZ_TRI_1_N = {{0.0, 1.0}, {0.5, 0.0}, {0.5, APEX_Y}};
const std::vector<PointN> HORIZ_TRI_2_N = {{0.5, 0.0}, {1.0, 1.0}, {0.5, APEX_Y}};
const std::vector<PointN> HORIZ_CENTRE_POLY_N = {{0.0, 1.0},     {0.5, APEX_Y},     {1.0, 1.0},
                                                 {NOTCH_R, 1.0}, {NOTCH_R, NOTCH_Y}, {NOTCH_L, NOTCH_Y},
                                                 {NOTCH_L, 1.0}};
constexpr double SYMBOL_HEIGHT_RATIO = 17.0 / 94;
}  // namespace

Rect horizon_symbol_rect(Rect att_rect, double width_frac, int y_offset_px) {
  const int w = trunc_int(att_rect.w * width_frac);
  const int h = trunc_int(w * SYMBOL_HEIGHT_RATIO);
  return {att_rect.centerx() - w / 2, att_rect.centery() + y_offset_px - h / 2, w, h};
}

std::pair<Rect, Rect> horizon_wing_bars(Rect r) {
  const int bw = trunc_int(r.w * 0.3);
  const int rx = static_cast<int>(npoint(r, NOTCH_L, 0).x);
  const int top = static_cast<int>(npoint(r, 0, NOTCH_Y).y) - 33;
  return {{rx - 2 * bw, top, bw, 6}, {rx + 2 * bw, top, bw, 6}};
}

void draw_horizon_symbol(plat::Image& screen, Rect att_rect, double width_frac, int y_offset_px) {
  const Rect r = horizon_symbol_rect(att_rect, width_frac, y_offset_px);
  const auto t1 = npoly(r, HORIZ_TRI_1_N), t2 = npoly(r, HORIZ_TRI_2_N);
  screen.polygon(t1, SYMBOL_BRIGHT);
  screen.polygon(t2, SYMBOL_BRIGHT);
  screen.polygon(npoly(r, HORIZ_CENTRE_POLY_N), SYMBOL_DARK);
  screen.polygon_outline(t1, SYMBOL_OUTLINE, 1);
  screen.polygon_outline(t2, SYMBOL_OUTLINE, 1);
  const auto [left, right] = horizon_wing_bars(r);
  for (Rect bar : {left, right}) {
    screen.fill_rect(bar, SYMBOL_BRIGHT);
    screen.rect_outline(bar, SYMBOL_OUTLINE, 1);
  }
}

}  // namespace pelion
