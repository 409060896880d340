#pragma once
// Geometry of the indicators under the attitude display: slip ball, turn rate bar,
// ground speed footer and message flag.

namespace ostra::pfd {

inline constexpr double BALL_Y = 218, BALL_R = 7, BALL_GAP = 3;
inline constexpr double SLIP_LIMIT = 1.4, SLIP_UNITS = 9;
inline constexpr double TURN_BAR_Y = 229, TURN_BAR_H = 9, TURN_BAR_W = 77;
inline constexpr double TURN_STD_PX = 24;
inline constexpr double TURN_MAX = 1.6;
inline constexpr double TURN_MIN_SHOWN = 0.15;  // degrees per second
inline constexpr double GS_Y = 217;

// Sideways offsets in design units from the page's centre line.
double slip_offset(double slip);
// The turn bar's signed length; 0 when the rate is too small to show.
double turn_offset(double turn_rate);

}  // namespace ostra::pfd
