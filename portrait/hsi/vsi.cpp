#include "portrait/hsi/vsi.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "portrait/model/state.hpp"

namespace pelion {

namespace {

constexpr double BAR_MIN_FPM = 100, FULL_FPM = 2000;
constexpr int OVER_RANGE_H = 6, LABEL_GAP = 6;

double centre_y(Rect tape) { return tape.y + tape.h * 0.5; }
double centre_x(Rect tape) { return tape.centerx(); }
int side_of(double fpm) { return fpm > 0 ? 1 : fpm < 0 ? -1 : 0; }

void draw_tick(plat::Image& screen, Rect tape, const VsTick& t, Color c) {
  const double half = tape.w * t.len_frac / 2;
  screen.line({centre_x(tape) - half, t.y}, {centre_x(tape) + half, t.y}, c, t.width);
}

}  // namespace

std::string fpm_text(double fpm_value) {
  const double mag = std::isfinite(fpm_value) ? std::min(std::fabs(std::nearbyint(fpm_value)), FPM_READ_MAX) : 0.0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%04lld", fpm_value >= 0 ? "+" : "\u2212", static_cast<long long>(mag));
  return buf;
}

Rect fpm_box_rect(Rect hsi) {
  const int w = trunc_int(hsi.w * 0.1 * 1.25), h = trunc_int(hsi.h * 0.14 * 0.65 * 1.25);
  return {hsi.right() - trunc_int(hsi.w * 0.03) - w, hsi.y + trunc_int(hsi.h * 0.01), w, h};
}

Rect vspeed_tape_rect(Rect hsi) {
  const int w = trunc_int(hsi.w * 0.03), h = trunc_int(hsi.h * 0.7);
  return {hsi.right() - trunc_int(hsi.w * 0.06) - w, hsi.y + trunc_int(hsi.h * 0.15), w, h};
}

double vspeed_offset(double fpm, double tape_h) {
  const double half = tape_h * 0.5, a = std::fabs(fpm);
  if (a <= 1000) return a / 1000 * 0.75 * half;
  return 0.75 * half + (std::min(a, FULL_FPM) - 1000) / 1000 * 0.25 * half;
}

double vspeed_y(Rect tape, double fpm) { return centre_y(tape) - side_of(fpm) * vspeed_offset(fpm, tape.h); }

std::vector<VsTick> vspeed_ticks(Rect tape, double fpm_value) {
  std::vector<VsTick> ticks{{centre_y(tape), 1.0, 3}};
  const int side = side_of(fpm_value);
  if (side == 0) return ticks;
  for (int f = 100; f <= 900; f += 100)
    ticks.push_back(f == 500 ? VsTick{vspeed_y(tape, side * f), 0.7, 2} : VsTick{vspeed_y(tape, side * f), 0.45, 1});
  ticks.push_back({vspeed_y(tape, side * 1500), 0.45, 1});
  for (int f : {1000, 2000}) ticks.push_back({vspeed_y(tape, side * f), 1.0, 2});
  return ticks;
}

std::optional<Rect> vspeed_bar(Rect tape, double fpm_value) {
  if (!(std::fabs(fpm_value) >= BAR_MIN_FPM)) return std::nullopt;
  const double v = std::clamp(fpm_value, -FULL_FPM, FULL_FPM);
  const double y0 = centre_y(tape), y1 = vspeed_y(tape, v), bw = 0.225 * tape.w;
  return Rect{trunc_int(centre_x(tape) - bw / 2), trunc_int(std::min(y0, y1)), trunc_int(bw),
              trunc_int(std::fabs(y1 - y0))};
}

std::vector<VsLabel> vspeed_labels(Rect tape, double fpm_value) {
  const int side = side_of(fpm_value);
  if (side == 0) return {};
  const std::string sign = side < 0 ? "-" : "";
  return {{sign + ".5", vspeed_y(tape, side * 500)},
          {sign + "1", vspeed_y(tape, side * 1000)},
          {sign + "2", vspeed_y(tape, side * 2000)}};
}

std::optional<std::array<PointF, 3>> vspeed_over_range(Rect tape, double fpm_value) {
  if (!(std::fabs(fpm_value) > FULL_FPM)) return std::nullopt;
  const double cx = centre_x(tape), half = tape.w / 2;
  const double tip = fpm_value > 0 ? tape.y : tape.bottom();
  const double base = fpm_value > 0 ? tip + OVER_RANGE_H : tip - OVER_RANGE_H;
  return std::array<PointF, 3>{PointF{cx, tip}, PointF{cx - half, base}, PointF{cx + half, base}};
}

void draw_fpm_box(plat::Image& screen, Rect hsi_rect, double fpm_value, const plat::Font& font_small,
                  const plat::Font& font_large) {
  const Rect box = fpm_box_rect(hsi_rect);
  screen.fill_rect(box, BLACK);
  // Past four digits the readout holds at 9999, in amber.
  const Color colour = std::fabs(fpm_value) > FPM_READ_MAX ? AMBER : WHITE;
  blit_centred_x(screen, font_large, fpm_text(fpm_value), colour, box.centerx(), box.y + trunc_int(box.h * 0.12));
  const plat::Image& label = font_small.render("FPM", WHITE);
  screen.blit(label, box.centerx() - label.width() / 2, box.bottom() - label.height() - trunc_int(box.h * 0.04));
}

void draw_fpm_box_failed(plat::Image& screen, Rect hsi_rect, const plat::Font& font_small,
                         const plat::Font& font_large) {
  const Rect box = fpm_box_rect(hsi_rect);
  screen.fill_rect(box, BLACK);
  blit_centred_x(screen, font_large, "-----", AMBER, box.centerx(), box.y + trunc_int(box.h * 0.12));
  const plat::Image& label = font_small.render("FPM", WHITE);
  screen.blit(label, box.centerx() - label.width() / 2, box.bottom() - label.height() - trunc_int(box.h * 0.04));
}

void draw_vspeed_tape(plat::Image& screen, Rect hsi_rect, double fpm_value, const plat::Font& font_small) {
  const Rect tape = vspeed_tape_rect(hsi_rect);
  const std::vector<VsTick> ticks = vspeed_ticks(tape, fpm_value);
  for (const VsTick& t : ticks) draw_tick(screen, tape, t, WHITE);
  if (const auto bar = vspeed_bar(tape, fpm_value)) {
    screen.fill_rect(*bar, WHITE);
    // The scale shows through the bar as black notches; the zero line stays white.
    screen.push_clip(*bar);
    for (size_t i = 1; i < ticks.size(); ++i)
      if (ticks[i].y >= bar->y && ticks[i].y <= bar->bottom()) draw_tick(screen, tape, ticks[i], TICK_CUT);
    screen.pop_clip();
  }
  for (const VsLabel& l : vspeed_labels(tape, fpm_value)) {
    const plat::Image& img = font_small.render(l.text, WHITE);
    screen.blit(img, tape.right() + LABEL_GAP, trunc_int(l.y) - img.height() / 2);
  }
  if (const auto tri = vspeed_over_range(tape, fpm_value)) screen.polygon(*tri, WHITE);
}

}  // namespace pelion
