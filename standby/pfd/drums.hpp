#pragma once
// Rolling-drum readouts: the arithmetic that turns a value into digit windows and their
// roll offsets, and the drawing of one digit window. Every window of a readout takes its
// offset from one value, so neighbouring windows roll in step.
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "standby/layout/layout.hpp"

namespace ostra::pfd {

inline constexpr double DRUM_ROLL_ZONE = 1.0;
inline constexpr double ALT_ROLL_PITCH = 26;    // digit spacing in the digit windows
inline constexpr double ASI_UNITS_PITCH = 25.2; // digit spacing on the airspeed units drum
inline constexpr double ALT_DIGIT_LOCK = 80;

// One text on a drum and its offset from the window's centre line, in design units
// (positive is down).
struct DrumRow {
  std::string text;
  double dy;
};

// What a digit window shows: digits around (base mod 10), shifted by off x 26.
std::vector<DrumRow> roll_digit_rows(double base, double off, bool skip_zero = false);

// Draws one digit window of a rolling readout, clipped to rect.
void _draw_roll_digit(plat::Image& canvas, plat::Rect rect, double base, double off, const plat::Font& font,
                      Color colour = WHITE, bool skip_zero = false);

// Smoothstep easing of the units drum over the last DRUM_ROLL_ZONE of each knot.
double drum_ease(double fraction);

struct AsiDrums {
  double units_base, units_off;
  double tens_base, tens_off;
  double hund_base, hund_off;
  int units_digit, tens_digit;
  bool show_tens, show_hund;
};
// The airspeed readout's limit: three digits.
inline constexpr double ASI_READ_LIMIT = 999;
AsiDrums asi_drums(double ias);
// The units drum: up to five digits, 25.2 apart, none below 0.
std::vector<DrumRow> asi_units_rows(double units_base, double off);

struct AltDrums {
  bool negative;
  double B, o;        // 20-foot drum position: base and linear offset
  int cell;           // 0, 20, 40, 60 or 80
  double hund_base, hund_off;
  double thou_base, thou_off;
  double tenk_base, tenk_off;
  bool last_cell;     // in the top 20 feet of the readout: the drum rolls from 80 to 99
};
// The readout's limits. In their last 20 feet (from 99,980 or -9,980) no column carries:
// the 20-foot drum rolls from 80 up to "99" instead of on to 00, so the limit itself
// reads 99,999 (or -9,999) rather than a carry the readout has no column for.
inline constexpr double ALT_READ_LIMIT_POS = 99999;
inline constexpr double ALT_READ_LIMIT_NEG = 9999;
AltDrums alt_drums(double alt);
// Whether the altitude lies past what the readout can show (it then holds at the limit).
inline bool alt_beyond_limits(double alt) { return alt > ALT_READ_LIMIT_POS || alt < -ALT_READ_LIMIT_NEG; }
// The 20-foot drum: "%02d" texts 20 feet apart ("99" above 80 in the last cell).
std::vector<DrumRow> alt_twenty_rows(const AltDrums& d);

}  // namespace ostra::pfd
