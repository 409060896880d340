#include "portrait/hsi/rose.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "portrait/model/state.hpp"

namespace pelion {

namespace {

constexpr double ROSE_RAD = std::numbers::pi / 180.0;
constexpr int MAJOR_TICK_W = 4, MINOR_TICK_W = 3;   // the 30-degree ticks, the others
constexpr double DASH_PX = 30, DASH_PERIOD_PX = 50;
constexpr double BOX_FRAC_H = 0.14 * 0.65 * 1.25;   // course and selected-heading boxes

PointF lerp(PointF a, PointF b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
PointF whole(PointF p) { return {double(trunc_int(p.x)), double(trunc_int(p.y))}; }

int box_top(Rect hsi) { return hsi.y + trunc_int(hsi.h * 0.01); }

void draw_value_box(plat::Image& screen, Rect box, const char* label, double value, Color value_colour,
                    const plat::Font& font_small, const plat::Font& font_large) {
  screen.fill_rect(box, BLACK);
  blit_centred_x(screen, font_small, label, WHITE, box.centerx(), box.y + trunc_int(box.h * 0.05));
  // A value that is not finite is unusable: amber dashes.
  const bool fine = std::isfinite(value);
  const plat::Image& v = font_large.render(fine ? degrees_text(value) : "---\u00B0", fine ? value_colour : AMBER);
  screen.blit(v, box.centerx() - v.width() / 2, box.centery() - v.height() / 2 + trunc_int(box.h * 0.22));
}

}  // namespace

int whole_degrees(double deg) {
  if (!std::isfinite(deg)) return 0;
  double d = std::fmod(std::nearbyint(deg), 360.0);   // nearbyint: ties to even
  if (d < 0) d += 360.0;
  return static_cast<int>(d) % 360;
}

std::string degrees_text(double deg) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d\u00B0", whole_degrees(deg));
  return buf;
}

PointF dial_point(PointF c, double angle_deg, double r) {
  return {c.x + std::sin(angle_deg * ROSE_RAD) * r, c.y - std::cos(angle_deg * ROSE_RAD) * r};
}

PointF rect_centre(Rect r) { return {double(r.centerx()), double(r.centery())}; }

std::vector<RoseTick> rose_ticks(PointF c, double heading_deg, double R) {
  std::vector<RoseTick> ticks;
  ticks.reserve(72);
  for (int d = 0; d < 360; d += 5) {
    const double len = d % 30 == 0 ? 0.14 * R : d % 10 == 0 ? 0.1 * R : 0.05 * R;
    const double a = d - heading_deg;
    ticks.push_back({d, a, dial_point(c, a, R - len), dial_point(c, a, R), d % 30 == 0 ? MAJOR_TICK_W : MINOR_TICK_W});
  }
  return ticks;
}

std::vector<RoseLabel> rose_labels(PointF c, double heading_deg, double R) {
  std::vector<RoseLabel> labels;
  for (int d = 0; d < 360; d += 30) {
    std::string text = d == 0 ? "N" : d == 90 ? "E" : d == 180 ? "S" : d == 270 ? "W" : std::to_string(d / 10);
    const double a = d - heading_deg;
    labels.push_back({std::move(text), a, dial_point(c, a, R - 0.14 * R - 16)});
  }
  return labels;
}

std::vector<std::array<PointF, 3>> marker_triangles(PointF c, double R) {
  std::vector<std::array<PointF, 3>> tris;
  const double t = 0.06 * R;
  for (int a = 0; a < 360; a += 45) {
    const double s = std::sin(a * ROSE_RAD), co = std::cos(a * ROSE_RAD);
    const PointF base = dial_point(c, a, R);
    const PointF q{-co, -s};
    tris.push_back({PointF{base.x + q.x * t / 2, base.y + q.y * t / 2},
                    PointF{base.x - q.x * t / 2, base.y - q.y * t / 2}, dial_point(c, a, R - t)});
  }
  return tris;
}

HdgBug hdg_bug_geometry(PointF c, double R, double heading_deg, double ap_heading_deg,
                        std::optional<double> size_radius) {
  HdgBug g;
  double a = std::fmod(ap_heading_deg - heading_deg, 360.0);
  if (a < 0) a += 360.0;
  const double s = std::sin(a * ROSE_RAD), co = std::cos(a * ROSE_RAD);
  const double sr = size_radius.value_or(R);
  const double bw = sr * 0.14, bh = sr * 0.07;
  g.centre = dial_point(c, a, R - bh / 2);
  const PointF n{-s, co}, q{-co, -s};
  for (size_t i = 0; i < BUG_POLY_N.size(); ++i) {
    const double u = (BUG_POLY_N[i].x - 0.5) * bw, v = (BUG_POLY_N[i].y - 0.5) * bh;
    g.poly[i] = {g.centre.x + q.x * u + n.x * v, g.centre.y + q.y * u + n.y * v};
  }
  const double dist = std::hypot(g.centre.x - c.x, g.centre.y - c.y);
  const int count = dist > 0 ? static_cast<int>(dist / DASH_PERIOD_PX) : 0;
  for (int i = 0; i < count; ++i) {
    const double f0 = i * DASH_PERIOD_PX / dist, f1 = std::min(1.0, (i * DASH_PERIOD_PX + DASH_PX) / dist);
    g.dashes.emplace_back(whole(lerp(c, g.centre, f0)), whole(lerp(c, g.centre, f1)));
  }
  return g;
}

HeadingBox heading_box_geometry(Rect hsi) {
  const int bw = trunc_int(hsi.w * 0.22 * 0.65), bh = trunc_int(hsi.h * 0.14 * 0.55);
  const int cx = hsi.centerx(), top = box_top(hsi);
  const int tw = trunc_int(bw * 0.24), th = trunc_int(bh * 0.45);
  const double l = cx - bw / 2, r = cx + bw / 2, t = top, b = top + bh;
  HeadingBox h;
  h.poly = {PointF{l, t}, {r, t}, {r, b}, {double(cx + tw / 2), b}, {double(cx), b + th}, {double(cx - tw / 2), b},
            {l, b}};
  h.box = {cx - bw / 2, top, bw, bh};
  return h;
}

Rect crs_box_rect(Rect hsi) {
  return {trunc_int(hsi.w * 0.21), box_top(hsi), trunc_int(hsi.w * 0.1 * 1.25), trunc_int(hsi.h * BOX_FRAC_H)};
}

Rect ap_hdg_box_rect(Rect hsi) {
  return {trunc_int(hsi.centerx() + hsi.w * 0.17), box_top(hsi), trunc_int(hsi.w * 0.1 * 1.25),
          trunc_int(hsi.h * BOX_FRAC_H)};
}

void draw_hsi_rose(plat::Image& screen, Rect rect, double heading_deg, const plat::Font& font, double radius) {
  const PointF c = rect_centre(rect);
  // Ticks of each width in one stroke.
  std::vector<std::pair<PointF, PointF>> major, minor;
  for (const RoseTick& t : rose_ticks(c, heading_deg, radius))
    (t.width == MAJOR_TICK_W ? major : minor).emplace_back(t.inner, t.outer);
  screen.segments(major, WHITE, MAJOR_TICK_W);
  screen.segments(minor, WHITE, MINOR_TICK_W);
  for (const RoseLabel& l : rose_labels(c, heading_deg, radius))
    screen.blit_rotated(font.render(l.text, WHITE), l.at.x, l.at.y, l.angle);
}

void draw_hsi_fixed_45_markers(plat::Image& screen, Rect rect, double radius) {
  for (const auto& tri : marker_triangles(rect_centre(rect), radius)) screen.polygon(tri, MARKER_GREY);
}

void draw_hdg_bug(plat::Image& screen, Rect hsi_rect, double radius, double heading_deg, double ap_heading_deg,
                  std::optional<double> size_radius) {
  const HdgBug g = hdg_bug_geometry(rect_centre(hsi_rect), radius, heading_deg, ap_heading_deg, size_radius);
  for (const auto& [a, b] : g.dashes) screen.line(a, b, CYAN, 3);
  screen.polygon(g.poly, CYAN);
}

void draw_heading_box(plat::Image& screen, Rect hsi_rect, double heading_deg, const plat::Font& font) {
  const HeadingBox h = heading_box_geometry(hsi_rect);
  screen.polygon(h.poly, BLACK);
  screen.polygon_outline(h.poly, HDG_BOX_OUTLINE, 2);
  const bool fine = std::isfinite(heading_deg);
  const plat::Image& t = font.render(fine ? degrees_text(heading_deg) : "---\u00B0", fine ? WHITE : AMBER);
  screen.blit(t, h.box.centerx() - t.width() / 2, h.box.y + h.box.h / 2 - t.height() / 2);
}

void draw_heading_flag(plat::Image& screen, Rect rect, double radius, const plat::Font& font) {
  draw_flag(screen, font, "HDG", FAIL_RED, rect.centerx(), rect.centery() - trunc_int(radius * 0.5));
}

void draw_crs_box(plat::Image& screen, Rect hsi_rect, double course_deg, const plat::Font& font_small,
                  const plat::Font& font_large) {
  draw_value_box(screen, crs_box_rect(hsi_rect), "CRS", course_deg, GREEN, font_small, font_large);
}

void draw_ap_hdg_box(plat::Image& screen, Rect hsi_rect, double hdg_sel_deg, const plat::Font& font_small,
                     const plat::Font& font_large) {
  draw_value_box(screen, ap_hdg_box_rect(hsi_rect), "HDG", hdg_sel_deg, CYAN, font_small, font_large);
}

}  // namespace pelion
