#include "portrait/attitude/minimums.hpp"

#include <cmath>
#include <cstdio>

#include "portrait/model/state.hpp"

namespace pelion {

MinimumsGeometry minimums_geometry(Rect tape, Rect box) {
  const int bw = trunc_int(tape.w * 0.7);
  const int lh = trunc_int(box.h * 0.3), vh = trunc_int(box.h * 0.32);
  const int x = tape.x - bw - 2;
  const int y = box.centery() + trunc_int(box.h * 0.08) + 140;
  return {{x, y, bw, lh + vh}, {x, y, bw, lh}, {x, y + lh, bw, vh}};
}

bool minimums_highlighted(double alt, double minimums) { return std::abs(alt - minimums) <= 1000; }

std::string minimums_text(double minimums) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%05d", trunc_int(minimums));
  return buf;
}

void draw_minimums(plat::Image& screen, Rect alt_tape_rect, Rect alt_box_rect, double minimums, double alt,
                   const plat::Font& font_label, const plat::Font& font_value) {
  const MinimumsGeometry g = minimums_geometry(alt_tape_rect, alt_box_rect);
  screen.rounded_rect(g.box, 6, MINS_BG);
  const bool lit = minimums_highlighted(alt, minimums);
  if (lit) {
    // Only the two top corners are rounded: square off the bottom ones.
    const Rect a = g.label_area;
    screen.rounded_rect(a, 6, MINS_HIGHLIGHT);
    screen.fill_rect({a.x, a.bottom() - 6, a.w, 6}, MINS_HIGHLIGHT);
  }
  blit_centred(screen, font_label, "MIN", lit ? Color{0, 0, 0} : Color{240, 240, 240}, g.label_area);
  blit_centred(screen, font_value, minimums_text(minimums), CYAN, g.value_area);
}

}  // namespace pelion
