// Rose space, element geometry and the texts of the HSI page, without drawing.
#include "standby/hsi/hsi_geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "standby/layout/bug_shape.hpp"
#include "standby/layout/layout.hpp"

namespace {

using namespace ostra;
using namespace ostra::hsi;

constexpr double EPS = 1e-9;

void expect_point(plat::PointF p, double x, double y, const char* what) {
  EXPECT_NEAR(p.x, x, 1e-6) << what;
  EXPECT_NEAR(p.y, y, 1e-6) << what;
}

// The rose is centred on the (possibly widened) design width and stretched to 120 x 100
// design units at its nominal radius; the displayed direction is at the top.
TEST(HsiRoseSpace, PolarStretchesAndTurnsWithTheDisplayedDirection) {
  const Rose r = make_rose(90);
  EXPECT_DOUBLE_EQ(r.cx, SF(DESIGN_W / 2.0));
  EXPECT_DOUBLE_EQ(r.cy, SF(130));
  expect_point(r.polar(90, HSI_R), r.cx, r.cy - SF(100), "displayed direction at the top");
  expect_point(r.polar(180, HSI_R), r.cx + SF(120), r.cy, "90 degrees on is right");
  expect_point(r.polar(0, HSI_R), r.cx - SF(120), r.cy, "north is left at heading 90");
  expect_point(r.polar(270, 46), r.cx, r.cy + SF(50), "half radius below");
  // v lies to the right of u: at the top direction it points right.
  EXPECT_NEAR(r.v(90).x, 1.0, EPS);
  EXPECT_NEAR(r.v(90).y, 0.0, EPS);
  // A heading of -10 or 370 is the same rose as 350 or 10.
  EXPECT_DOUBLE_EQ(make_rose(-10).h, 350);
  EXPECT_DOUBLE_EQ(make_rose(370).h, 10);
}

TEST(HsiRoseSpace, DisplayedDirectionFollowsTheBugSource) {
  EXPECT_DOUBLE_EQ(displayed_direction("HDG", 100, 200), 100);
  EXPECT_DOUBLE_EQ(displayed_direction("TRK", 100, 200), 200);
  EXPECT_DOUBLE_EQ(displayed_direction("", 100, 560), 200);  // anything but HDG is track
  EXPECT_DOUBLE_EQ(wrap360(-1e-18), 0.0);                    // never 360
}

TEST(HsiGeometry, DeviationIsPinnedAtTwoPointFourDots) {
  struct Row { double cdi, units; };
  const Row rows[] = {{0, 0}, {1, 27}, {-2, -54}, {2.4, 64.8}, {3, 64.8}, {-30, -64.8}};
  for (const Row& row : rows) EXPECT_NEAR(deviation_offset(row.cdi), row.units, 1e-9) << row.cdi;
}

TEST(HsiGeometry, PointersPointOutwardAlongTheirDirection) {
  const Rose r = make_rose(0);
  // Track 0 at heading 0: tip straight above the centre at radius 90, base at 79.
  const Tri t = track_pointer(r, 0);
  expect_point(t[0], r.cx, r.cy - SF(90 * r.ky), "track tip");
  EXPECT_NEAR(t[1].y, r.cy - SF(79 * r.ky), 1e-6);
  EXPECT_NEAR(t[1].x, r.cx - SF(6 * r.kx), 1e-6);
  // Bearing head at 90: tip at radius 88 to the right, base 12 units further in.
  const Tri b = bearing_head(r, 90);
  expect_point(b[0], r.cx + SF(88 * r.kx), r.cy, "bearing tip");
  EXPECT_NEAR(b[1].x, r.cx + SF(76 * r.kx), 1e-6);
  const Tri n = needle_head(r, 180);
  expect_point(n[0], r.cx, r.cy + SF(66 * r.ky), "needle tip");
}

// The notch is cut into the right edge; turned by the bug's screen angle it faces away
// from the rose centre.
TEST(HsiGeometry, BugNotchFacesAwayFromTheCentre) {
  const Rose r = make_rose(0);
  for (double sel : {0.0, 45.0, 200.0}) {
    const plat::PointF p = r.polar(sel, HSI_R + 4);
    const auto poly = _bug_poly(p.x, p.y, BUG_W, BUG_H, BUG_TRI_W, BUG_TRI_H, screen_angle(r, p));
    const auto dist = [&](plat::PointF q) { return std::hypot(q.x - r.cx, q.y - r.cy); };
    // The notch's inner corner (point 3) lies nearer the centre than the notch's mouth.
    EXPECT_LT(dist(poly[3]), dist(poly[2])) << sel;
    // The back edge (points 0 and 6) is the nearest part.
    EXPECT_LT(dist(poly[0]), dist(poly[1])) << sel;
  }
  // Unturned, the outline is the 8 x 16 bug with its notch reaching the left edge.
  const auto flat = _bug_poly(100, 50, BUG_W, BUG_H, BUG_TRI_W, BUG_TRI_H);
  EXPECT_DOUBLE_EQ(flat[0].x, 100 - S(8) / 2.0);
  EXPECT_DOUBLE_EQ(flat[3].x, 100 + S(8) / 2.0 - S(8));
  EXPECT_DOUBLE_EQ(flat[5].y, 50 + S(16) / 2.0);
}

TEST(HsiGeometry, HeadingBoxAndCornerBoxesSitOnTheCanvas) {
  const Rose r = make_rose(0);
  const plat::Rect hb = heading_box_rect(r);
  EXPECT_EQ(hb.y, S(2));
  EXPECT_EQ(hb.w, S(44));
  EXPECT_EQ(hb.x, static_cast<int>(r.cx - S(44) / 2));
  const auto poly = heading_box_poly(r);
  expect_point(poly[4], r.cx, hb.bottom() + S(7), "pointer tip under the box");

  const int w = 500, h = 300;
  EXPECT_EQ(corner_box(Corner::TopLeft, w, h), (plat::Rect{S(2), S(2), S(92), S(32)}));
  const plat::Rect br = corner_box(Corner::BottomRight, w, h);
  EXPECT_EQ(br.right(), w - S(2));
  EXPECT_EQ(br.bottom(), h - S(2));
  EXPECT_DOUBLE_EQ(box_value_pos(br).y, br.bottom() - S(2) + S(1.6));
  EXPECT_DOUBLE_EQ(box_caption_pos(br).y, br.y + S(2));
}

TEST(HsiTexts, ReadoutsRoundHalvesToEven) {
  struct Row { std::string got, want; };
  const Row rows[] = {
      {deg_text(359.6, false), "360\u00B0"},  // selected heading box
      {deg_text(0.4, false), "000\u00B0"},
      {deg_text(0.4, true), "360\u00B0"},     // heading box shows north as 360
      {deg_text(359.6, true), "360\u00B0"},
      {deg_text(7.5, true), "008\u00B0"},
      {deg_text(6.5, true), "006\u00B0"},
      {deg_text(367, false), "007\u00B0"},   // angles beyond a turn read as the bearing they are
      {deg_text(-20, false), "340\u00B0"},
      {deg_text(720, true), "360\u00B0"},
      {deg_text(1e30, false), "127\u00B0"},   // held to the int range first, still a bearing
      {gs_text(110.5), "110"},
      {gs_text(111.5), "112"},
      {gs_text(-0.4), "0"},
      {gs_text(1e30), "2147483647"},           // a wild value must not overflow
      {dist_text(std::nullopt), "---"},
      {dist_text(12.345), "12.3"},
      {dist_text(0.0), "0.0"},
      {strip_digits("VLOC1"), "VLOC"},
      {strip_digits("GPS12"), "GPS"},
      {strip_digits("123"), ""},
      {strip_digits(""), ""},
      {rose_label(0), "N"}, {rose_label(90), "E"}, {rose_label(180), "S"}, {rose_label(270), "W"},
      {rose_label(30), "3"}, {rose_label(330), "33"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.want);
}

TEST(HsiTexts, SourcesAndColours) {
  EXPECT_TRUE(source_off(""));
  EXPECT_TRUE(source_off("None"));
  EXPECT_FALSE(source_off("none"));  // only the exact word switches a pointer off
  EXPECT_FALSE(source_off("GPS1"));
  EXPECT_EQ(nav_colour("GPS1"), MAGENTA);
  EXPECT_EQ(nav_colour("VLOC1"), GREEN);
  EXPECT_EQ(nav_colour(""), GREEN);
}

}  // namespace
