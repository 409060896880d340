#pragma once
// The magenta flight-director V.
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color FD_DARK{140, 0, 90};
inline constexpr Color FD_BRIGHT{255, 0, 200};

// Vertical offset of the symbol from the attitude centre: the pitch difference clamped to
// +-20 degrees at the attitude scale, truncated toward zero; negative (up) when the
// command lies above the current pitch.
int fd_offset_px(Rect att_rect, double pitch_cmd_deg, double pitch);
// Turn of the symbol, degrees clockwise: the commanded bank relative to the aircraft,
// (roll_cmd - roll) clamped to +-30. The symbol leans the way the pilot has to roll (right
// side down for a command to bank further right) and lies level with the aircraft
// symbol when the command is met, in the same clockwise sense as the roll pointer.
double fd_turn_deg(double roll_cmd_deg, double roll);

void draw_flight_director(plat::Image& screen, Rect att_rect, double pitch_cmd_deg, double roll_cmd_deg,
                          double pitch, double roll, double width_frac = 0.4);

}  // namespace pelion
