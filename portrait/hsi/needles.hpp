#pragma once
// The needles over the rose: the course needle with deviation bar, dots and TO/FROM
// triangle, the solid and outlined bearing needles, the aircraft symbol, and the nav
// source box with its station lines.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color NAV_BOX_GREEN{0, 240, 0};
inline constexpr Color STATION_GREEN{0, 210, 0};

extern const std::array<PointF, 33> AIRCRAFT_POLY;

// Distance value that means "no distance known": the bearing and distance line is hidden.
inline constexpr double NO_DISTANCE = 12345;

// Screen angle of a needle pointing along a direction: (direction - heading) mod 360.
double needle_angle(double heading_deg, double direction_deg);

// Forward (f) and right-hand side (q) unit vectors of a needle at a screen angle.
struct NeedleFrame {
  PointF c, f, q;
  double R;
  PointF at(double along, double side = 0) const {   // c + f along R + q side R
    return {c.x + (f.x * along + q.x * side) * R, c.y + (f.y * along + q.y * side) * R};
  }
};
NeedleFrame needle_frame(PointF centre, double angle_deg, double radius);

struct Segment {
  PointF a, b;
};

struct CourseNeedle {
  Segment forward, tail;
  std::array<PointF, 4> dots;               // whole pixels, at -1, -0.5, +0.5, +1 of full scale
  std::optional<Segment> bar;               // only when the deviation is valid
  std::optional<std::array<PointF, 3>> to_from;
  std::array<PointF, 3> head;
};
CourseNeedle course_needle_geometry(PointF centre, double heading_deg, double course_deg, double cdi_norm,
                                    double radius, long long to_from_state, bool cdi_valid);

struct SolidNeedle {
  Segment forward, tail;
  std::array<PointF, 3> head;
};
SolidNeedle solid_needle_geometry(PointF centre, double heading_deg, double direction_deg, double radius);

struct OutlinedNeedle {
  std::array<PointF, 7> forward;
  std::array<PointF, 4> tail;
};
OutlinedNeedle outlined_needle_geometry(PointF centre, double heading_deg, double direction_deg, double radius);

// The aircraft symbol centred on the rose, 0.35 of the size radius across; never turns.
std::array<PointF, 33> aircraft_symbol(PointF centre, double size_radius);

// Source names of the needle selectors: 1 "VOR1", 2 "VOR2", 3 "GPS1"; others none.
std::optional<std::string> source_name(long long source);

struct NavSourceBox {
  Rect box;
  std::optional<Rect> badge;   // course source 3 only
};
NavSourceBox nav_source_box_geometry(Rect hsi_rect, long long centre_needle_mode);
// "245°/18.3nm": bearing truncated to three digits, distance with one decimal.
std::string station_line(double vor_bearing, double vor_distance);

void draw_hsi_course_needle(plat::Image& screen, Rect hsi_rect, double heading_deg, double course_deg,
                            double cdi_norm, double radius, long long to_from_state,
                            std::optional<double> aircraft_radius = std::nullopt, bool cdi_valid = true,
                            bool cdi_failed = false);
// The white aircraft at the rose centre (drawn by the course needle over itself; alone when
// the needle's source has failed).
void draw_hsi_aircraft(plat::Image& screen, Rect hsi_rect, double radius);
void draw_solid_needle(plat::Image& screen, Rect hsi_rect, double heading_deg, double vor1_radial, double radius);
void draw_outlined_needle(plat::Image& screen, Rect hsi_rect, double heading_deg, double vor2_radial,
                          double radius);
// The station lines under the source box end short of the course box (in its rows), the
// heading box and the rose, whose dial with its markers reaches rose_reach from its centre.
inline constexpr int STATION_GAP = 8;
int station_text_right(Rect hsi_rect, int top, int bottom, PointF rose_centre, double rose_reach);
void draw_nav_source_box(plat::Image& screen, Rect hsi_rect, const plat::Font& font, const plat::Font& font_small,
                         const std::string& vor_name, double vor_bearing, double vor_distance,
                         long long centre_needle_mode, PointF rose_centre, double rose_reach);

// The letter "A" in black, scaled to 0.8 of its size and centred on a filled green badge.
void draw_badge(plat::Image& screen, Rect badge, Color fill, const plat::Font& font);

}  // namespace pelion
