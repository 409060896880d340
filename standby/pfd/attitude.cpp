// The attitude indicator's sky, ground, horizon line, pitch ladder and roll scale.
#include "standby/pfd/attitude.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>

#include "standby/model/ostra.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
}

plat::PointF _rot(double x, double y, double roll_deg) {
  const double r = roll_deg * kDeg, c = std::cos(r), s = std::sin(r);
  return {SF(ADI_CX + x * c + y * s), SF(ADI_CY - x * s + y * c)};
}

std::vector<plat::PointF> _shape(std::span<const plat::PointF> poly, double w, double aspect, double dy,
                                 double rot) {
  const double h = w * aspect, r = rot * kDeg, c = std::cos(r), s = std::sin(r);
  std::vector<plat::PointF> out;
  out.reserve(poly.size());
  for (const auto& v : poly) {
    const double x = SF((v.x - 0.5) * w), y = SF((v.y - 1.0) * h + dy);
    out.push_back({SF(ADI_CX) + x * c - y * s, SF(ADI_CY) + x * s + y * c});
  }
  return out;
}

double horizon_y(double pitch) { return PIX_PER_DEG * clampf(pitch, -PITCH_LIMIT, PITCH_LIMIT); }

std::vector<Band> horizon_bands(double hz) {
  std::vector<Band> bands;
  bands.reserve(2 + 2 * BLOOM_BANDS);
  bands.push_back({hz - HORIZON_BIG, hz - HORIZON_BLOOM, SKY_DK});
  bands.push_back({hz + HORIZON_BLOOM, hz + HORIZON_BIG, GROUND_DK});
  const double step = HORIZON_BLOOM / BLOOM_BANDS;
  for (int i = 0; i < BLOOM_BANDS; ++i) {
    const double t = (i + 0.5) / BLOOM_BANDS;
    const double y0 = i * step, y1 = (i + 1) * step + 0.6;  // the overlap hides seams
    bands.push_back({hz - y1, hz - y0, mix(SKY, SKY_DK, t)});
    bands.push_back({hz + y0, hz + y1, mix(GROUND, GROUND_DK, t)});
  }
  return bands;
}

namespace {

// Cuts [lo_i, hi_i] to the i where lo <= a0 + i / inv_slope <= hi (inv_slope 0: a flat
// line, all or nothing).
void narrow(double lo, double hi, double a0, double inv_slope, double& lo_i, double& hi_i) {
  if (inv_slope == 0) {
    if (!(a0 >= lo && a0 <= hi)) hi_i = lo_i - 1;
    return;
  }
  double a = (lo - a0) * inv_slope, b = (hi - a0) * inv_slope;
  if (a > b) std::swap(a, b);
  lo_i = std::max(lo_i, a);
  hi_i = std::min(hi_i, b);
}

// One colour along a row: a few pixels by hand, then doubling copies, which run at the
// speed of memcpy instead of one store per pixel.
void fill_row(uint32_t* p, int n, uint32_t pix) {
  const int head = std::min(n, 16);
  for (int i = 0; i < head; ++i) p[i] = pix;
  for (int done = head; done < n;) {
    const int k = std::min(done, n - done);
    std::memcpy(p + done, p, static_cast<size_t>(k) * sizeof(uint32_t));
    done += k;
  }
}

// Pixel centres, moved against the canvas's 1/256 pixel shape shift, in horizon space.
constexpr double kNudge = 1.0 / 256;

}  // namespace

