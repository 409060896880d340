#pragma once
// The airspeed and altitude readout boxes with their drums.
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

extern const std::vector<PointN> IAS_POLY_N;
extern const std::vector<PointN> ALT_POLY_N;
inline constexpr RectN IAS_STATIC_N{0, 0.3, 0.6, 0.4};
inline constexpr RectN IAS_ROLL_N{0.57, 0.0, 0.2, 1.0};
inline constexpr RectN ALT_STATIC_N{0.12, 0.25, 0.6, 0.5};
inline constexpr RectN ALT_ROLL_N{0.7, 0.0, 0.25, 1.0};

// The readouts' ranges. A value beyond reads as the limit, in amber.
inline constexpr double IAS_READ_MAX = 999;
inline constexpr double ALT_READ_MIN = -1000, ALT_READ_MAX = 99999;
// From here to ALT_READ_MAX nothing above the tens drum moves and the tens drum rolls from
// "80" to "99", so the limit reads 99,999 rather than carrying into a column that is not
// there.
inline constexpr double ALT_LAST_CELL = 99980;

// Drum positions of the airspeed box (negative speeds count as 0).
struct IasDrums {
  double hundreds, tens, ones;
  bool tens_shown;   // from 10 knots up
  bool beyond = false;   // held at a limit
};
IasDrums ias_drum_positions(double ias, double prev_ias);

// Drum positions of the altitude box. Below zero the drums show the magnitude and a minus
// sign stands in the ten-thousands column.
struct AltDrums {
  double ten_thousands, thousands, hundreds, tens;
  bool negative = false;
  bool beyond = false;   // held at a limit
};
AltDrums alt_drum_positions(double alt, double prev_alt);

// Left edges of the drum columns, and the windows they roll in.
struct IasColumns {
  Rect static_window, ones_window;
  int hundreds_x, tens_x, ones_x;
};
IasColumns ias_columns(Rect rect, int digit_width);
struct AltColumns {
  Rect static_window, tens_window;
  int ten_thousands_x, thousands_x, hundreds_x, tens_x;
};
AltColumns alt_columns(Rect rect, int tens_width);
// The altitude readout's fonts (hundreds and tens; thousands and ten-thousands): the given
// ones, or both shrunk alike until the ten-thousands column lies inside its window.
FontPair alt_readout_fonts(Rect rect, const plat::Font& font_h, const plat::Font& font_th);

// Fills the normalised polygon in rect BLACK with a 2-pixel BORDER_GREY outline.
void draw_poly_box(plat::Image& screen, Rect rect, const std::vector<PointN>& poly_norm);
void draw_ias_box_shape(plat::Image& screen, Rect rect);
void draw_alt_box_shape(plat::Image& screen, Rect rect);

void draw_ias_box_and_digits(plat::Image& screen, Rect rect, double ias, double prev_ias, const plat::Font& font);
void draw_alt_box_and_digits(plat::Image& screen, Rect rect, double alt, double prev_alt, const plat::Font& font_h,
                             const plat::Font& font_th);
// The boxes without a usable value: their shape with amber dashes in place of the drums.
void draw_ias_box_failed(plat::Image& screen, Rect rect, const plat::Font& font);
void draw_alt_box_failed(plat::Image& screen, Rect rect, const plat::Font& font);
// Amber dashes centred in rect, as many as given: the readout of a value that is unusable.
void draw_fail_dashes(plat::Image& screen, Rect rect, const plat::Font& font, int count);

}  // namespace pelion
