// The altitude tape with its bug, trend and drum readout, the barometric setting box and
// the selected altitude box.
#include "standby/pfd/altitude_tape.hpp"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "standby/model/ostra.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

void _alt_bug_shape(plat::Image& canvas, double left, double cy, double w, double h, double tri_w, double tri_h,
                    Color colour, double rot) {
  canvas.polygon(_bug_poly(left + S(w) / 2.0, cy, w, h, tri_w, tri_h, rot), colour);
}

plat::Rect alt_rect() { return {S(ALT_X), S(ALT_TOP), S(ALT_W), S(ALT_BOT - ALT_TOP)}; }

double alt_row(double v, double alt, int cy) { return cy - (v - alt) * SF(ALT_PIX_PER_FT); }

std::vector<double> alt_tick_values(double alt) {
  std::vector<double> out;
  const double end = std::trunc(alt + ALT_HALF_FT) + 20;
  double v = std::floor((alt - ALT_HALF_FT) / 20) * 20;
  // About 27 ticks are visible; the count also ends the loop for absurd altitudes.
  for (int n = 0; v < end && n < 40; ++n, v += 20) out.push_back(v);
  return out;
}

AltReadout alt_readout(plat::Rect tape, int cy) {
  AltReadout r;
  const int bw = S(ALT_BOX_W), bh = S(ALT_BOX_H);
  r.box = {tape.right() + S(ALT_BOX_X) - bw, cy - bh / 2, bw, bh};
  r.drum = {r.box.right() - S(ALT_DRUM_X), r.box.y + S(3), S(32), bh - S(6)};
  const double l = r.box.x, t = r.box.y, rr = r.box.right(), b = r.box.bottom();
  const double c = r.box.y + bh / 2.0, tw = S(ALT_TRI_W), th = S(ALT_TRI_H);
  r.outline = {{l, t}, {rr, t}, {rr, b}, {l, b}, {l, c + th}, {l - tw, c}, {l, c - th}};
  return r;
}

AltWindows alt_windows(const AltReadout& ro, const AltDrums& d) {
  AltWindows w{{}, ro.drum.x - S(ALT_DIGIT_GAP)};
  const std::pair<double, double> cols[] = {
      {d.hund_base, d.hund_off}, {d.thou_base, d.thou_off}, {d.tenk_base, d.tenk_off}};
  for (const auto& [base, off] : cols) {
    if (base == 0 && off == 0) continue;  // leading columns take no room unless rolling in
    const int slot = w.cursor - S(ALT_DIGIT_W);
    w.windows.push_back({{slot + S(ALT_DIGIT_X), ro.box.y + S(3), S(ALT_DIGIT_W), ro.box.h - S(6)}, base, off});
    w.cursor = slot - S(ALT_DIGIT_GAP);
  }
  return w;
}

plat::Rect sel_alt_box(int canvas_w) {
  return {S(ALT_X), S(SELALT_Y), canvas_w - 2 - S(ALT_X), S(SELALT_H)};
}

plat::Rect baro_box(int canvas_w) { return {S(ALT_X), S(BARO_Y), canvas_w - 2 - S(ALT_X), S(240 - BARO_Y - 2)}; }

