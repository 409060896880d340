// The heading tape under the AFCS bar, with course and track pointers, heading bug and
// the heading box.
#include "standby/pfd/heading_tape.hpp"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "standby/model/ostra.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

plat::Rect hdg_rect() { return {S(ATT_L), S(AFCS_H), S(ATT_R - ATT_L), S(HDG_H)}; }

double hdg_offset(double a, double h) { return pmod(a - h + 540, 360) - 180; }

std::string hdg_box_text(double h) {
  int v = static_cast<int>(round_even(pmod(h, 360)));
  if (v == 0) v = 360;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}

std::vector<HdgTick> hdg_ticks(double h, int tape_w_px) {
  const double visible = tape_w_px / SCALE / HDG_PIX_PER_DEG;
  const double first = std::trunc(h - visible / 2) - 1;
  const int count = static_cast<int>(visible) + 3;
  std::vector<HdgTick> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    const double d = first + i;
    const bool ten = pmod(d, 10) == 0, five = pmod(d, 5) == 0;
    std::string label;
    if (ten) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%03d", static_cast<int>(pmod(d, 360)));
      label = buf;
    }
    out.push_back({d, ten ? S(6) : five ? S(4) : S(2), ten, label});
  }
  return out;
}

std::vector<plat::PointF> hdg_bug_poly(double bx, double bottom) {
  const double top = bottom - S(HDG_BUG_H), hw = S(HDG_BUG_W / 2), tw = S(HDG_TRI_W / 2);
  return {{bx - hw, bottom}, {bx - hw, top}, {bx - tw, top}, {bx, top + S(HDG_TRI_H)},
          {bx + tw, top},    {bx + hw, top}, {bx + hw, bottom}};
}

plat::Rect hdg_box_rect(plat::Rect tape) {
  return {tape.centerx() - S(HDG_BOX_W) / 2, tape.y - S(HDG_BOX_LIFT), S(HDG_BOX_W), S(HDG_BOX_H)};
}

std::vector<plat::PointF> hdg_box_poly(plat::Rect b) {
  const double l = b.x, r = b.right(), t = b.y, bt = b.bottom(), cx = b.x + b.w / 2.0, tw = S(HDG_TRI_W / 2);
  return {{l, t}, {r, t}, {r, bt}, {cx + tw, bt}, {cx, bt + S(HDG_TRI_H)}, {cx - tw, bt}, {l, bt}};
}

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

void Ostra::_draw_hdg_tape(plat::Image& canvas) {
  const plat::Rect tape = hdg_rect();
  const bool hdg_up = hdg_mode == "HDG";
  const double h = pmod(hdg_up ? hdg : trk, 360), ppd = SF(HDG_PIX_PER_DEG);
  const double tcx = tape.centerx(), bottom = tape.bottom();
  auto at = [&](double dir) { return tcx + hdg_offset(dir, h) * ppd; };

  canvas.fill_rect(tape, TAPE_BG);
  // Without a usable direction the tape stays blank and its readout shows amber dashes:
  // a scale, bug or pointer placed by the last good direction would read as current.
  if (!direction_ok()) {
    const plat::Rect box = hdg_box_rect(tape);
    const auto outline = hdg_box_poly(box);
    canvas.polygon(outline, BLACK);
    canvas.polygon_outline(outline, WHITE, thin());
    blit_txt(canvas, f_hdg, "---", AMBER, {box.x + box.w / 2.0, box.y + box.h / 2.0 + HDG_TXT_NUDGE});
    return;
  }
  canvas.push_clip(tape);
  // The ticks in one stroke first, then the labels above them.
  const std::vector<HdgTick> marks = hdg_ticks(h, tape.w);
  std::vector<std::pair<plat::PointF, plat::PointF>> ticks;
  for (const HdgTick& t : marks) {
    const double x = tcx + (t.deg - h) * ppd;
    ticks.push_back({{x, bottom}, {x, bottom - t.len}});
  }
  canvas.segments(ticks, WHITE, thin());
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].labelled)
      blit_txt(canvas, f_hdg_tape, marks[i].label, WHITE, {ticks[i].first.x, bottom - S(7)}, plat::Anchor::MidBottom);
  }
  if (has_nav(nav_src) && course_ok()) {
    const double x = at(obs.value_or(crs));
    canvas.fill_rect({px(x - S(2)), tape.y + S(1), S(4), S(7)}, nav_colour(nav_src));
  }
  if (sel_hdg && !invalid("sel_hdg")) {
    const auto bug = hdg_bug_poly(at(*sel_hdg), bottom);
    const Color c = hdg_up ? CYAN : MAGENTA;
    if (gpss)
      canvas.polygon_outline(bug, c, thin());
    else
      canvas.polygon(bug, c);
  }
  canvas.pop_clip();

  const plat::Rect box = hdg_box_rect(tape);
  const auto outline = hdg_box_poly(box);
  canvas.polygon(outline, BLACK);
  canvas.polygon_outline(outline, WHITE, thin());
  blit_txt(canvas, f_hdg, hdg_box_text(h), WHITE, {box.x + box.w / 2.0, box.y + box.h / 2.0 + HDG_TXT_NUDGE});

  // The track pointer lies where the box's pointer does whenever track is within about a
  // degree of the displayed direction (always in track mode), so it goes on top.
  if (invalid("trk")) return;
  const double tx = at(trk);
  const std::array<plat::PointF, 3> track{
      {{tx, bottom - S(2)}, {tx - S(4), bottom - S(8)}, {tx + S(4), bottom - S(8)}}};
  canvas.push_clip(tape);
  canvas.polygon(track, MAGENTA);
  canvas.pop_clip();
}

}  // namespace ostra
