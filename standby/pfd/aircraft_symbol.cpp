// The fixed aircraft symbol and the flight director in both its forms.
#include <array>

#include "standby/model/ostra.hpp"
#include "standby/pfd/attitude.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra {

using namespace pfd;

void Ostra::_draw_aircraft_symbol(plat::Image& canvas) {
  const double cx = SF(ADI_CX), cy = SF(ADI_CY);
  for (double s : {-1.0, 1.0}) {
    // Outer light sliver, then inner dark sliver, both meeting at the apex.
    const std::array<plat::PointF, 3> light{
        {{cx, cy}, {cx + s * SF(SYM_ARM), cy + SF(SYM_DROP)}, {cx + s * SF(SYM_ARM - SYM_TIP), cy + SF(SYM_DROP)}}};
    const std::array<plat::PointF, 3> dark{{{cx, cy},
                                            {cx + s * SF(SYM_ARM - SYM_TIP), cy + SF(SYM_DROP)},
                                            {cx + s * SF(SYM_ARM - 2 * SYM_TIP), cy + SF(SYM_DROP)}}};
    canvas.polygon(light, SYM_LIGHT);
    canvas.polygon_outline(light, BLACK, thin());
    canvas.polygon(dark, SYM_DARK);
    canvas.polygon_outline(dark, BLACK, thin());
  }
  for (double s : {-1.0, 1.0}) {
    const plat::PointF a{cx + s * SF(WING_IN), cy}, b{cx + s * SF(WING_OUT), cy};
    canvas.line(a, b, BLACK, std::max(2, S(2)) + S(2));
    canvas.line(a, b, SYM_LIGHT, std::max(2, S(2)));
  }
}

void Ostra::_draw_fd(plat::Image& canvas) {
  if (!fd_on) return;
  if (invalid("fd_pitch") || invalid("fd_roll")) {
    // A failed command is no command: the bars go and a flag says so.
    const int left = S(ATT_L) + S(4);
    draw_flag(canvas, f_small, "FD", RED, {SF(ADI_CX), SF(ADI_CY - 36)},
              {left, S(ADI_CY - 50), S(ATT_R) - S(4) - left, S(28)});
    return;
  }
  const double dy = fd_dy(pitch, fd_pitch);
  if (fd_dual) {
    const double cx = SF(ADI_CX), cy = SF(ADI_CY), w = std::max(2, S(3));
    canvas.line({cx - SF(40), cy + SF(dy)}, {cx + SF(40), cy + SF(dy)}, FD_BRIGHT, w);
    const double dx = SF(fd_cross_dx(fd_roll, roll));
    canvas.line({cx + dx, cy - SF(26)}, {cx + dx, cy + SF(26)}, FD_BRIGHT, w);
    return;
  }
  const double rot = fd_roll - roll;
  canvas.polygon(_shape(FD_DARK_LEFT_N, FD_SYM_W, FD_ASPECT, dy, rot), FD_DARK);
  canvas.polygon(_shape(FD_DARK_RIGHT_N, FD_SYM_W, FD_ASPECT, dy, rot), FD_DARK);
  canvas.polygon(_shape(FD_BRIGHT_LEFT_N, FD_SYM_W, FD_ASPECT, dy, rot), FD_BRIGHT);
  canvas.polygon(_shape(FD_BRIGHT_RIGHT_N, FD_SYM_W, FD_ASPECT, dy, rot), FD_BRIGHT);
}

}  // namespace ostra
