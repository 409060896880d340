// The airspeed tape: bands, barber pole, ticks, V-speed bugs, trend vector and the
// rolling-drum readout.
#include "standby/pfd/airspeed_tape.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "standby/pfd/drums.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

plat::Rect asi_rect() { return {S(ASI_X), S(ASI_TOP), S(ASI_W), S(ASI_BOT - ASI_TOP)}; }

double asi_row(double v, double ias, int cy) { return cy - (v - ias) * SF(ASI_PIX_PER_KT); }

double speed_of(const SpeedMap& m, const std::string& key, double fallback) {
  for (const auto& [k, v] : m)
    if (k == key) return v;
  return fallback;
}

std::vector<SpeedBand> speed_bands(const SpeedMap& vs) {
  const double vso = speed_of(vs, "VSO", 40), vs1 = speed_of(vs, "VS", 48), vfe = speed_of(vs, "VFE", 85),
               vno = speed_of(vs, "VNO", 129), vne = speed_of(vs, "VNE", 158);
  return {{0, vso, RED, false}, {vso, vfe, WHITE, true}, {vs1, vno, GREEN, false}, {vno, vne, YELLOW, false}};
}

std::vector<PoleBlock> barber_pole(double y_vne, int tape_top, int sx) {
  std::vector<PoleBlock> blocks;
  double y = y_vne;
  for (int n = 0; y > tape_top && n < 40; ++n, y -= S(4))
    blocks.push_back({{sx, px(y - S(4)), S(5), S(4)}, n % 2 == 0 ? WHITE : RED});
  return blocks;
}

std::vector<double> asi_tick_speeds(double ias) {
  std::vector<double> out;
  const double end = std::trunc(ias + ASI_HALF_KT) + 5;
  double v = std::max(30.0, std::floor((ias - ASI_HALF_KT) / 5) * 5);
  // About 13 ticks are visible; the count also ends the loop for absurd speeds. The scale
  // stops at the readout's 999 kt: a mark beyond it would read as a speed it cannot show.
  for (int n = 0; v < end && v <= ASI_READ_LIMIT && n < 40; ++n, v += 5) out.push_back(v);
  return out;
}

AsiReadout asi_readout(plat::Rect tape, int cy) {
  const int bw = S(44), bh = S(30), dw = S(20);
  AsiReadout r;
  r.box = {tape.x, cy - bh / 2, bw, bh};
  r.drum = {r.box.right(), r.box.y - S(23), dw, bh + S(46)};
  const double bl = r.box.x, bt = r.box.y, bb = r.box.bottom();
  const double dl = r.drum.x, dr = r.drum.right(), dt = r.drum.y, db = r.drum.bottom();
  const double dc = r.drum.y + r.drum.h / 2.0, tw = S(8), th = S(6);
  r.outline = {{bl, bt}, {dl, bt}, {dl, dt}, {dr, dt}, {dr, dc - th}, {dr + tw, dc},
               {dr, dc + th}, {dr, db}, {dl, db}, {dl, bb}, {bl, bb}};
  return r;
}

plat::Rect asi_tens_window(const AsiReadout& r) {
  const int left = r.box.right() - S(ASI_DIGIT_X) - S(ASI_DIGIT_W) + S(ASI_DIGIT_X_T);
  return {left, r.box.y, S(ASI_DIGIT_W), r.box.h};
}

plat::Rect asi_hund_window(const AsiReadout& r) {
  const plat::Rect t = asi_tens_window(r);
  const int left = t.x - S(ASI_HUND_GAP) - S(ASI_DIGIT_W) + S(ASI_DIGIT_X_H);
  return {left, r.box.y, S(ASI_DIGIT_W), r.box.h};
}

