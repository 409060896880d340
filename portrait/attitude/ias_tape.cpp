#include "portrait/attitude/ias_tape.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "portrait/attitude/value_boxes.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

namespace {
// The tape holds at the readout's limits, as the drums do.
double tape_speed(double v) { return std::clamp(v, 0.0, IAS_READ_MAX); }
double px_per_kt(Rect tape) { return tape.h / IAS_SPAN_KT; }
int band_width(Rect tape) { return trunc_int(tape.w * IAS_BAND_WIDTH_FRAC); }
}  // namespace

double ias_row(Rect tape, double current_ias, double s) {
  return tape.centery() + (tape_speed(current_ias) - s) * px_per_kt(tape);
}

std::vector<int> ias_tick_values(double ias) {
  ias = tape_speed(ias);
  const double half = IAS_SPAN_KT / 2;
  const long long start = static_cast<long long>(std::floor((ias - half) / 10)) * 10;
  const long long end = (static_cast<long long>(std::floor((ias + half) / 10)) + 1) * 10;
  std::vector<int> out;
  // The scale ends with the readout's range (0 to 999 kt).
  for (long long v = start; v <= end; v += 10)
    if (v >= 0 && v <= IAS_READ_MAX) out.push_back(static_cast<int>(v));
  return out;
}

std::optional<Rect> band_rect(Rect tape, double current_ias, double low, double high, int left, int width) {
  const double top = std::clamp(ias_row(tape, current_ias, high), double(tape.y), double(tape.bottom()));
  const double bottom = std::clamp(ias_row(tape, current_ias, low), double(tape.y), double(tape.bottom()));
  if (!(bottom > top)) return std::nullopt;
  const int y0 = trunc_int(top), y1 = trunc_int(bottom);
  if (y1 <= y0) return std::nullopt;
  return Rect{left, y0, width, y1 - y0};
}

std::vector<Band> ias_bands(Rect tape, double ias, double VS, double VFE, double VNO, double VNE) {
  const int bw = band_width(tape), left = tape.right() - bw;
  const struct {
    double low, high;
    Color c;
  } spans[] = {{0, VS, BAND_RED}, {VS, VNO, BAND_GREEN}, {VNO, VNE, BAND_YELLOW}, {VNE, VNE + 40, BAND_RED}};
  std::vector<Band> out;
  for (const auto& s : spans)
    if (auto r = band_rect(tape, ias, s.low, s.high, left, bw)) out.push_back({*r, s.c});
  const int fw = trunc_int(tape.w * IAS_FLAP_WIDTH_FRAC);
  if (auto r = band_rect(tape, ias, VS, VFE, tape.right() - fw, fw)) out.push_back({*r, FLAP_WHITE});
  return out;
}

std::vector<PointF> ias_bug_polygon(Rect tape, double current_ias, double selected_ias) {
  const double cy = ias_row(tape, current_ias, tape_speed(selected_ias));
  const double bh = tape.h * 0.12, nh = tape.h * 0.05, bw = tape.w * 0.1, nd = tape.w * 0.09;
  const double top = cy - bh / 2, bottom = cy + bh / 2;
  if (bottom < tape.y || top > tape.bottom()) return {};
  const double xl = tape.right() - bw, xr = tape.right();
  return {{xl, top}, {xr, top}, {xr, bottom}, {xl, bottom}, {xl, cy + nh / 2}, {xl + nd, cy}, {xl, cy - nh / 2}};
}

void draw_ias_speed_bands(plat::Image& screen, Rect rect, double current_ias, double /*VSO*/, double VS, double VFE,
                          double VNO, double VNE) {
  // VSO reaches the bands but sets no edge of them.
  for (const Band& b : ias_bands(rect, current_ias, VS, VFE, VNO, VNE)) screen.fill_rect(b.rect, b.colour);
}

void draw_ias_tape(plat::Image& screen, Rect rect, double ias, const plat::Font& font, double VSO, double VS,
                   double VFE, double VNO, double VNE, double vspeeds_enabled) {
  screen.fill_rect(rect, TAPE_BG);
  const int xr = rect.right() - band_width(rect) - 2;
  if (vspeeds_enabled == 1) draw_ias_speed_bands(screen, rect, ias, VSO, VS, VFE, VNO, VNE);
  const double L = rect.w * 0.2;
  std::vector<std::pair<PointF, PointF>> ticks;   // one stroke for all: they never overlap
  for (int v : ias_tick_values(ias)) {
    const double y = ias_row(rect, ias, v);
    if (y < rect.y - 40 || y > rect.bottom() + 40) continue;
    ticks.push_back({{xr - L, y}, {double(xr), y}});
    const plat::Image& txt = font.render(std::to_string(v), WHITE);
    screen.blit(txt, xr - L - 4 - txt.width(), y - txt.height() / 2);
  }
  screen.segments(ticks, WHITE, 2);
}

void draw_blank_ias_tape(plat::Image& screen, Rect rect) { screen.fill_rect(rect, TAPE_BG); }

void draw_ias_bug(plat::Image& screen, Rect rect, double current_ias, double selected_ias) {
  const auto poly = ias_bug_polygon(rect, current_ias, selected_ias);
  if (!poly.empty()) screen.polygon(poly, CYAN);
}

void draw_selected_ias_box(plat::Image& screen, Rect rect, double ias_selected, const plat::Font& font,
                           const plat::Font& font_unit) {
  draw_poly_box(screen, rect, {{0, 0}, {1, 0}, {0.75, 1}, {0, 1}});
  const bool fine = std::isfinite(ias_selected);   // else unusable: amber dashes
  const Color colour = fine ? CYAN : AMBER;
  const plat::Image& value = font.render(fine ? std::to_string(trunc_int(ias_selected)) : "---", colour);
  const plat::Image& unit = font_unit.render("kt", colour);
  const int baseline = rect.bottom() - trunc_int(rect.h * 0.18);
  const int gap = trunc_int(rect.w * 0.08), inner = trunc_int(rect.w * 0.02);
  const int unit_left = rect.right() - gap - unit.width() - 30;
  const int value_left = unit_left - inner - value.width();
  screen.blit(value, value_left, baseline - font.ascent() - 3);
  screen.blit(unit, unit_left, baseline - font_unit.ascent() - 3);
}

}  // namespace pelion
