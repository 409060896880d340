#include "portrait/attitude/value_boxes.hpp"

#include <algorithm>
#include <cmath>

#include "portrait/attitude/drums.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

const std::vector<PointN> IAS_POLY_N = {{0.0, 0.252}, {0.494, 0.252}, {0.494, 0.0}, {0.823, 0.0},
                                        {0.823, 0.403}, {1.0, 0.5},    {0.823, 0.597}, {0.823, 1.0},
                                        {0.494, 1.0},  {0.494, 0.748}, {0.0, 0.748}};
const std::vector<PointN> ALT_POLY_N = {{1.0, 0.0},    {1.0, 1.0},   {0.5668, 1.0}, {0.5668, 0.756},
                                        {0.122, 0.756}, {0.122, 0.59}, {0.0, 0.5},    {0.122, 0.41},
                                        {0.122, 0.244}, {0.5668, 0.244}, {0.5668, 0.0}};

IasDrums ias_drum_positions(double ias, double prev_ias) {
  const double v = std::clamp(ias, 0.0, IAS_READ_MAX);
  IasDrums p{gated_roll(v, prev_ias, 100, 0.01), gated_roll(v, prev_ias, 10, 0.1), std::fmod(v, 10.0), v >= 10};
  // Half a knot of slack below zero: an aircraft at rest often reports a hair under it.
  p.beyond = ias > IAS_READ_MAX || ias < -0.5;
  return p;
}

AltDrums alt_drum_positions(double alt, double prev_alt) {
  const double held = std::clamp(alt, ALT_READ_MIN, ALT_READ_MAX);
  AltDrums p;
  p.negative = held < 0;
  p.beyond = alt > ALT_READ_MAX || alt < ALT_READ_MIN;
  // Below zero the drums roll with the magnitude, so the previous value is mirrored too.
  const double a = std::fabs(held);
  const double prev = p.negative ? -std::clamp(prev_alt, ALT_READ_MIN, ALT_READ_MAX) : prev_alt;
  if (a >= ALT_LAST_CELL) {
    p.ten_thousands = p.thousands = p.hundreds = 9;
    p.tens = ALT_TENS_LAST_80 + (a - ALT_LAST_CELL) / (ALT_READ_MAX - ALT_LAST_CELL);
    return p;
  }
  const double r = std::fmod(a, 1000.0);
  const double d = std::fmod(std::trunc(a / 1000), 10.0);
  const double e = std::fmod(std::trunc(a / 10000), 10.0);
  const bool rolling = r >= 980;
  p.tens = std::fmod(a / 20, 5.0);
  p.hundreds = gated_roll(a, prev, 100, 0.1);
  p.thousands = rolling ? d + (r - 980) / 20 : d;
  p.ten_thousands = (d == 9 && rolling) ? e + (r - 980) / 20 : e;
  return p;
}

IasColumns ias_columns(Rect rect, int w) {
  IasColumns c;
  c.static_window = nrect(rect, IAS_STATIC_N);
  c.ones_window = nrect(rect, IAS_ROLL_N);
  const int gap = std::max(1, w / 6);
  c.ones_x = c.ones_window.centerx() - w / 2;
  c.tens_x = c.ones_x - w - gap - 2;
  c.hundreds_x = c.tens_x - w - gap;
  return c;
}

AltColumns alt_columns(Rect rect, int w) {
  AltColumns c;
  c.static_window = nrect(rect, ALT_STATIC_N);
  c.tens_window = nrect(rect, ALT_ROLL_N);
  const int gap = std::max(1, w / 6);
  c.tens_x = c.tens_window.centerx() - 5 - w / 2;
  c.hundreds_x = c.tens_x - w - gap + 5;
  c.thousands_x = c.hundreds_x - w - gap + 5;
  c.ten_thousands_x = c.thousands_x - w - gap + 16;
  return c;
}

FontPair alt_readout_fonts(Rect rect, const plat::Font& font_h, const plat::Font& font_th) {
  // The columns are laid out for the narrow design font; with a wider face the
  // ten-thousands column would start left of its window and be cut away.
  return fit_font_pair(font_h, font_th, [rect](const plat::Font& h, const plat::Font& th) {
    const AltColumns c = alt_columns(rect, h.text_width("00"));
    return c.ten_thousands_x >= c.static_window.x &&
           c.ten_thousands_x + th.text_width("0") <= c.thousands_x + th.text_width("0") / 4;
  });
}

void draw_poly_box(plat::Image& screen, Rect rect, const std::vector<PointN>& poly_norm) {
  const auto pts = npoly(rect, poly_norm);
  screen.polygon(pts, BLACK);
  screen.polygon_outline(pts, BORDER_GREY, 2);
}

