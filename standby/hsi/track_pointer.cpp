// Track pointer just inside the rose, with a dashed line from the centre along the track.
#include <algorithm>

#include "standby/layout/layout.hpp"
#include "standby/hsi/hsi_elements.hpp"

namespace ostra::hsi {

void draw_track_pointer(plat::Image& canvas, const Ostra& m, const Rose& r) {
  const double trk = wrap360(m.trk);
  const Tri tri = track_pointer(r, trk);
  canvas.polygon(tri, MAGENTA);
  const int w = std::max(1, S(1));
  for (int k = 0; k <= 90; k += 10) canvas.line(r.polar(trk, k), r.polar(trk, k + 5), MAGENTA, w);
}

}  // namespace ostra::hsi
