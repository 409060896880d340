// The primary flight page: the attitude indicator over the whole canvas, the tapes and
// the bars over it, in a fixed order so that later items cover earlier ones.
#include "standby/model/ostra.hpp"

namespace ostra {

void Ostra::draw_pfd(plat::Image& canvas) { _draw_pfd_page(canvas); }

void Ostra::_draw_pfd_page(plat::Image& canvas) {
  const bool aligning = booting;
  const bool attitude = attitude_ok() && !aligning;
  if (attitude) {
    _draw_horizon(canvas);
    _draw_pitch_ladder(canvas);
    _draw_fd(canvas);
    _draw_aircraft_symbol(canvas);  // over the director
  } else {
    _draw_att_fail(canvas, aligning);
  }
  _draw_asi_tape(canvas);
  _draw_alt_tape(canvas);
  _draw_vsi(canvas);
  _draw_sel_alt(canvas);
  _draw_vsi_pointer(canvas);  // over the selected altitude box in a steep climb
  _draw_vdi(canvas);
  _draw_cdi(canvas);
  _draw_ball(canvas);
  _draw_turn_rate(canvas);
  _draw_hdg_tape(canvas);
  _draw_roll_scale(canvas);  // also over a failed or aligning attitude
  _draw_afcs_bar(canvas);
  _draw_footer(canvas);
}

}  // namespace ostra
