#include "portrait/hsi/needles.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/text_fit.hpp"
#include "portrait/model/state.hpp"
#include "portrait/hsi/rose.hpp"

namespace pelion {

const std::array<PointF, 33> AIRCRAFT_POLY = {{
    {207.39143, 121.67565}, {207.50845, 120.87344}, {208.92507, 120.85334}, {209.18559, 120.62488},
    {209.18159, 120.0399},  {208.88607, 119.7095},  {207.66534, 119.6538},  {207.81846, 117.37155},
    {212.5147, 117.11526},  {212.78148, 116.92095}, {212.85308, 115.8646},  {212.67104, 115.57355},
    {207.93225, 115.51945}, {207.89405, 114.25694}, {207.69321, 113.09202}, {207.42165, 112.6489},
    {207.16467, 112.5684},  {206.91919, 112.6489},  {206.64763, 113.09202}, {206.44679, 114.25694},
    {206.40859, 115.51945}, {201.6698, 115.57355},  {201.48776, 115.8646},  {201.55936, 116.92095},
    {201.82614, 117.11526}, {206.52238, 117.37155}, {206.6755, 119.6538},   {205.45477, 119.7095},
    {205.15925, 120.0399},  {205.15525, 120.62488}, {205.41577, 120.85334}, {206.83239, 120.87344},
    {206.94941, 121.67565},
}};

namespace {

constexpr double NEEDLE_RAD = std::numbers::pi / 180.0;
// Needle lengths as fractions of the needle radius.
constexpr double FORWARD_END = 0.75, TAIL_END = 0.81, BAR_HALF = 0.29, FULL_SCALE = 0.375;
constexpr double GAP = 0.29 + 0.12, TIP = 0.8, HEAD_HALF = 0.035;
constexpr int LINE_W = 4, DOT_R = 3;

// The farthest any needle part reaches from the centre, as a fraction of the needle
// radius (the tail's end; the deviation bar's ends lie at hypot(0.29, 0.375) < 0.48).
constexpr double REACH = 0.81;

// Everything outside the needle disc is cut away: a circular clip does what the
// per-channel minimum with a white disc does to a separate layer, without the layer.
// Above a few dozen pixels of radius the needles, strokes and all, lie inside the disc,
// and the clip is left out: under a round clip every operation goes through a mask.
class DiscClip {
 public:
  DiscClip(plat::Image& screen, PointF c, double R)
      : screen_(screen), on_(REACH * R + LINE_W + 2 > trunc_int(R)) {
    if (on_) screen_.push_clip_circle(c, trunc_int(R));
  }
  ~DiscClip() {
    if (on_) screen_.pop_clip();
  }
  DiscClip(const DiscClip&) = delete;
  DiscClip& operator=(const DiscClip&) = delete;