void draw_ias_box_shape(plat::Image& screen, Rect rect) { draw_poly_box(screen, rect, IAS_POLY_N); }
void draw_alt_box_shape(plat::Image& screen, Rect rect) { draw_poly_box(screen, rect, ALT_POLY_N); }

namespace {
// Top of a window as the boxes place their columns: centre y - height // 2.
int window_top(Rect w) { return w.centery() - w.h / 2; }
}  // namespace

void draw_ias_box_and_digits(plat::Image& screen, Rect rect, double ias, double prev_ias, const plat::Font& font) {
  draw_ias_box_shape(screen, rect);
  const IasDrums p = ias_drum_positions(ias, prev_ias);
  const Color colour = p.beyond ? AMBER : WHITE;
  const Drum& hundreds = cached_drum(font, DrumKind::RollingHundredsNoZero, colour);
  const Drum& digit = cached_drum(font, DrumKind::RollingDigit, colour);
  const IasColumns c = ias_columns(rect, digit.column_width());
  const Rect S = c.static_window, O = c.ones_window;
  screen.push_clip(S);
  hundreds.draw(screen, c.hundreds_x, window_top(S), p.hundreds, S.h);
  if (p.tens_shown) digit.draw(screen, c.tens_x, window_top(S), p.tens, S.h);
  screen.pop_clip();
  screen.push_clip(O);
  digit.draw(screen, c.ones_x, window_top(O), p.ones, O.h);
  screen.pop_clip();
  if (DEBUG_CLIP_RECTS) {
    draw_debug_rect(screen, S, {0, 255, 0}, 60);
    draw_debug_rect(screen, O, {0, 0, 255}, 60);
  }
}

void draw_alt_box_and_digits(plat::Image& screen, Rect rect, double alt, double prev_alt, const plat::Font& font_h,
                             const plat::Font& font_th) {
  draw_alt_box_shape(screen, rect);
  const AltDrums p = alt_drum_positions(alt, prev_alt);
  const FontPair f = alt_readout_fonts(rect, font_h, font_th);
  const Color colour = p.beyond ? AMBER : WHITE;
  const Drum& ten_thousands = cached_drum(*f.large, DrumKind::RollingAltNoZero, colour);
  const Drum& thousands = cached_drum(*f.large, DrumKind::RollingDigit, colour);
  const Drum& hundreds = cached_drum(*f.small, DrumKind::RollingDigit, colour);
  const Drum& tens = cached_drum(*f.small, DrumKind::RollingAltTens, colour);
  const AltColumns c = alt_columns(rect, tens.column_width());
  const Rect S = c.static_window, T = c.tens_window;
  screen.push_clip(S);
  if (p.negative) {
    // Down to -1,000 the ten-thousands column is always blank: the sign takes it.
    const plat::Image& minus = f.large->render("-", colour);
    screen.blit(minus, c.ten_thousands_x + (ten_thousands.column_width() - minus.width()) / 2,
                S.centery() - minus.height() / 2);
  } else {
    ten_thousands.draw(screen, c.ten_thousands_x, window_top(S), p.ten_thousands, S.h);
  }
  thousands.draw(screen, c.thousands_x, window_top(S), p.thousands, S.h);
  hundreds.draw(screen, c.hundreds_x, window_top(S), p.hundreds, S.h);
  screen.pop_clip();
  screen.push_clip(T);
  tens.draw(screen, c.tens_x, window_top(T), p.tens, T.h);
  screen.pop_clip();
  if (DEBUG_CLIP_RECTS) {
    draw_debug_rect(screen, S, {0, 255, 0}, 60);
    draw_debug_rect(screen, T, {0, 0, 255}, 60);
  }
}

void draw_fail_dashes(plat::Image& screen, Rect rect, const plat::Font& font, int count) {
  const plat::Image& img = font.render(std::string(static_cast<size_t>(std::max(1, count)), '-'), AMBER);
  screen.blit(img, rect.centerx() - img.width() / 2, rect.centery() - img.height() / 2);
}

void draw_ias_box_failed(plat::Image& screen, Rect rect, const plat::Font& font) {
  draw_ias_box_shape(screen, rect);
  draw_fail_dashes(screen, nrect(rect, {0.0, 0.0, 0.823, 1.0}), font, 3);
}

void draw_alt_box_failed(plat::Image& screen, Rect rect, const plat::Font& font) {
  draw_alt_box_shape(screen, rect);
  draw_fail_dashes(screen, nrect(rect, {0.122, 0.0, 0.878, 1.0}), font, 5);
}

}  // namespace pelion
