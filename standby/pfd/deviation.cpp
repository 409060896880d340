// The vertical and the course deviation scales.
#include "standby/pfd/deviation.hpp"

#include <array>

#include "standby/model/ostra.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

double dev_offset(double dots) { return clampf(dots, -DEV_LIMIT, DEV_LIMIT) * DEV_DOT; }

std::array<plat::PointF, 4> vdi_diamond(double cx, double y) {
  return {{{cx, y - S(7)}, {cx + S(5), y}, {cx, y + S(7)}, {cx - S(5), y}}};
}

std::array<plat::PointF, 4> cdi_diamond(double x, double cy) {
  return {{{x, cy - S(5)}, {x + S(7), cy}, {x, cy + S(5)}, {x - S(7), cy}}};
}

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

namespace {
void draw_rings(plat::Image& canvas, double cx, double cy, double dx, double dy) {
  std::array<plat::PointF, 4> centres;
  for (int i = 0; const int k : {-2, -1, 1, 2}) centres[i++] = {cx + SF(k * dx), cy + SF(k * dy)};
  canvas.circles(centres, std::max(2, S(CDI_DOT_R)), WHITE, thin());
}
}  // namespace

void Ostra::_draw_vdi(plat::Image& canvas) {
  const int cx = S(ALT_X - GSI_X), cy = S(GSI_Y);
  const plat::Rect frame{cx - S(GSI_W / 2), cy - S(GSI_H / 2), S(GSI_W), S(GSI_H)};
  // A failed deviation is neither a scale nor a centred diamond: a flag takes its place.
  if (invalid("gsi")) {
    // The scale is narrower than any legible word: the flag may reach left of it.
    draw_flag(canvas, f_tiny, "GS", RED, {double(frame.right() - S(12)), double(cy)},
              {frame.right() - S(26), frame.y, S(26), frame.h});
    return;
  }
  if (!gsi) return;
  canvas.fill_rect(frame, TAPE_BG);
  canvas.rect_outline(frame, WHITE, thin());
  canvas.line({double(frame.x + S(2)), double(cy)}, {double(frame.right() - S(2)), double(cy)}, WHITE, thin());
  draw_rings(canvas, cx, cy, 0, DEV_DOT);
  canvas.polygon(vdi_diamond(cx, cy + SF(dev_offset(*gsi))), nav_colour(nav_src));
}

void Ostra::_draw_cdi(plat::Image& canvas) {
  if (!has_nav(nav_src)) return;
  const double cx = SF(ADI_CX);
  const int y = S(CDI_Y);
  const plat::Rect frame{px(cx - S(CDI_W) / 2.0), y - S(CDI_H) / 2, S(CDI_W), S(CDI_H)};
  if (invalid("cdi")) {
    draw_flag(canvas, f_tiny, "CDI", RED, {cx, double(y)}, frame);
    return;
  }
  canvas.fill_rect(frame, TAPE_BG);
  canvas.rect_outline(frame, WHITE, thin());
  canvas.line({cx, double(frame.y + S(2))}, {cx, double(frame.bottom() - S(2))}, WHITE, thin());
  draw_rings(canvas, cx, y, DEV_DOT, 0);
  canvas.polygon(cdi_diamond(cx + SF(dev_offset(cdi)), y), nav_colour(nav_src));
}

}  // namespace ostra