namespace {

// The bands resolved into runs along horizon-space y, each from its y0 up to the next
// run's: where bands overlap, the later one shows, as it would have painted over the
// earlier. The last run is an end mark with nothing painted.
struct Run {
  double y0;
  uint32_t pix;
  bool painted;
};

std::vector<Run> resolve_runs(const std::vector<Band>& bands) {
  std::vector<double> edges;
  edges.reserve(bands.size() * 2);
  for (const Band& b : bands) {
    if (!std::isfinite(b.y0) || !std::isfinite(b.y1) || !(b.y0 < b.y1)) continue;
    edges.push_back(b.y0);
    edges.push_back(b.y1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Run> runs;
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const double mid = (edges[k] + edges[k + 1]) / 2;
    Run r{edges[k], 0, false};
    for (auto b = bands.rbegin(); b != bands.rend(); ++b) {
      if (b->y0 <= mid && mid <= b->y1) {
        r = {edges[k], plat::pack_premultiplied(b->colour), true};
        break;
      }
    }
    if (!runs.empty() && runs.back().painted == r.painted && runs.back().pix == r.pix) continue;
    runs.push_back(r);
  }
  if (!edges.empty()) runs.push_back({edges.back(), 0, false});
  return runs;
}

// ceil for values already held to the int range, without the library call.
int ceil_small(double x) {
  const int i = static_cast<int>(x);
  return i + (static_cast<double>(i) < x);
}

}  // namespace

void fill_bands(plat::Image& canvas, const std::vector<Band>& bands, double roll_deg) {
  uint8_t* data = canvas.mutable_data();
  if (!data) return;
  const int stride = canvas.stride(), w = canvas.width(), h = canvas.height();
  const std::vector<Run> runs = resolve_runs(bands);
  if (runs.size() < 2 || w <= 0) return;
  const double c = std::cos(roll_deg * kDeg), s = std::sin(roll_deg * kDeg);
  const double inv_c = c == 0 ? 0 : SCALE / c, dx0 = (0.5 - kNudge) / SCALE - ADI_CX;
  // Along a row horizon-space y changes by dv a column. Walking each row from whichever
  // end has the lower y, every run fills the positions up to where y reaches the next
  // run: one store per pixel, and per run crossed a subtraction and a rounding, as the
  // runs' starts are divided by dv once.
  const double dv = std::fabs(s) / SCALE;
  const bool mirrored = s < 0, level = dv < 1e-9;
  std::vector<double> starts(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) starts[k] = level ? 0 : runs[k].y0 / dv;
  for (int row = 0; row < h; ++row) {
    const double dy = (row + 0.5 - kNudge) / SCALE - ADI_CY;
    const double v0 = dx0 * s + dy * c, u0 = dx0 * c - dy * s;
    double lo = 0, hi = w - 1;
    narrow(-HORIZON_BIG, HORIZON_BIG, u0, inv_c, lo, hi);   // the bands' ends along the horizon
    if (!(lo <= hi)) continue;
    const int c0 = static_cast<int>(std::ceil(std::clamp(lo, 0.0, double(w))));
    const int c1 = static_cast<int>(std::floor(std::clamp(hi, -1.0, double(w - 1))));
    if (c0 > c1) continue;
    // In walking order position j has y = first + (j - j0) * dv, for j in [j0, j1].
    const int j0 = mirrored ? w - 1 - c1 : c0, j1 = mirrored ? w - 1 - c0 : c1;
    const double first = mirrored ? v0 + c1 * (s / SCALE) : v0 + c0 * (s / SCALE);
    // The run holding the first position (or the first run, when it lies below them all).
    auto it = std::upper_bound(runs.begin(), runs.end(), first, [](double y, const Run& r) { return y < r.y0; });
    if (it != runs.begin()) --it;
    uint32_t* line = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
    // The position where y reaches run k's start, held to [j0, j1 + 1].
    const double shift = j0 - (level ? 0 : first / dv);
    auto reach = [&](size_t k) {
      if (level) return runs[k].y0 <= first ? j0 : j1 + 1;
      return ceil_small(std::clamp(starts[k] + shift, double(j0), double(j1) + 1));
    };
    for (size_t k = static_cast<size_t>(it - runs.begin()); k + 1 < runs.size(); ++k) {
      const int from = reach(k), to = reach(k + 1) - 1;
      if (from > j1) break;
      if (!runs[k].painted || to < from) continue;
      fill_row(line + (mirrored ? w - 1 - to : from), to - from + 1, runs[k].pix);
    }
  }
  canvas.mark_dirty();
}

int rung_alpha(double d) {
  if (!(d < PITCH_FADE_OUT)) return 0;
  if (d <= PITCH_FADE_FULL) return 255;
  return static_cast<int>(255 * (PITCH_FADE_OUT - d) / (PITCH_FADE_OUT - PITCH_FADE_FULL));
}

std::vector<Rung> ladder_rungs(double pitch) {
  std::vector<Rung> rungs;
  const double first = std::floor((pitch - PITCH_FADE_OUT) / 2.5);
  // The window spans 39 degrees, so at most 17 candidates; the count also bounds the loop
  // for pitches so large that adding 2.5 no longer changes them.
  for (int i = 0; i < 18; ++i) {
    const double a = (first + i) * 2.5;
    if (a > pitch + PITCH_FADE_OUT) break;
    const double abs_a = std::fabs(a);
    if (abs_a <= 0.01 || abs_a > PITCH_LIMIT + 0.01) continue;
    const double d = std::fabs(a - pitch);
    if (!(d < PITCH_FADE_OUT)) continue;
    const bool ten = std::fmod(abs_a, 10.0) < 0.01;
    const double half = ten ? PITCH_TICK_10 : std::fmod(abs_a, 5.0) < 0.01 ? PITCH_TICK_5 : PITCH_TICK_2_5;
    rungs.push_back({a, (pitch - a) * PIX_PER_DEG, half, rung_alpha(d), ten});
  }
  return rungs;
}

plat::PointF roll_point(plat::PointF centre, double radius_px, double angle_deg) {
  const double a = angle_deg * kDeg;
  return {centre.x + radius_px * std::cos(a), centre.y - radius_px * std::sin(a)};
}

std::array<plat::PointF, 3> sky_pointer(plat::PointF centre, double radius_px, double roll_deg) {
  const double r = roll_deg * kDeg;
  const plat::PointF u{-std::sin(r), -std::cos(r)}, v{std::cos(r), -std::sin(r)};
  const plat::PointF apex = roll_point(centre, radius_px + SF(2), 90 + roll_deg);
  const double b = SF(11), w = SF(7);
  return {{apex,
           {apex.x + b * u.x - w * v.x, apex.y + b * u.y - w * v.y},
           {apex.x + b * u.x + w * v.x, apex.y + b * u.y + w * v.y}}};
}

double fd_cross_dx(double fd_roll, double roll) { return clampf((fd_roll - roll) * 1.6, -40, 40); }

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

void Ostra::_draw_horizon(plat::Image& canvas) {
  const double hz = horizon_y(pitch);
  fill_bands(canvas, horizon_bands(hz), roll);
  canvas.line(_rot(-HORIZON_BIG, hz, roll), _rot(HORIZON_BIG, hz, roll), WHITE, std::max(1, S(HORIZON_LINE_W)));
}

// Rungs and labels never overlap one another, so drawing each at its own opacity straight
// onto the canvas gives the picture of a separate translucent layer blended on top,
// without clearing and blending a canvas-sized image every frame.
void Ostra::_draw_pitch_ladder(plat::Image& canvas) {
  const int lw = thin();
  for (const Rung& r : ladder_rungs(pitch)) {
    canvas.line(_rot(-r.half, r.dy, roll), _rot(r.half, r.dy, roll), WHITE.with_alpha(r.alpha), lw);
    if (!r.labelled) continue;
    const plat::Image& text = f_small.render(std::to_string(static_cast<int>(std::fabs(r.deg))), WHITE);
    for (double side : {-1.0, 1.0}) {
      const plat::PointF c = _rot(side * (r.half + PITCH_LABEL_GAP), r.dy, roll);
      const plat::Rect at =
          plat::anchored_rect(text.width(), text.height(), px(c.x), px(c.y), plat::Anchor::Center);
      canvas.blit(text, at.x, at.y, plat::Blend::Over, r.alpha / 255.0);
    }
  }
}

void Ostra::_draw_roll_scale(plat::Image& canvas) {
  // Without a usable attitude (failed or aligning) the scale stands level and has no
  // pointer: a bank drawn there would be read as true.
  const bool shown = attitude_ok() && !booting;
  const double roll = shown ? this->roll : 0.0;
  const plat::PointF c{SF(ADI_CX), SF(ADI_CY + ROLL_DROP)};
  const double r = SF(ROLL_R);
  canvas.push_clip({S(ATT_L), S(19), S(ATT_R - ATT_L), canvas.height() - S(19)});
  canvas.arc({c.x - r, c.y - r}, 2 * r, 2 * r, (30 + roll) * std::numbers::pi / 180,
             (150 + roll) * std::numbers::pi / 180, WHITE, std::max(2, S(2)));
  std::array<std::pair<plat::PointF, plat::PointF>, ROLL_TICKS.size()> ticks;
  for (size_t i = 0; i < ROLL_TICKS.size(); ++i) {
    const double a = 90 - ROLL_TICKS[i].mark + roll;
    ticks[i] = {roll_point(c, r, a), roll_point(c, r + SF(ROLL_TICKS[i].len), a)};
  }
  canvas.segments(ticks, WHITE, thin());
  const std::array<plat::PointF, 3> index{
      {{c.x, c.y - r + SF(3)}, {c.x - SF(7), c.y - r + SF(14)}, {c.x + SF(7), c.y - r + SF(14)}}};
  canvas.polygon(index, WHITE);
  if (shown) canvas.polygon(sky_pointer(c, r, roll), WHITE);
  canvas.pop_clip();
}

}  // namespace ostra