std::string baro_text(double value, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

namespace {

// The readout box: digit windows right to left, the minus sign, then the 20-foot drum.
void draw_alt_readout(const Ostra& m, plat::Image& canvas, const AltReadout& ro) {
  canvas.polygon(ro.outline, BLACK);
  canvas.polygon_outline(ro.outline, WHITE, thin());
  const double box_cy = ro.box.y + ro.box.h / 2.0;
  if (!m.air_ok("alt")) {
    blit_txt(canvas, m.f_med, "-----", AMBER, {ro.box.x + ro.box.w / 2.0, box_cy});
    return;
  }
  // Past either limit the drums hold there, in amber.
  const Color colour = alt_beyond_limits(m.alt) ? AMBER : WHITE;
  const AltDrums d = alt_drums(m.alt);
  const AltWindows w = alt_windows(ro, d);
  for (const DigitWindow& dw : w.windows) _draw_roll_digit(canvas, dw.r, dw.base, dw.off, m.f_drum, colour);
  if (d.negative) blit_txt(canvas, m.f_drum, "-", colour, {double(w.cursor - S(4)), box_cy}, plat::Anchor::MidRight);
  canvas.push_clip(ro.drum);
  const double dcx = ro.drum.x + ro.drum.w / 2.0, dcy = ro.drum.y + ro.drum.h / 2.0;
  for (const DrumRow& r : alt_twenty_rows(d)) blit_txt(canvas, m.f_drum, r.text, colour, {dcx, dcy + SF(r.dy)});
  canvas.pop_clip();
}

}  // namespace

void Ostra::_draw_alt_tape(plat::Image& canvas) {
  const plat::Rect rect = alt_rect();
  const int cy = rect.centery(), left = rect.x;
  // The tape holds at the readout's limits, as the drums do.
  const double tape_alt = clampf(alt, -ALT_READ_LIMIT_NEG, ALT_READ_LIMIT_POS);
  auto row = [&](double v) { return alt_row(v, tape_alt, cy); };
  canvas.fill_rect(rect, TAPE_BG);
  canvas.push_clip(rect);
  // Without a usable altitude the scale is left blank, as for the airspeed.
  if (invalid("alt")) {
    canvas.pop_clip();
    draw_alt_readout(*this, canvas, alt_readout(rect, cy));
    draw_baro_box(canvas);
    return;
  }
  std::vector<std::pair<plat::PointF, plat::PointF>> ticks;   // one stroke; labels sit clear
  for (double v : alt_tick_values(tape_alt)) {
    const double y = row(v);
    const bool labelled = std::fmod(v, 100.0) == 0;
    ticks.push_back({{double(left + S(2)), y}, {double(left + S(labelled ? 10 : 7)), y}});
    if (labelled) blit_txt(canvas, f_med, int_text(v), WHITE, {double(left + S(13)), y}, plat::Anchor::MidLeft);
  }
  canvas.segments(ticks, WHITE, thin());
  if (sel_alt && !invalid("sel_alt")) _alt_bug_shape(canvas, left, row(*sel_alt), ALT_BUG_W, ALT_BUG_H, ALT_TRI_W, ALT_TRI_H, CYAN);
  if (air_ok("alt") && std::fabs(_alt_trend) > 10) {
    const double x = left + S(1);
    canvas.line({x, double(cy)}, {x, row(tape_alt + clampf(_alt_trend, -400, 400))}, MAGENTA, thick());
  }
  canvas.pop_clip();

  draw_alt_readout(*this, canvas, alt_readout(rect, cy));
  draw_baro_box(canvas);
}

void Ostra::draw_baro_box(plat::Image& canvas) {
  const plat::Rect bb = baro_box(canvas.width());
  canvas.fill_rect(bb, BLACK);
  canvas.rect_outline(bb, CYAN, thin());
  const plat::PointF bc{bb.x + bb.w / 2.0, bb.y + bb.h / 2.0};
  if (std) {
    blit_txt(canvas, f_med, "STD", CYAN, bc);
    return;
  }
  if (invalid("baro")) {
    blit_txt(canvas, f_med, "----", AMBER, bc);
    return;
  }
  const BaroDisplay b = baro_display();
  const plat::Rect vr = blit_txt(canvas, f_med, baro_text(b.value, b.decimals), CYAN, bc);
  blit_txt(canvas, f_tiny, b.unit, CYAN, {double(vr.right() + S(4)), bc.y}, plat::Anchor::MidLeft);
}

void Ostra::_draw_sel_alt(plat::Image& canvas) {
  if (!sel_alt) return;
  const Color colour = alt_alert ? AMBER : CYAN;
  const plat::Rect box = sel_alt_box(canvas.width());
  canvas.fill_rect(box, BLACK);
  canvas.rect_outline(box, WHITE, thin());
  const double cy = box.y + box.h / 2.0;
  _alt_bug_shape(canvas, box.x + S(3), cy, ALT_BUG_W, ALT_BUG_H, ALT_TRI_W, ALT_TRI_H, colour);
  const plat::Rect ft = blit_txt(canvas, f_tiny, "FT", colour, {double(box.right() - S(4)), cy}, plat::Anchor::MidRight);
  if (invalid("sel_alt"))
    blit_txt(canvas, f_med, "-----", AMBER, {double(ft.x - S(6)), cy}, plat::Anchor::MidRight);
  else
    blit_txt(canvas, f_med, int_text(*sel_alt), colour, {double(ft.x - S(6)), cy}, plat::Anchor::MidRight);
}

}  // namespace ostra