 private:
  plat::Image& screen_;
  bool on_;
};

void draw_segment(plat::Image& screen, Segment s, Color c) { screen.line(s.a, s.b, c, LINE_W); }

}  // namespace

double needle_angle(double heading_deg, double direction_deg) {
  double a = std::fmod(direction_deg - heading_deg, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

NeedleFrame needle_frame(PointF c, double angle_deg, double R) {
  const double s = std::sin(angle_deg * NEEDLE_RAD), co = std::cos(angle_deg * NEEDLE_RAD);
  return {c, {s, -co}, {co, s}, R};
}

CourseNeedle course_needle_geometry(PointF c, double heading_deg, double course_deg, double cdi_norm, double R,
                                    long long to_from_state, bool cdi_valid) {
  const NeedleFrame n = needle_frame(c, needle_angle(heading_deg, course_deg), R);
  CourseNeedle g;
  g.forward = {n.at(GAP), n.at(FORWARD_END)};
  g.tail = {n.at(-GAP), n.at(-TAIL_END)};
  const double ks[4] = {-1, -0.5, 0.5, 1};
  for (int i = 0; i < 4; ++i) {
    const PointF p = n.at(0, ks[i] * FULL_SCALE);
    g.dots[i] = {double(trunc_int(p.x)), double(trunc_int(p.y))};
  }
  if (cdi_valid) {
    const double v = std::isfinite(cdi_norm) ? std::clamp(cdi_norm, -1.0, 1.0) : 0.0;
    g.bar = Segment{n.at(-BAR_HALF, v * FULL_SCALE), n.at(BAR_HALF, v * FULL_SCALE)};
  }
  if (to_from_state == 1 || to_from_state == 2) {
    const double dir = to_from_state == 1 ? 1 : -1;
    g.to_from = std::array<PointF, 3>{n.at(dir * 0.32, 0.055), n.at(dir * 0.32, -0.055), n.at(dir * 0.40)};
  }
  g.head = {n.at(TIP), n.at(FORWARD_END, HEAD_HALF), n.at(FORWARD_END, -HEAD_HALF)};
  return g;
}

SolidNeedle solid_needle_geometry(PointF c, double heading_deg, double direction_deg, double R) {
  const NeedleFrame n = needle_frame(c, needle_angle(heading_deg, direction_deg), R);
  return {{n.at(GAP), n.at(FORWARD_END)},
          {n.at(-GAP), n.at(-TAIL_END)},
          {n.at(TIP), n.at(0.65, HEAD_HALF), n.at(0.65, -HEAD_HALF)}};
}

OutlinedNeedle outlined_needle_geometry(PointF c, double heading_deg, double direction_deg, double R) {
  const NeedleFrame n = needle_frame(c, needle_angle(heading_deg, direction_deg), R);
  const double h = 0.018, w = HEAD_HALF;
  OutlinedNeedle g;
  g.forward = {n.at(GAP, h),         n.at(FORWARD_END, h),  n.at(FORWARD_END, w), n.at(TIP),
               n.at(FORWARD_END, -w), n.at(FORWARD_END, -h), n.at(GAP, -h)};
  g.tail = {n.at(-GAP, h), n.at(-TAIL_END, h), n.at(-TAIL_END, -h), n.at(-GAP, -h)};
  return g;
}

std::array<PointF, 33> aircraft_symbol(PointF c, double A) {
  double x0 = AIRCRAFT_POLY[0].x, x1 = x0, y0 = AIRCRAFT_POLY[0].y, y1 = y0;
  for (PointF p : AIRCRAFT_POLY) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double scale = A * 0.35 / std::max(x1 - x0, y1 - y0);
  const double bx = (x0 + x1) / 2, by = (y0 + y1) / 2;
  std::array<PointF, 33> out;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = {c.x + (AIRCRAFT_POLY[i].x - bx) * scale, c.y + (AIRCRAFT_POLY[i].y - by) * scale};
  return out;
}

std::optional<std::string> source_name(long long source) {
  switch (source) {
    case 1: return "VOR1";
    case 2: return "VOR2";
    case 3: return "GPS1";
    default: return std::nullopt;
  }
}

NavSourceBox nav_source_box_geometry(Rect hsi, long long mode) {
  NavSourceBox g;
  g.box = {trunc_int(hsi.w * 0.03), hsi.y + trunc_int(hsi.h * 0.01), trunc_int(hsi.w * 0.1 * 1.25),
           trunc_int(hsi.h * 0.14 * 0.65 * 0.85)};
  if (mode == 3) {
    const int side = trunc_int(g.box.h * 0.6);
    // Centred in the gap before the course box when the usual spacing would reach into it.
    const int crs_left = crs_box_rect(hsi).x;
    const int left = std::min(g.box.right() + trunc_int(hsi.w * 0.03), g.box.right() + (crs_left - g.box.right() - side) / 2);
    g.badge = Rect{left, g.box.centery() - side / 2, side, side};
  }
  return g;
}

std::string station_line(double vor_bearing, double vor_distance) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%03d\u00B0/%.1fnm", trunc_int(vor_bearing), vor_distance);
  return buf;
}

void draw_badge(plat::Image& screen, Rect badge, Color fill, const plat::Font& font) {
  screen.rounded_rect(badge, 4, fill);
  const plat::Image& a = font.render("A", {0, 0, 0});
  const int w = trunc_int(a.width() * 0.8), h = trunc_int(a.height() * 0.8);
  screen.blit_scaled(a, badge.centerx() - w / 2, badge.centery() - h / 2, w, h, true);
}

void draw_hsi_course_needle(plat::Image& screen, Rect hsi_rect, double heading_deg, double course_deg,
                            double cdi_norm, double radius, long long to_from_state,
                            std::optional<double> aircraft_radius, bool cdi_valid, bool cdi_failed) {
  const PointF c = rect_centre(hsi_rect);
  const CourseNeedle g = course_needle_geometry(c, heading_deg, course_deg, cdi_norm, radius, to_from_state,
                                                cdi_valid && !cdi_failed);
  {
    const DiscClip disc(screen, c, radius);
    draw_segment(screen, g.forward, GREEN);
    draw_segment(screen, g.tail, GREEN);
    // Dots without their bar would read as "on course"; a failed deviation has neither.
    if (!cdi_failed) screen.circles(g.dots, DOT_R, GREEN);
    if (g.bar) draw_segment(screen, *g.bar, GREEN);
    if (g.to_from) screen.polygon(*g.to_from, GREEN);
    screen.polygon(g.head, GREEN);
  }
  draw_hsi_aircraft(screen, hsi_rect, aircraft_radius.value_or(radius));
}

void draw_hsi_aircraft(plat::Image& screen, Rect hsi_rect, double radius) {
  const auto plane = aircraft_symbol(rect_centre(hsi_rect), radius);
  screen.polygon(plane, WHITE);
  screen.polygon_outline(plane, DARK_GREY, 1);
}

void draw_solid_needle(plat::Image& screen, Rect hsi_rect, double heading_deg, double vor1_radial, double radius) {
  const PointF c = rect_centre(hsi_rect);
  const SolidNeedle g = solid_needle_geometry(c, heading_deg, vor1_radial, radius);
  const DiscClip disc(screen, c, radius);
  draw_segment(screen, g.forward, CYAN);
  draw_segment(screen, g.tail, CYAN);
  screen.polygon(g.head, CYAN);
}

void draw_outlined_needle(plat::Image& screen, Rect hsi_rect, double heading_deg, double vor2_radial,
                          double radius) {
  const PointF c = rect_centre(hsi_rect);
  const OutlinedNeedle g = outlined_needle_geometry(c, heading_deg, vor2_radial, radius);
  const DiscClip disc(screen, c, radius);
  screen.polygon_outline(g.forward, CYAN, 1);
  screen.polygon_outline(g.tail, CYAN, 1);
}

int station_text_right(Rect hsi, int top, int bottom, PointF rose_centre, double rose_reach) {
  int right = heading_box_geometry(hsi).box.x;
  const Rect crs = crs_box_rect(hsi);
  if (top < crs.bottom() && bottom > crs.y) right = std::min(right, crs.x);
  // The rose comes closest in the line's lowest row (the lines lie above its centre).
  const double dy = std::max(0.0, rose_centre.y - bottom);
  if (dy < rose_reach) right = std::min(right, trunc_int(rose_centre.x - std::sqrt(rose_reach * rose_reach - dy * dy)));
  return right - STATION_GAP;
}

void draw_nav_source_box(plat::Image& screen, Rect hsi_rect, const plat::Font& font, const plat::Font& font_small,
                         const std::string& vor_name, double vor_bearing, double vor_distance,
                         long long centre_needle_mode, PointF rose_centre, double rose_reach) {
  const NavSourceBox g = nav_source_box_geometry(hsi_rect, centre_needle_mode);
  screen.rounded_rect(g.box, 6, NAV_BOX_GREEN, 2);
  blit_centred(screen, font, source_name(centre_needle_mode).value_or("VOR1"), NAV_BOX_GREEN, g.box);
  if (g.badge) draw_badge(screen, *g.badge, NAV_BOX_GREEN, font);
  // Each line is fitted to its room, which keeps it off the course box and the rose.
  auto line = [&](const std::string& text, int top) {
    const int bottom = top + font_small.height();
    const Rect room{g.box.x, top, std::max(0, station_text_right(hsi_rect, top, bottom, rose_centre, rose_reach) - g.box.x),
                    font_small.height()};
    return plat::draw_text_fit(screen, font_small, text, STATION_GREEN, room.x, top, plat::Anchor::TopLeft, room);
  };
  line(vor_name, g.box.bottom() + trunc_int(hsi_rect.h * 0.005));
  // Placed by the full line height, so that a shrunk name does not pull it up.
  if (vor_distance != NO_DISTANCE)
    line(station_line(vor_bearing, vor_distance), g.box.bottom() + font_small.height() + trunc_int(hsi_rect.h * 0.008));
}

}  // namespace pelion
