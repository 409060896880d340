// The primary flight page. Its elements arrive one file each; until then the page shows
// only what replaces the horizon when attitude is unusable.
#include "standby/core/ostra.hpp"

namespace ostra {

void Ostra::draw_pfd(plat::Image& canvas) {
  if (!att_valid || booting) _draw_att_fail(canvas, booting);
}

}  // namespace ostra
