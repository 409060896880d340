#include "portrait/attitude/alt_tape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "portrait/attitude/value_boxes.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

namespace {
// The tape holds at the readout's limits, as the drums do.
double tape_alt(double v) { return std::clamp(v, ALT_READ_MIN, ALT_READ_MAX); }
double px_per_ft(Rect tape) { return tape.h / ALT_SPAN_FT; }

std::string three_digits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", v);
  return buf;
}
}  // namespace

Rect make_alt_tape_rect(Rect screen_rect, Rect alt_box_rect) {
  return {alt_box_rect.x, screen_rect.y, alt_box_rect.w, trunc_int(screen_rect.h * ALT_TAPE_HEIGHT_FRAC)};
}

double alt_row(Rect tape, int box_center_y, double current_alt, double h) {
  return box_center_y + (tape_alt(current_alt) - h) * px_per_ft(tape);
}

std::vector<int> alt_tick_values(double alt) {
  const double a = tape_alt(alt);
  const double low = std::max(ALT_READ_MIN, a - ALT_SPAN_FT / 2), high = a + ALT_SPAN_FT / 2;
  const long long start = static_cast<long long>(std::floor((low - 200) / 20)) * 20;
  const long long end = (static_cast<long long>(std::floor((high + 200) / 20)) + 1) * 20;
  std::vector<int> out;
  for (long long v = start; v <= end; v += 20)
    if (v >= ALT_READ_MIN) out.push_back(static_cast<int>(v));
  return out;
}

SplitAltitude alt_label_text(int v) {
  if (v >= 1000) return {std::to_string(v / 1000), three_digits(v % 1000)};
  if (v <= -1000) return {"-" + std::to_string(-v / 1000), three_digits(-v % 1000)};
  return {"", std::to_string(v)};
}

SplitAltitude selected_alt_text(double selected_alt) {
  const int s = std::max(0, trunc_int(tape_alt(selected_alt)));
  const int th = s / 1000;
  return {th == 0 ? std::string(" ") : std::to_string(th), three_digits(s % 1000)};
}

std::vector<PointF> alt_bug_polygon(Rect tape, int box_center_y, double current_alt, double selected_alt) {
  const double cy = alt_row(tape, box_center_y, current_alt, tape_alt(selected_alt));
  const double bh = tape.h * 0.12, nh = tape.h * 0.05, bw = tape.w * 0.1, nd = tape.w * 0.09;
  const double top = cy - bh / 2, bottom = cy + bh / 2;
  if (bottom < tape.y || top > tape.bottom()) return {};
  const double xl = tape.x, xr = tape.x + bw;
  return {{xl, top}, {xr, top}, {xr, cy - nh / 2}, {xr - nd, cy}, {xr, cy + nh / 2}, {xr, bottom}, {xl, bottom}};
}

void blit_alt_tape_label(plat::Image& screen, double x_left, double tick_y, double value_ft, const plat::Font& font_h,
                         const plat::Font& font_th, Color color, double x_max) {
  const int v = trunc_int(value_ft);
  if (v < ALT_READ_MIN) return;
  const SplitAltitude t = alt_label_text(v);
  // A label of five digits ends close to the screen edge with the design font and past
  // it with a wider face; shrunk alike, both parts stay whole.
  const double room = x_max - x_left;
  const FontPair f = fit_font_pair(font_h, font_th, [&](const plat::Font& h, const plat::Font& th) {
    const int w = t.thousands.empty() ? h.text_width(t.rest) : th.text_width(t.thousands) + 2 + h.text_width(t.rest);
    return w <= room;
  });
  if (t.thousands.empty()) {
    const plat::Image& img = f.small->render(t.rest, color);
    screen.blit(img, x_left, tick_y - img.height() / 2);
    return;
  }
  const plat::Image& th = f.large->render(t.thousands, color);
  const double th_top = tick_y - th.height() / 2;
  screen.blit(th, x_left, th_top);
  // The small rest shares the large thousands' baseline.
  screen.blit(f.small->render(t.rest, color), x_left + th.width() + 2,
              th_top + f.large->ascent() - f.small->ascent());
}

void draw_alt_tape(plat::Image& screen, Rect rect, double alt, const plat::Font& font_h, const plat::Font& font_th,
                   int box_center_y) {
  const double a = tape_alt(alt);
  screen.fill_rect(rect, ALT_BG_RGBA);
  const double major_len = rect.w * 0.22, minor_len = rect.w * 0.1;
  // The ticks of each width go out in one stroke: they never overlap, and each stroke has
  // a fixed cost well above that of a short line.
  std::vector<std::pair<PointF, PointF>> majors, minors;
  for (int v : alt_tick_values(a)) {
    const double y = alt_row(rect, box_center_y, a, v);
    if (y < rect.y - 100 || y > rect.bottom() + 100) continue;
    const bool major = v % 100 == 0;
    (major ? majors : minors).push_back({{double(rect.x), y}, {rect.x + (major ? major_len : minor_len), y}});
    if (major) blit_alt_tape_label(screen, rect.x + major_len + 8, y, v, font_h, font_th, WHITE, rect.right() - 2);
  }
  screen.segments(majors, WHITE, 2);
  screen.segments(minors, WHITE, 1);
  if (DEBUG_TAPE_RECTS) {
    screen.rect_outline(rect, DBG_VISIBLE, 1);
    // Ticks are drawn up to 100 pixels beyond the tape so that labels roll in whole.
    screen.rect_outline({rect.x, rect.y - 100, rect.w, rect.h + 200}, DBG_MARGIN, 1);
  }
}

void draw_blank_alt_tape(plat::Image& screen, Rect rect) { screen.fill_rect(rect, ALT_BG_RGBA); }

void draw_alt_bug(plat::Image& screen, Rect rect, double current_alt, double selected_alt, int box_center_y) {
  const auto poly = alt_bug_polygon(rect, box_center_y, current_alt, selected_alt);
  if (!poly.empty()) screen.polygon(poly, CYAN);
}

void draw_selected_alt_box(plat::Image& screen, Rect rect, double alt_selected, const plat::Font& font_h,
                           const plat::Font& font_th) {
  const double e = rect.w * 0.3333;
  const std::vector<PointF> poly = {{rect.x - e, double(rect.y)},
                                    {double(rect.right()), double(rect.y)},
                                    {double(rect.right()), double(rect.bottom())},
                                    {double(rect.x), double(rect.bottom())}};
  screen.polygon(poly, BLACK);
  screen.polygon_outline(poly, BORDER_GREY, 2);
  const bool fine = std::isfinite(alt_selected);   // else unusable: amber dashes
  const SplitAltitude t = fine ? selected_alt_text(alt_selected) : SplitAltitude{"--", "---"};
  const Color colour = fine ? CYAN : AMBER;
  const plat::Image& th = font_th.render(t.thousands, colour);
  const plat::Image& rest = font_h.render(t.rest, colour);
  const int gap = trunc_int(rect.w * 0.08), inner = trunc_int(rect.w * 0.02);
  const int baseline = rect.bottom() - trunc_int(rect.h * 0.18);
  const int rest_left = rect.right() - gap - rest.width();
  const int th_left = rest_left - inner - th.width();
  screen.blit(th, th_left, baseline - font_th.ascent() - 3);
  screen.blit(rest, rest_left, baseline - font_h.ascent() - 3);
}

}  // namespace pelion
