#pragma once
// Geometry of the airspeed tape: rows of speeds, the speed bands, the barber pole, the
// tick speeds and the pointer-shaped readout.
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"

namespace ostra::pfd {

inline constexpr double ASI_TOP = 21, ASI_BOT = 215;
inline constexpr double ASI_PIX_PER_KT = 3.25;
inline constexpr double ASI_DIGIT_W = 22, ASI_DIGIT_X = 1, ASI_DIGIT_X_T = 0, ASI_DIGIT_X_H = 5;
inline constexpr double ASI_HUND_GAP = 4;
inline constexpr double ASI_HALF_KT = (ASI_BOT - ASI_TOP) / 2 / ASI_PIX_PER_KT;

// The tape's rectangle in pixels and its centre row.
plat::Rect asi_rect();
// Pixel row of speed v with the tape centred on ias at row cy.
double asi_row(double v, double ias, int cy);

// A labelled speed from the model's map, or the given default when it is missing.
double speed_of(const SpeedMap& m, const std::string& key, double fallback);

struct SpeedBand {
  double lo, hi;
  Color colour;
  bool narrow;  // the white flap band: 2 units in, 3 wide
};
std::vector<SpeedBand> speed_bands(const SpeedMap& vspeeds);

// Blocks of the barber pole upward from the never-exceed row, alternating white and red.
struct PoleBlock {
  plat::Rect r;
  Color colour;
};
std::vector<PoleBlock> barber_pole(double y_vne, int tape_top, int sx);

// Multiples of 5 knots that carry a tick (none below 30).
std::vector<double> asi_tick_speeds(double ias);

// The readout: the box, the units drum window and the outline around both with its pointer.
struct AsiReadout {
  plat::Rect box, drum;
  std::vector<plat::PointF> outline;
};
AsiReadout asi_readout(plat::Rect tape, int cy);
plat::Rect asi_tens_window(const AsiReadout& r);
plat::Rect asi_hund_window(const AsiReadout& r);

// V-speed bugs in order of rising speed (ties keep the map's order).
SpeedMap sorted_bugs(const SpeedMap& bugs);
// The first character (a whole UTF-8 sequence) of a tag.
std::string first_letter(const std::string& tag);

}  // namespace ostra::pfd
