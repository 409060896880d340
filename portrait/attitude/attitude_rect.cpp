#include "portrait/attitude/attitude_rect.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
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

// Sky and ground across the layer, in layer coordinates; both lie inside it.
// With `under` set, the rectangle already holds that colour (the layer covers it whole),
// and only the other part is drawn.
void draw_sky_ground(plat::Image& s, const PitchLayer& L, std::optional<Color> under = std::nullopt) {
  const double hy = std::clamp(L.horizon_y, 0.0, double(L.h));
  if (hy > 0 && under != SKY)
    s.polygon(std::vector<PointF>{{0, 0}, {double(L.w), 0}, {double(L.w), hy}, {0, hy}}, SKY);
  if (hy < L.h && under != GROUND)
    s.polygon(std::vector<PointF>{{0, hy}, {double(L.w), hy}, {double(L.w), double(L.h)}, {0, double(L.h)}},
              GROUND);
}

bool horizon_drawn(const PitchLayer& L) { return L.horizon_y >= -2 && L.horizon_y <= L.h + 2; }

void draw_horizon_line(plat::Image& s, const PitchLayer& L) {
  if (horizon_drawn(L)) s.line({0, L.horizon_y}, {double(L.w), L.horizon_y}, WHITE, 3);
}

// Whether a mark (with its labels) keeps clear of the layer's top and bottom edges, where
// the layer would cut it off.
bool clear_of_edges(const PitchLayer& L, double y, const plat::Font& font) {
  const double reach = std::max(2.0, font.height() / 2.0 + 1);
  return y >= reach && y <= L.h - reach;
}

void draw_marks(plat::Image& s, const PitchLayer& L, const std::vector<PitchMark>& marks, const plat::Font& font) {
  for (const PitchMark& m : marks) {
    const double x1 = L.sx - m.half_len, x2 = L.sx + m.half_len;
    s.line({x1, m.y}, {x2, m.y}, WHITE, m.width);
    if (!m.labelled) continue;
    const plat::Image& txt = font.render(std::to_string(std::abs(trunc_int(m.deg))), WHITE);
    const double top = m.y - txt.height() / 2;
    s.blit(txt, x1 - 8 - txt.width(), top);
    s.blit(txt, x2 + 8, top);
  }
}

double roll_radians(double roll) {
  // Reduced first: a huge roll would overflow to an infinite angle on its way to radians.
  return plat::wrap_deg180(roll) * M_PI / 180.0;
}

}  // namespace

namespace {

// Where screen points fall in the layer turned by the roll about the rectangle's centre.
struct Turn {
  Turn(Rect rect, const PitchLayer& L, double roll)
      : ca(std::cos(roll_radians(roll))), sa(std::sin(roll_radians(roll))), cx(rect.centerx()),
        cy(rect.centery()), sx(L.sx), sy(L.sy) {}
  double lx(double x, double y) const { return ca * (x - cx) + sa * (y - cy) + sx; }
  double ly(double x, double y) const { return -sa * (x - cx) + ca * (y - cy) + sy; }
  double ca, sa, cx, cy, sx, sy;
};

bool covers(Rect rect, const PitchLayer& L, const Turn& t) {
  // A pixel of margin: the layer's edge is anti-aliased against what lies beneath.
  constexpr double margin = 2;
  for (const double x : {double(rect.x), double(rect.right())}) {
    for (const double y : {double(rect.y), double(rect.bottom())}) {
      const double lx = t.lx(x, y), ly = t.ly(x, y);
      if (lx < margin || lx > L.w - margin || ly < margin || ly > L.h - margin) return false;
    }
  }
  return true;
}

}  // namespace

bool attitude_covers_rect(Rect rect, double roll) {
  const PitchLayer L = pitch_layer(rect, 0);
  return covers(rect, L, Turn(rect, L, roll));
}

