// Course and bearing needles, aircraft symbol and nav source box: needle angles against
// heading, deviation and TO/FROM geometry, the reach in the arc view, and the box texts.
#include <gtest/gtest.h>

#include <cmath>

#include "hsi_support.hpp"
#include "portrait/hsi/needles.hpp"
#include "portrait/hsi/steps.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

const PointF C{360, 960};
const Rect FULL_ROSE{0, 640, 720, 640};

void expect_point(PointF p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

}  // namespace

TEST(Needles, AngleAgainstHeading) {
  const struct {
    double heading, direction, angle;
  } cases[] = {{0, 45, 45}, {90, 90, 0}, {90, 0, 270}, {350, 10, 20}, {10, 350, 340}, {0, 405, 45}, {-30, 0, 30}};
  for (auto c : cases) EXPECT_DOUBLE_EQ(needle_angle(c.heading, c.direction), c.angle) << c.heading << " " << c.direction;

  // Heading 90, direction 0: the needle points left; the side vector then points up.
  const NeedleFrame n = needle_frame(C, needle_angle(90, 0), 256);
  EXPECT_NEAR(n.f.x, -1, 1e-12);
  EXPECT_NEAR(n.f.y, 0, 1e-12);
  EXPECT_NEAR(n.q.y, -1, 1e-12);
}

TEST(Needles, CourseNeedleDeviationAndToFrom) {
  // Straight up: forward 0.41 to 0.75 R, tail to 0.81 R, head tip at 0.8 R.
  const CourseNeedle up = course_needle_geometry(C, 0, 0, 0.5, 256, 1, true);
  expect_point(up.forward.a, 360, 960 - 0.41 * 256, "forward start");
  expect_point(up.tail.b, 360, 960 + 0.81 * 256, "tail end");
  expect_point(up.head[0], 360, 960 - 0.8 * 256, "head tip");
  expect_point(up.dots[0], 264, 960, "outer left dot");   // 360 - 96
  expect_point(up.dots[2], 408, 960, "inner right dot");
  ASSERT_TRUE(up.bar);
  expect_point(up.bar->a, 360 + 48, 960 + 0.29 * 256, "bar at half scale");
  ASSERT_TRUE(up.to_from);
  expect_point((*up.to_from)[2], 360, 960 - 0.40 * 256, "TO tip ahead");

  const CourseNeedle from = course_needle_geometry(C, 0, 0, 3.0, 256, 2, true);
  expect_point(from.bar->a, 360 + 96, 960 + 0.29 * 256, "pinned on the outer dot");
  expect_point((*from.to_from)[2], 360, 960 + 0.40 * 256, "FROM tip behind");

  const CourseNeedle none = course_needle_geometry(C, 0, 0, 0.5, 256, 0, false);
  EXPECT_FALSE(none.bar);
  EXPECT_FALSE(none.to_from);
  EXPECT_FALSE(course_needle_geometry(C, 0, 0, 0, 256, 3, true).to_from);
}

TEST(Needles, BearingNeedleShapes) {
  const SolidNeedle s = solid_needle_geometry(C, 0, 90, 256);   // pointing right
  expect_point(s.head[0], 360 + 0.8 * 256, 960, "solid tip");
  expect_point(s.head[1], 360 + 0.65 * 256, 960 + 0.035 * 256, "solid head base below");
  const OutlinedNeedle o = outlined_needle_geometry(C, 0, 0, 256);
  expect_point(o.forward[3], 360, 960 - 0.8 * 256, "outlined tip");
  expect_point(o.forward[0], 360 + 0.018 * 256, 960 - 0.41 * 256, "shaft right edge");
  expect_point(o.tail[1], 360 + 0.018 * 256, 960 + 0.81 * 256, "tail end");
}

TEST(Needles, AircraftKeepsItsSizeInTheArcView) {
  for (double A : {256.0}) {
    const auto p = aircraft_symbol({360, 1184}, A);
    double x0 = 1e9, x1 = -1e9;
    for (PointF v : p) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    EXPECT_NEAR(x1 - x0, 89.6, 1e-9);
    EXPECT_NEAR((x0 + x1) / 2, 360, 1e-9);
  }
}

