#include "portrait/attitude/flight_director.hpp"

#include <algorithm>
#include <cmath>

#include "portrait/attitude/attitude_rect.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

namespace {
constexpr double A = 3.0 / 68, B = 3.0 / 34, C = 31.0 / 34, D = 65.0 / 68, E = 52.0 / 95;
const std::vector<PointN> FD_DARK_LEFT_N = {{0.0, 1.0}, {A, E}, {B, 1.0}};
const std::vector<PointN> FD_DARK_RIGHT_N = {{C, 1.0}, {D, E}, {1.0, 1.0}};
const std::vector<PointN> FD_BRIGHT_LEFT_N = {{A, E}, {0.5, 0.0}, {B, 1.0}};
const std::vector<PointN> FD_BRIGHT_RIGHT_N = {{0.5, 0.0}, {C, 1.0}, {D, E}};
constexpr double HEIGHT_RATIO = 19.0 / 136;
}  // namespace

int fd_offset_px(Rect att_rect, double pitch_cmd_deg, double pitch) {
  const double d = std::clamp(pitch_cmd_deg - pitch, -20.0, 20.0);
  return trunc_int(-d * pitch_px_per_deg(att_rect));
}

double fd_turn_deg(double roll_cmd_deg, double roll) { return std::clamp(roll_cmd_deg - roll, -30.0, 30.0); }

void draw_flight_director(plat::Image& screen, Rect att_rect, double pitch_cmd_deg, double roll_cmd_deg,
                          double pitch, double roll, double width_frac) {
  const int fw = trunc_int(att_rect.w * width_frac);
  const int fh = trunc_int(fw * HEIGHT_RATIO);
  // The symbol rectangle centred on the turning point, drawn straight through the turn.
  const Rect sym{-(fw / 2), -(fh / 2), fw, fh};
  // Held to the attitude display: at a full pitch difference the symbol would otherwise
  // reach past its edges onto the instruments around it.
  screen.push_clip(att_rect);
  cairo_t* cr = screen.cr();
  cairo_save(cr);
  cairo_translate(cr, att_rect.centerx(), att_rect.centery() + fd_offset_px(att_rect, pitch_cmd_deg, pitch));
  cairo_rotate(cr, fd_turn_deg(roll_cmd_deg, roll) * M_PI / 180.0);
  screen.polygon(npoly(sym, FD_DARK_LEFT_N), FD_DARK);
  screen.polygon(npoly(sym, FD_DARK_RIGHT_N), FD_DARK);
  screen.polygon(npoly(sym, FD_BRIGHT_LEFT_N), FD_BRIGHT);
  screen.polygon(npoly(sym, FD_BRIGHT_RIGHT_N), FD_BRIGHT);
  cairo_restore(cr);
  screen.pop_clip();
}

}  // namespace pelion
