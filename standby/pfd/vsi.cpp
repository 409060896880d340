// The vertical speed scale at the right edge: bar, ticks, pointer and reference.
#include "standby/pfd/vsi.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "standby/model/ostra.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

plat::Rect vsi_rect() { return {S(VSI_X), S(21), S(VSI_W), S(194)}; }

double vsi_row(double fpm, int cy) {
  return cy - clampf(fpm / 100, -VSI_MAX_HUNDREDS, VSI_MAX_HUNDREDS) / VSI_MAX_HUNDREDS * SF(97);
}

std::vector<VsiTick> vsi_ticks() {
  std::vector<VsiTick> out;
  for (int h = 0; h <= VSI_MAX_HUNDREDS; ++h) {
    const bool lng = h % 5 == 0;
    out.push_back({h * 100.0, lng, h});
    if (h != 0) out.push_back({-h * 100.0, lng, h});
  }
  return out;
}

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

void Ostra::_draw_vsi(plat::Image& canvas) {
  const plat::Rect rect = vsi_rect();
  const int cy = rect.centery(), left = rect.x, right = rect.right();
  canvas.fill_rect(rect, TAPE_BG);
  const int rule = static_cast<int>(rect.h * VSI_RULE_H);
  canvas.line({double(left), double(cy - rule / 2)}, {double(left), double(cy + rule / 2)}, BLACK, 1);
  std::vector<std::pair<plat::PointF, plat::PointF>> ticks;   // one stroke; labels sit clear
  for (const VsiTick& t : vsi_ticks()) {
    const int len = t.long_tick ? S(7) : S(4);
    const double y = vsi_row(t.fpm, cy);
    ticks.push_back({{double(right - len), y}, {double(right), y}});
    if (t.long_tick)
      blit_txt(canvas, f_vsi, std::to_string(t.label), WHITE, {double(right - len - S(2)), y},
               plat::Anchor::MidRight);
  }
  canvas.segments(ticks, WHITE, thin());
  if (vs_ref && !invalid("vs_ref")) {
    const double y = vsi_row(*vs_ref, cy);
    const std::array<plat::PointF, 3> ref{{{double(right - S(6)), y}, {double(right), y - S(4)}, {double(right), y + S(4)}}};
    canvas.polygon(ref, CYAN);
  }
}

// The bar and pointer are drawn after the selected altitude box, which covers the top of
// the scale: in a climb of more than about 1,000 fpm they would otherwise be hidden under it.
void Ostra::_draw_vsi_pointer(plat::Image& canvas) {
  if (!air_ok("vsi")) return;
  const plat::Rect rect = vsi_rect();
  const int cy = rect.centery();
  const bool shown = std::fabs(vsi) >= VSI_MIN_SHOWN;
  if (shown) canvas.fill_rect(rows_rect(rect.x + S(VSI_BAR_X), S(VSI_BAR_W), vsi_row(0, cy), vsi_row(vsi, cy)), MAGENTA);
  const double y = shown ? vsi_row(vsi, cy) : cy;
  const double aw = S(VSI_ARROW_W), ah = S(VSI_ARROW_H), ax = rect.x + S(VSI_ARROW_X), o = S(1);
  const std::array<plat::PointF, 3> shadow{{{ax - o, y - ah - o}, {ax - o, y + ah + o}, {ax + aw + o, y}}};
  const std::array<plat::PointF, 3> arrow{{{ax, y - ah}, {ax, y + ah}, {ax + aw, y}}};
  canvas.polygon(shadow, BLACK);
  canvas.polygon(arrow, WHITE);
}

}  // namespace ostra
