#include "standby/layout/layout.hpp"

#include <algorithm>
#include <cmath>

namespace ostra {

double BORDER_TRIM = 0.77;
std::string FILL_MODE = "widen";
std::string ALIGN = "left";

int PANEL_W = 480, PANEL_H = 320;
int DESIGN_W = DESIGN_W_BASE;
double SCALE = 1.0;
int OSTRA_W = 0, OSTRA_H = 0;
int DRAW_W = 0;
int OSTRA_X = 0, OSTRA_Y = 0;
int VSI_X = 0, ALT_X = 0, ATT_L = 0, ATT_R = 0, ADI_CX = 0;

const std::vector<std::string> FONT_CANDIDATES = {"fonts/Ostra.ttf", "fonts/Vantrel.ttf", "arialbd.ttf",
                                                  "arial.ttf"};

double round_even(double v) { return std::nearbyint(v); }  // default rounding mode: ties to even

// Whole-pixel results stay inside int even for absurd inputs.
static int to_int(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

int S(double v) { return to_int(round_even(v * SCALE)); }
double SF(double v) { return v * SCALE; }

void set_design_width(double dw) {
  DESIGN_W = std::max(DESIGN_W_BASE, to_int(std::trunc(dw)));
  VSI_X = DESIGN_W - 19;
  ALT_X = VSI_X - ALT_W;
  ATT_L = ASI_X + ASI_W + 3;
  ATT_R = ALT_X - 2;
  ADI_CX = (ATT_L + ATT_R) / 2;  // both positive: division rounds down
}

std::pair<int, int> set_panel_size(double w, double h) {
  PANEL_W = std::max(MIN_W, to_int(std::trunc(w)));
  PANEL_H = std::max(MIN_H, to_int(std::trunc(h)));
  SCALE = std::min(PANEL_W / 320.0, PANEL_H / 240.0);
  const double base_w = 320.0 * SCALE;
  const double fill = std::max(0.0, PANEL_W - base_w) * std::clamp(BORDER_TRIM, 0.0, 1.0);
  if (FILL_MODE == "widen") {
    set_design_width(round_even((base_w + fill) / SCALE));
    OSTRA_W = DRAW_W = to_int(round_even(DESIGN_W * SCALE));
  } else {
    set_design_width(DESIGN_W_BASE);
    OSTRA_W = to_int(round_even(base_w));
    DRAW_W = to_int(round_even(base_w + fill));
  }
  OSTRA_H = to_int(round_even(240.0 * SCALE));
  OSTRA_X = ALIGN == "left" ? 0 : to_int(std::floor((PANEL_W - DRAW_W) / 2.0));
  OSTRA_Y = to_int(std::floor((PANEL_H - OSTRA_H) / 2.0));
  return {OSTRA_W, OSTRA_H};
}

// The layout exists before anything else runs: computed once for the default panel.
[[maybe_unused]] static const bool layout_ready = (set_panel_size(PANEL_W, PANEL_H), true);

plat::Font load_font(double design_size) {
  const int px = std::max(1, S(design_size * FONT_SCALE));
  return plat::open_font(plat::data_candidates(plat::program_folders("VantrelOstra"), FONT_CANDIDATES), {}, px,
                         "Arial", true);
}

plat::Rect blit_txt(plat::Image& surf, const plat::Font& font, std::string_view text, Color colour,
                    plat::PointF pos, plat::Anchor anchor) {
  return plat::draw_text(surf, font, text, colour, to_int(std::trunc(pos.x)), to_int(std::trunc(pos.y)),
                         anchor);
}

plat::Rect blit_txt_fit(plat::Image& surf, const plat::Font& font, std::string_view text, Color colour,
                        plat::PointF pos, plat::Anchor anchor, plat::Rect box, bool fit_height) {
  return plat::draw_text_fit(surf, font, text, colour, to_int(std::trunc(pos.x)), to_int(std::trunc(pos.y)),
                             anchor, box, fit_height);
}

plat::Rect draw_flag(plat::Image& surf, const plat::Font& font, std::string_view text, Color colour,
                     plat::PointF pos, plat::Rect room) {
  const int line = std::max(1, S(1)), pad = std::max(1, S(2));
  const int w = std::min(room.w, font.text_width(text) + 2 * (pad + line));
  const int h = std::min(room.h, font.height() + 2 * line);
  if (w <= 2 * line || h <= 2 * line) return {};
  const int x = std::clamp(to_int(std::trunc(pos.x)) - w / 2, room.x, room.right() - w);
  const int y = std::clamp(to_int(std::trunc(pos.y)) - h / 2, room.y, room.bottom() - h);
  const plat::Rect box{x, y, w, h};
  surf.fill_rect(box, BLACK);
  surf.rect_outline(box, colour, line);
  const plat::Rect inner{x + line + pad, y + line, w - 2 * (line + pad), h - 2 * line};
  if (inner.w > 0 && inner.h > 0)
    blit_txt_fit(surf, font, text, colour, {x + w / 2.0, y + h / 2.0}, plat::Anchor::Center, inner, true);
  return box;
}

Color mix(Color c1, Color c2, double t) {
  t = t == t ? std::clamp(t, 0.0, 1.0) : 0.0;
  auto ch = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
  return Color(ch(c1.r, c2.r), ch(c1.g, c2.g), ch(c1.b, c2.b));
}

}  // namespace ostra