namespace {

// Turns the context so that layer coordinates draw onto the screen: the layer's centre on
// the rectangle's centre, turned by the roll.
void enter_layer(cairo_t* cr, Rect rect, const PitchLayer& L, double roll) {
  cairo_save(cr);
  cairo_translate(cr, rect.centerx(), rect.centery());
  cairo_rotate(cr, roll_radians(roll));
  cairo_translate(cr, -L.sx, -L.sy);
}

// The rows of a covered rectangle whose pixels can meet the border between sky and
// ground, widened for its anti-aliasing; each run of rows above or below holds one colour.
struct HorizonRows {
  int first = 0, last = 0;   // [first, last)
};

HorizonRows horizon_rows(Rect rect, const PitchLayer& L, const Turn& t) {
  const double hy = std::clamp(L.horizon_y, 0.0, double(L.h));
  // Along a row the layer row t.ly changes by sa a column, so the row can meet the border
  // within the rectangle's half width of the centre column.
  const double half_w = std::max(rect.centerx() - rect.x, rect.right() - rect.centerx());
  const double reach = std::fabs(t.sa) * half_w + 3;
  if (std::fabs(t.ca) < 1e-3) return {rect.y, rect.bottom()};
  double d0 = (hy - L.sy - reach) / t.ca, d1 = (hy - L.sy + reach) / t.ca;
  if (d0 > d1) std::swap(d0, d1);
  const int first = static_cast<int>(std::clamp(std::floor(t.cy + d0) - 1, double(rect.y), double(rect.bottom())));
  const int last = static_cast<int>(std::clamp(std::ceil(t.cy + d1) + 1, double(first), double(rect.bottom())));
  return {first, last};
}

// Sky or ground at a screen row's centre column, for rows the border does not cross.
Color colour_of_row(const PitchLayer& L, const Turn& t, double y) {
  return t.ly(t.cx, y) < std::clamp(L.horizon_y, 0.0, double(L.h)) ? SKY : GROUND;
}

}  // namespace

void draw_attitude_rect(plat::Image& screen, Rect rect, double pitch, double roll, const plat::Font& font) {
  const PitchLayer L = pitch_layer(rect, pitch);
  cairo_t* cr = screen.cr();
  // Drawing the layer's contents straight through a rotation about the rectangle's centre
  // gives the picture of a rotated layer without building and resampling one.
  screen.push_clip(rect);
  const Turn turn(rect, L, roll);
  if (covers(rect, L, turn)) {   // the layer's size and centre do not depend on the pitch
    // Where the layer covers the whole rectangle, the rows clear of the horizon go in as
    // plain fills. In the rows it crosses the larger part is filled plainly and only the
    // smaller part drawn as a turned polygon over it: each pixel is written about once.
    const HorizonRows band = horizon_rows(rect, L, turn);
    if (band.first > rect.y)
      screen.fill_rect({rect.x, rect.y, rect.w, band.first - rect.y}, colour_of_row(L, turn, rect.y + 0.5));
    if (band.last < rect.bottom())
      screen.fill_rect({rect.x, band.last, rect.w, rect.bottom() - band.last},
                       colour_of_row(L, turn, rect.bottom() - 0.5));
    if (band.first < band.last) {
      const Rect rows{rect.x, band.first, rect.w, band.last - band.first};
      const Color under = L.horizon_y >= L.h / 2.0 ? SKY : GROUND;
      screen.fill_rect(rows, under);
      screen.push_clip(rows);
      enter_layer(cr, rect, L, roll);
      draw_sky_ground(screen, L, under);
      cairo_restore(cr);
      screen.pop_clip();
    }
    enter_layer(cr, rect, L, roll);
  } else {
    enter_layer(cr, rect, L, roll);
    draw_sky_ground(screen, L);
  }
  // Clipping to the turned layer is costly (every operation inside goes through a mask),
  // so only what may reach past its edges is drawn under that clip.
  std::vector<PitchMark> inner, edge;
  for (const PitchMark& m : pitch_marks(L)) (clear_of_edges(L, m.y, font) ? inner : edge).push_back(m);
  const bool horizon_inner = clear_of_edges(L, L.horizon_y, font);
  if (horizon_inner) draw_horizon_line(screen, L);
  draw_marks(screen, L, inner, font);
  if (!edge.empty() || !horizon_inner) {
    screen.push_clip({0, 0, L.w, L.h});
    if (!horizon_inner) draw_horizon_line(screen, L);
    draw_marks(screen, L, edge, font);
    screen.pop_clip();
  }
  cairo_restore(cr);
  screen.pop_clip();
}

void draw_attitude_failed(plat::Image& screen, Rect rect, const plat::Font& font) {
  screen.fill_rect(rect, ATT_FAIL_BG);
  const int w = std::max(3, rect.w / 120);
  const double l = rect.x + rect.w * 0.1, r = rect.right() - rect.w * 0.1;
  const double t = rect.y + rect.h * 0.1, b = rect.bottom() - rect.h * 0.1;
  screen.line({l, t}, {r, b}, FAIL_RED, w);
  screen.line({r, t}, {l, b}, FAIL_RED, w);
  draw_flag(screen, font, "ATT", FAIL_RED, rect.centerx(), rect.centery());
}

void draw_no_data_flag(plat::Image& screen, Rect rect, const plat::Font& font) {
  draw_flag(screen, font, "NO DATA", AMBER, rect.centerx(), rect.y + trunc_int(rect.h * 0.3));
}

}  // namespace pelion