TEST(Needles, ReachInTheArcViewIsCutByTheScreenOnly) {
  // Course source VOR1 at 90 with heading 0: a horizontal needle through y 1184 from
  // 0.41 x 512 = 210 px out to beyond the screen edge (0.75 x 512 = 384 > 360).
  const State s = state_with("arc_mode=1|heading_deg=0|VOR1_RADIAL=90|centre_needle_mode=1|Left_Needle_Selected=0|"
                             "Right_Needle_Selected=0|to_from_state=0");
  const plat::Image img = render_without_map(s);
  for (int x : {360 + 215, 690, 360 - 215, 0}) EXPECT_TRUE(same_rgb(img.pixel(x, 1184), GREEN)) << x;
  // The full rose: the same needle ends at the head tip, 0.8 x 256 = 204.8 px out.
  const plat::Image full = render_without_map(state_with("heading_deg=0|VOR1_RADIAL=90|to_from_state=0"));
  EXPECT_TRUE(same_rgb(full.pixel(360 + 203, 960), GREEN));
  EXPECT_FALSE(same_rgb(full.pixel(360 + 206, 960), GREEN));
}

// The needles are cut to their disc. Above a few dozen pixels of radius they leave the
// clip out, as they lie inside it anyway: at any size and angle, no drawn pixel may lie
// outside the disc (the deviation bar and to/from arrow at full deflection included).
TEST(Needles, NothingReachesPastTheDisc) {
  for (double R : {1.5, 3.0, 6.0, 18.0, 27.0, 40.0, 236.0, 472.0}) {
    for (double angle : {0.0, 37.0, 90.0, 135.0, 222.0, 300.0}) {
      plat::Image img(720, 1280);
      draw_hsi_course_needle(img, FULL_ROSE, 0, angle, 1.0, R, 1, 1.0, true);
      draw_hsi_course_needle(img, FULL_ROSE, 0, angle + 90, -1.0, R, 2, 1.0, true);
      draw_solid_needle(img, FULL_ROSE, 0, angle + 45, R);
      draw_outlined_needle(img, FULL_ROSE, 0, angle + 180, R);
      int outside = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (img.pixel(x, y).a != 0 && std::hypot(x + 0.5 - C.x, y + 0.5 - C.y) > std::trunc(R) + 0.01) ++outside;
      EXPECT_EQ(outside, 0) << "radius " << R << " angle " << angle;
    }
  }
}

TEST(Needles, SourceSelection) {
  const State s = state_with("VOR1_RADIAL=10|VOR2_RADIAL=20|GPS1_RADIAL=30");
  const std::pair<long long, double> cases[] = {{1, 10}, {2, 20}, {3, 30}, {0, 10}, {7, 10}};
  for (auto [src, dir] : cases) EXPECT_DOUBLE_EQ(needle_source_direction(s, src), dir) << src;
  EXPECT_EQ(source_name(3), "GPS1");
  EXPECT_FALSE(source_name(0));
}

TEST(Needles, NavSourceBoxTextsAndBadge) {
  EXPECT_EQ(station_line(245, 18.3), "245°/18.3nm");
  EXPECT_EQ(station_line(0, 0), "000°/0.0nm");
  EXPECT_EQ(station_line(7.9, 2.25), "007°/2.2nm");   // bearing truncated

  const NavSourceBox vor = nav_source_box_geometry(FULL_ROSE, 1);
  EXPECT_EQ(vor.box, (Rect{21, 646, 90, 49}));
  EXPECT_FALSE(vor.badge);
  const NavSourceBox gps = nav_source_box_geometry(FULL_ROSE, 3);
  ASSERT_TRUE(gps.badge);
  EXPECT_EQ(*gps.badge, (Rect{116, 656, 29, 29}));  // centred in the gap before the course box at x 151

  // The second station line shows only while a distance is known.
  auto line_pixels = [](double distance) {
    plat::Image img = blank_screen();
    draw_nav_source_box(img, FULL_ROSE, fonts().font_crs_hdg, fonts().font_ias_unit, "BHX", 245, distance, 1,
                        {360, 960}, 236);
    return count_colour(img, {21, 730, 200, 34}, STATION_GREEN);
  };
  EXPECT_GT(line_pixels(18.3), 30);
  EXPECT_EQ(line_pixels(NO_DISTANCE), 0);
}
