// Pure geometry and texts of the HSI page.
#include "standby/hsi/hsi_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "standby/layout/layout.hpp"

namespace ostra::hsi {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// Whole number that fits an int, so an odd datagram value cannot overflow a format.
int to_int_clamped(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, lo, hi));
}

}  // namespace

plat::PointF Rose::E(Vec p) const { return {cx + SF(p.x) * kx, cy + SF(p.y) * ky}; }

Vec Rose::u(double deg) const {
  const double a = (deg - h) * DEG;
  return {std::sin(a), -std::cos(a)};
}

Vec Rose::v(double deg) const {
  const double a = (deg - h) * DEG;
  return {std::cos(a), std::sin(a)};
}

plat::PointF Rose::polar(double deg, double rad) const { return E(u(deg) * rad); }

Rose make_rose(double h) {
  Rose r;
  r.cx = SF(DESIGN_W / 2.0);
  r.cy = SF(HSI_CY);
  r.h = wrap360(h);
  return r;
}

double wrap360(double a) {
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

double displayed_direction(std::string_view hdg_mode, double hdg, double trk) {
  return wrap360(hdg_mode == "HDG" ? hdg : trk);
}

bool source_off(std::string_view src) { return src.empty() || src == "None"; }

plat::Color nav_colour(std::string_view nav_src) { return nav_src.starts_with("GPS") ? MAGENTA : GREEN; }

std::string strip_digits(std::string_view src) {
  size_t end = src.size();
  while (end > 0 && src[end - 1] >= '0' && src[end - 1] <= '9') --end;
  return std::string(src.substr(0, end));
}

std::string rose_label(int d) {
  switch (d) {
    case 0: return "N";
    case 90: return "E";
    case 180: return "S";
    case 270: return "W";
    default: return std::to_string(d / 10);
  }
}

std::string deg_text(double deg, bool zero_as_360) {
  int v = to_int_clamped(round_even(deg));
  // An angle from outside may lie beyond a turn (367, -20): shown as the bearing it is.
  if (v < 0 || v > 360) v = ((v % 360) + 360) % 360;
  if (zero_as_360 && v == 0) v = 360;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d\u00B0", v);
  return buf;
}

std::string gs_text(double gs) { return std::to_string(to_int_clamped(round_even(gs))); }

std::string dist_text(std::optional<double> dist) {
  if (!dist) return "---";
  char buf[400];  // room for any double in %.1f
  std::snprintf(buf, sizeof buf, "%.1f", *dist);
  return buf;
}

double deviation_offset(double cdi) { return std::clamp(cdi, -CDI_LIMIT, CDI_LIMIT) * DOT_SPACING; }

double screen_angle(const Rose& r, plat::PointF p) { return std::atan2(p.y - r.cy, p.x - r.cx) / DEG; }

Tri track_pointer(const Rose& r, double trk) {
  const Vec u = r.u(trk), v = r.v(trk);
  return {r.E(u * 90), r.E(u * 79 - v * 6), r.E(u * 79 + v * 6)};
}

Tri bearing_head(const Rose& r, double b) {
  const Vec u = r.u(b), v = r.v(b);
  return {r.polar(b, 88), r.E(u * 76 - v * 5), r.E(u * 76 + v * 5)};
}

Tri needle_head(const Rose& r, double course) {
  const Vec u = r.u(course), v = r.v(course);
  return {r.E(u * 66), r.E(u * 54 - v * 6), r.E(u * 54 + v * 6)};
}

plat::Rect heading_box_rect(const Rose& r) {
  const int w = S(HSI_HDG_BOX_W), h = S(HSI_HDG_BOX_H);
  return {static_cast<int>(r.cx - w / 2), S(2), w, h};
}

std::array<plat::PointF, 7> heading_box_poly(const Rose& r) {
  const plat::Rect b = heading_box_rect(r);
  const double tw = S(HSI_HDG_TRI_W / 2), th = S(HSI_HDG_TRI_H);
  const double l = b.x, t = b.y, rt = b.right(), bt = b.bottom();
  return {{{l, t}, {rt, t}, {rt, bt}, {r.cx + tw, bt}, {r.cx, bt + th}, {r.cx - tw, bt}, {l, bt}}};
}

plat::Rect corner_box(Corner c, int canvas_w, int canvas_h) {
  const int w = S(HSI_BOX_W), h = S(HSI_BOX_H), m = S(HSI_BOX_M);
  const bool right = c == Corner::TopRight || c == Corner::BottomRight;
  const bool bottom = c == Corner::BottomLeft || c == Corner::BottomRight;
  return {right ? canvas_w - m - w : m, bottom ? canvas_h - m - h : m, w, h};
}

plat::PointF box_value_pos(plat::Rect box) {
  return {double(box.centerx()), double(box.bottom() - S(2) + S(HSI_VAL_NUDGE))};
}

plat::PointF box_caption_pos(plat::Rect box) { return {double(box.centerx()), double(box.y + S(2))}; }

}  // namespace ostra::hsi
