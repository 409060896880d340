// Drum arithmetic and the digit window shared by the airspeed and altitude readouts.
#include "standby/pfd/drums.hpp"

#include <cmath>

#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

namespace {
int digit(double base) { return static_cast<int>(pmod(std::floor(base), 10.0)); }
}  // namespace

std::vector<DrumRow> roll_digit_rows(double base, double off, bool skip_zero) {
  std::vector<DrumRow> rows;
  for (int k = -1; k <= 1; ++k) {
    const int v = static_cast<int>(pmod(std::trunc(base) + k, 10.0));
    if (skip_zero && v == 0) continue;
    rows.push_back({std::to_string(v), (off - k) * ALT_ROLL_PITCH});
  }
  return rows;
}

void _draw_roll_digit(plat::Image& canvas, plat::Rect rect, double base, double off, const plat::Font& font,
                      Color colour, bool skip_zero) {
  canvas.push_clip(rect);
  const double cx = rect.x + rect.w / 2.0, cy = rect.y + rect.h / 2.0;
  for (const DrumRow& r : roll_digit_rows(base, off, skip_zero))
    blit_txt(canvas, font, r.text, colour, {cx, cy + SF(r.dy)});
  canvas.pop_clip();
}

double drum_ease(double f) { return f * f * (3 - 2 * f); }

AsiDrums asi_drums(double ias) {
  AsiDrums d{};
  d.units_base = std::floor(ias);
  d.units_digit = digit(d.units_base);
  const double p = ias - d.units_base;
  d.units_off = p < 1 - DRUM_ROLL_ZONE ? 0.0 : drum_ease((p - (1 - DRUM_ROLL_ZONE)) / DRUM_ROLL_ZONE);
  d.tens_base = std::floor(d.units_base / 10);
  d.tens_digit = digit(d.tens_base);
  d.tens_off = d.units_digit == 9 ? d.units_off : 0.0;
  d.hund_base = std::floor(d.tens_base / 10);
  d.hund_off = d.tens_digit == 9 ? d.tens_off : 0.0;
  d.show_hund = d.hund_base >= 1 || (d.tens_digit == 9 && d.tens_off > 0);
  d.show_tens = ias >= 10 || d.tens_off > 0;
  return d;
}

std::vector<DrumRow> asi_units_rows(double units_base, double off) {
  std::vector<DrumRow> rows;
  for (int k = -2; k <= 2; ++k) {
    const double v = units_base + k;
    if (v < 0) continue;
    rows.push_back({std::to_string(digit(v)), (off - k) * ASI_UNITS_PITCH});
  }
  return rows;
}

AltDrums alt_drums(double alt) {
  AltDrums d{};
  const double a = clampf(alt, -ALT_READ_LIMIT_NEG, ALT_READ_LIMIT_POS);
  d.negative = a < 0;
  const double A = std::fabs(a);
  const double limit = d.negative ? ALT_READ_LIMIT_NEG : ALT_READ_LIMIT_POS;
  const double last = std::floor(limit / 20) * 20;  // 99,980 or 9,980
  if (A >= last) {
    // The last cell: nothing above the drum moves, the drum covers 80..99 in one roll.
    d.last_cell = true;
    d.B = last / 20;
    d.o = (A - last) / (limit - last);
    d.cell = static_cast<int>(pmod(last, 100.0));
    d.hund_base = std::floor(last / 100);
    d.thou_base = std::floor(last / 1000);
    d.tenk_base = std::floor(last / 10000);
    return d;
  }
  const double P = A / 20;
  d.B = std::floor(P);
  d.o = P - d.B;
  d.cell = static_cast<int>(pmod(d.B * 20, 100.0));
  d.hund_base = std::floor(A / 100);
  d.hund_off = d.cell == ALT_DIGIT_LOCK ? d.o : 0.0;
  d.thou_base = std::floor(A / 1000);
  d.thou_off = digit(d.hund_base) == 9 ? d.hund_off : 0.0;
  d.tenk_base = std::floor(A / 10000);
  d.tenk_off = digit(d.thou_base) == 9 ? d.thou_off : 0.0;
  return d;
}

std::vector<DrumRow> alt_twenty_rows(const AltDrums& d) {
  std::vector<DrumRow> rows;
  for (int k = -1; k <= 1; ++k) {
    int v = static_cast<int>(pmod(std::fabs((d.B + k) * 20), 100.0));
    if (d.last_cell && k == 1) v = 99;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    rows.push_back({buf, (d.o - k) * ALT_ROLL_PITCH});
  }
  return rows;
}

}  // namespace ostra::pfd