SpeedMap sorted_bugs(const SpeedMap& bugs) {
  SpeedMap out = bugs;
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

std::string first_letter(const std::string& tag) {
  if (tag.empty()) return {};
  const unsigned char c = static_cast<unsigned char>(tag[0]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  return tag.substr(0, n);
}

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

namespace {

// The pointer-shaped readout: red at VNE, amber dashes without air data, else the drums.
void draw_asi_readout(const Ostra& m, plat::Image& canvas, const AsiReadout& ro, double v_ias, double vne) {
  canvas.polygon(ro.outline, m.ias >= vne ? RED : BLACK);
  canvas.polygon_outline(ro.outline, WHITE, thin());
  const double drum_cx = ro.drum.x + ro.drum.w / 2.0, box_cy = ro.box.y + ro.box.h / 2.0;
  if (!m.air_ok("ias")) {
    blit_txt(canvas, m.f_med, "---", AMBER, {drum_cx, box_cy});
    return;
  }
  // Beyond the readout's three digits it holds at 999 in amber rather than carry into a
  // column it does not have.
  const bool beyond = v_ias > ASI_READ_LIMIT;   // the tape stops there too
  const Color colour = beyond ? AMBER : v_ias + m._ias_trend >= vne ? YELLOW : WHITE;
  const AsiDrums d = asi_drums(std::min(v_ias, ASI_READ_LIMIT));
  if (d.show_tens) _draw_roll_digit(canvas, asi_tens_window(ro), d.tens_base, d.tens_off, m.f_box, colour);
  if (d.show_hund) _draw_roll_digit(canvas, asi_hund_window(ro), d.hund_base, d.hund_off, m.f_box, colour, true);
  const plat::Rect clip{ro.drum.x + S(3) / 2, ro.drum.y + S(4) / 2, ro.drum.w - S(3), ro.drum.h - S(4)};
  canvas.push_clip(clip);
  for (const DrumRow& r : asi_units_rows(d.units_base, d.units_off))
    blit_txt(canvas, m.f_box, r.text, colour, {drum_cx, box_cy + SF(r.dy)});
  canvas.pop_clip();
}

}  // namespace

void Ostra::_draw_asi_tape(plat::Image& canvas) {
  const plat::Rect rect = asi_rect();
  const int cy = rect.centery(), right = rect.right();
  // The tape holds at the readout's limit, as the readout does.
  const double v_read = std::max(0.0, _ias_smooth.value_or(ias));
  const double v_ias = std::min(v_read, ASI_READ_LIMIT);
  auto row = [&](double v) { return asi_row(v, v_ias, cy); };
  const double vne = speed_of(vspeeds, "VNE", 158);

  canvas.fill_rect(rect, TAPE_BG);
  // Without a usable airspeed the scale is left blank: placed by the last good value it
  // would read as current.
  if (invalid("ias")) {
    draw_asi_readout(*this, canvas, asi_readout(rect, cy), v_read, vne);
    return;
  }
  canvas.push_clip(rect);
  const int sx = right - S(5);
  for (const SpeedBand& b : speed_bands(vspeeds)) {
    const plat::Rect r = rows_rect(b.narrow ? sx + S(2) : sx, b.narrow ? S(3) : S(5), row(b.hi), row(b.lo));
    canvas.fill_rect(r, b.colour);
  }
  for (const PoleBlock& b : barber_pole(row(vne), rect.y, sx)) canvas.fill_rect(b.r, b.colour);
  // The ticks go out in one stroke (each stroke has a fixed cost well above a short
  // line's); the labels sit clear of them.
  std::vector<std::pair<plat::PointF, plat::PointF>> ticks;
  for (double v : asi_tick_speeds(v_ias)) {
    const double y = row(v);
    const bool labelled = std::fmod(v, 10.0) == 0;
    ticks.push_back({{double(right - S(labelled ? 12 : 9)), y}, {double(right - S(6)), y}});
    if (labelled) blit_txt(canvas, f_med, int_text(v), WHITE, {double(right - S(14)), y}, plat::Anchor::MidRight);
  }
  canvas.segments(ticks, WHITE, thin());
  for (const auto& [tag, speed] : sorted_bugs(vspeed_bugs)) {
    const double y = row(speed);
    if (!(y > rect.y && y < rect.bottom())) continue;
    const plat::Rect box{rect.x, px(y - S(8)), S(15), S(16)};
    canvas.fill_rect(box, BLACK);
    canvas.rect_outline(box, WHITE, thin());
    blit_txt(canvas, f_tiny, first_letter(tag), WHITE, {box.x + box.w / 2.0, box.y + box.h / 2.0});
  }
  if (air_ok("ias") && std::fabs(_ias_trend) > 1.0) {
    const double x = right - S(2);
    canvas.line({x, double(cy)}, {x, row(v_ias + clampf(_ias_trend, -60, 60))}, MAGENTA, thick());
  }
  canvas.pop_clip();

  draw_asi_readout(*this, canvas, asi_readout(rect, cy), v_read, vne);
}

}  // namespace ostra
