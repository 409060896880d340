#include "portrait/attitude/attitude_rect.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "portrait/model/state.hpp"

namespace pelion {

double pitch_px_per_deg(Rect att_rect) { return att_rect.h / (2 * VISIBLE_PITCH_DEG); }

PitchLayer pitch_layer(Rect att_rect, double pitch) {
  PitchLayer L;
  L.w = trunc_int(1.5 * att_rect.w);
  L.h = trunc_int(1.5 * att_rect.h);
  L.sx = L.w / 2;
  L.sy = L.h / 2;
  L.k = pitch_px_per_deg(att_rect);
  L.p = pitch - PITCH_BIAS_DEG;
  L.horizon_y = L.sy + L.p * L.k;
  return L;
}

std::vector<PitchMark> pitch_marks(const PitchLayer& L, double margin) {
  std::vector<PitchMark> marks;
  for (int i = -36; i <= 36; ++i) {
    if (i == 0) continue;
    PitchMark m;
    m.deg = i * 2.5;
    m.y = L.sy - m.deg * L.k + L.p * L.k;
    if (m.y < -margin || m.y > L.h + margin) continue;
    if (i % 4 == 0) {
      m.half_len = 0.06 * L.w;
      m.width = 2;
      m.labelled = true;
    } else if (i % 2 == 0) {
      m.half_len = 0.03 * L.w;
      m.width = 2;
    } else {
      m.half_len = 0.015 * L.w;
      m.width = 1;
    }
    marks.push_back(m);
  }
  return marks;
}

namespace {

// Sky, ground and horizon line across the layer, in layer coordinates.
void draw_sky_ground(plat::Image& s, const PitchLayer& L) {
  const double hy = std::clamp(L.horizon_y, 0.0, double(L.h));
  if (hy > 0) s.polygon(std::vector<PointF>{{0, 0}, {double(L.w), 0}, {double(L.w), hy}, {0, hy}}, SKY);
  if (hy < L.h)
    s.polygon(std::vector<PointF>{{0, hy}, {double(L.w), hy}, {double(L.w), double(L.h)}, {0, double(L.h)}},
              GROUND);
  if (L.horizon_y >= -2 && L.horizon_y <= L.h + 2)
    s.line({0, L.horizon_y}, {double(L.w), L.horizon_y}, WHITE, 3);
}

void draw_marks(plat::Image& s, const PitchLayer& L, const plat::Font& font) {
  for (const PitchMark& m : pitch_marks(L)) {
    const double x1 = L.sx - m.half_len, x2 = L.sx + m.half_len;
    s.line({x1, m.y}, {x2, m.y}, WHITE, m.width);
    if (!m.labelled) continue;
    const plat::Image& txt = font.render(std::to_string(std::abs(trunc_int(m.deg))), WHITE);
    const double top = m.y - txt.height() / 2;
    s.blit(txt, x1 - 8 - txt.width(), top);
    s.blit(txt, x2 + 8, top);
  }
}

}  // namespace

void draw_attitude_rect(plat::Image& screen, Rect rect, double pitch, double roll, const plat::Font& font) {
  const PitchLayer L = pitch_layer(rect, pitch);
  // Drawing the layer's contents straight through a rotation about the rectangle's centre
  // gives the picture of a rotated layer without building and resampling one.
  screen.push_clip(rect);
  cairo_t* cr = screen.cr();
  cairo_save(cr);
  cairo_translate(cr, rect.centerx(), rect.centery());
  // Reduced first: a huge roll would overflow to an infinite angle on its way to radians.
  cairo_rotate(cr, plat::wrap_deg180(roll) * M_PI / 180.0);
  cairo_translate(cr, -L.sx, -L.sy);
  screen.push_clip({0, 0, L.w, L.h});
  draw_sky_ground(screen, L);
  draw_marks(screen, L, font);
  screen.pop_clip();
  cairo_restore(cr);
  screen.pop_clip();
}

}  // namespace pelion
