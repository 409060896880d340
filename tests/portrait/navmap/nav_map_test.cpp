// The moving map: projection table, symbols and labels, the test margin around the map
// area, the declutter filters through the frame, the route colours and the range label.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/render.hpp"
#include "portrait/navmap/nav_map.hpp"

using namespace pelion;
using pelion::test::blank_screen;
using pelion::test::count_colour;
using pelion::test::same_rgb;

namespace {

constexpr double LAT = 53.3588, LON = -1.0108;
constexpr Rect MAP_ROSE{0, 640, 720, 640};       // full rose: centre (360, 960), radius 236
constexpr Rect ARC_ROSE{0, 864, 720, 640};   // arc: centre (360, 1184), radius 473
constexpr double DEG = M_PI / 180;

// The position at a true bearing and distance from the aircraft (great circle).
std::pair<double, double> destination(double bearing_deg, double dist_nm) {
  const double d = dist_nm / EARTH_RADIUS_NM, b = bearing_deg * DEG, p1 = LAT * DEG;
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
  const double l2 = std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  return {p2 / DEG, LON + l2 / DEG};
}

// The position drawn at (dx, dy) pixels from the full rose's centre with heading 0 and
// the given range.
std::pair<double, double> at_pixels(double dx, double dy, double range_nm = 40) {
  return destination(std::atan2(dx, -dy) / DEG, std::hypot(dx, dy) * range_nm / 236);
}

Waypoint wp(const char* type, const char* name, double dx, double dy) {
  const auto [lat, lon] = at_pixels(dx, dy);
  return {type, name, lat, lon};
}

const plat::Font& map_label_font() {
  pelion::test::fonts();   // starts the font library
  return font_nav_map();
}

}  // namespace

TEST(MapProjection, Table) {
  const auto north40 = destination(0, 40), north80 = destination(0, 80), north160 = destination(0, 160);
  struct Case {
    const char* what;
    std::pair<double, double> at;
    double heading, range;
    Rect rose;
    int radius;
    PixelPoint expected;
  } cases[] = {
      {"own position", {LAT, LON}, 123, 40, MAP_ROSE, 236, {360, 960}},
      {"north at range, heading 0", north40, 0, 40, MAP_ROSE, 236, {360, 724}},
      {"north at range, heading 90", north40, 90, 40, MAP_ROSE, 236, {124, 960}},
      {"north at range, heading 180", north40, 180, 40, MAP_ROSE, 236, {360, 1196}},
      {"north at range, heading 270", north40, 270, 40, MAP_ROSE, 236, {596, 960}},
      {"twice the range", north80, 0, 40, MAP_ROSE, 236, {360, 488}},
      {"arc view", north160, 0, 160, ARC_ROSE, 473, {360, 711}},
      {"north-east, heading 45", destination(45, 20), 45, 40, MAP_ROSE, 236, {360, 842}},
  };
  for (const auto& c : cases) {
    const PixelPoint p = latlon_to_hsi_xy(LAT, LON, c.at.first, c.at.second, c.heading, c.rose, c.radius, c.range);
    EXPECT_NEAR(p.x, c.expected.x, 1) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1) << c.what;
  }
  EXPECT_NEAR(true_bearing_deg(LAT, LON, LAT + 1, LON), 0, 1e-9);
  EXPECT_NEAR(true_bearing_deg(LAT, LON, LAT - 1, LON), 180, 1e-9);
  EXPECT_NEAR(true_bearing_deg(LAT, LON, LAT, LON - 1), 270, 0.5);   // [0, 360), not -90
}

TEST(MapSymbols, ShapesAndLabelPlaces) {
  const plat::Font& font = map_label_font();
  plat::Image img = blank_screen();
  draw_vor_symbol(img, 200, 800, "VORX", font);
  draw_ndb_symbol(img, 500, 800, "NDBX", font);
  draw_airport_symbol(img, 200, 1100, "EGXX", font);
  const int h = font.render("VORX", MAP_SYMBOL).height();
  // VOR: top corner straight up at radius 20, a hollow hexagon, the dot, label above right.
  EXPECT_GT(count_colour(img, {196, 779, 8, 3}, MAP_SYMBOL), 0);
  EXPECT_EQ(count_colour(img, {196, 770, 8, 9}, MAP_SYMBOL), 0);
  EXPECT_TRUE(same_rgb(img.pixel(200, 800), MAP_SYMBOL));
  EXPECT_TRUE(same_rgb(img.pixel(200, 790), BG));
  EXPECT_GT(count_colour(img, {224, 800 - 24 - h, 80, h}, MAP_SYMBOL), 20);
  EXPECT_EQ(count_colour(img, {130, 740, 60, 40}, MAP_SYMBOL), 0);
  // NDB: ring of radius 20 with the dot, label to the left ending 22 pixels from the centre.
  EXPECT_TRUE(same_rgb(img.pixel(519, 800), MAP_SYMBOL));
  EXPECT_TRUE(same_rgb(img.pixel(510, 800), BG));
  EXPECT_TRUE(same_rgb(img.pixel(500, 800), MAP_SYMBOL));
  EXPECT_GT(count_colour(img, {400, 800 - h / 2, 78, h}, MAP_SYMBOL), 20);
  EXPECT_EQ(count_colour(img, {478, 780, 2, 40}, MAP_SYMBOL), 0);
  EXPECT_EQ(count_colour(img, {522, 760, 80, 30}, MAP_SYMBOL), 0);
  // Airport: ring of radius 24 and a cross through it, label to the right.
  EXPECT_TRUE(same_rgb(img.pixel(223, 1100), MAP_SYMBOL));
  EXPECT_TRUE(same_rgb(img.pixel(200, 1077), MAP_SYMBOL));
  EXPECT_TRUE(same_rgb(img.pixel(210, 1090), BG));
  EXPECT_GT(count_colour(img, {226, 1100 - h / 2, 80, h}, MAP_SYMBOL), 20);
}

// Symbols within 30 pixels outside the map area are drawn and clipped to it; farther out
// they are skipped. Only a symbol whose centre is on the map has a label: a label beside a
// symbol off the map would stand against whatever symbol is drawn there.
TEST(MapSymbols, TestMarginAndClip) {
  EXPECT_EQ(map_area(SCREEN_RECT), (Rect{0, 640, 720, 640}));
  EXPECT_EQ(map_test_area(SCREEN_RECT), (Rect{-30, 610, 780, 700}));
  for (auto [p, in] : std::vector<std::pair<PixelPoint, bool>>{
           {{-30, 610}, true}, {{-31, 700}, false}, {{749, 1309}, true}, {{750, 700}, false}, {{360, 1310}, false}})
    EXPECT_EQ(contains(map_test_area(SCREEN_RECT), p), in) << p.x << "," << p.y;

  plat::Image img = blank_screen();
  const Waypoints w = {wp("AIRPORT", "ABOVE", 0, -340),      // 20 px above the area's top
                       wp("AIRPORT", "LEFT20", -380, 100),   // 20 px left of the screen
                       wp("AIRPORT", "LEFT40", -400, 250)};  // 40 px left: skipped
  draw_nav_map(img, MAP_ROSE, 236, 0, LAT, LON, 40, w, map_label_font(), SCREEN_RECT, true, true, true);
  EXPECT_TRUE(same_rgb(img.pixel(360, 641), MAP_SYMBOL));    // lower end of the cross
  EXPECT_EQ(count_colour(img, {0, 560, 720, 80}, MAP_SYMBOL), 0);   // nothing above the clip
  EXPECT_GT(count_colour(img, {0, 1036, 5, 49}, MAP_SYMBOL), 0);    // LEFT20's cross reaches in
  EXPECT_EQ(count_colour(img, {6, 1030, 120, 60}, MAP_SYMBOL), 0);  // but not its label
  EXPECT_EQ(count_colour(img, {0, 1180, 80, 60}, MAP_SYMBOL), 0);   // LEFT40's would be here
}

// The filters through the running frame: decltr_level 1 shows airports, 2 adds VORs, 3
// and above NDBs.
TEST(MapSymbols, DeclutterLevels) {
  regional_waypoints() = {wp("AIRPORT", "A", -200, 100), wp("VOR", "V", 0, 100), wp("NDB", "N", 200, 100)};
  struct Case {
    int level;
    bool airport, vor, ndb;
  } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, true, true, false},
               {3, true, true, true},    {4, true, true, true}};
  for (const auto& c : cases) {
    const auto s = pelion::test::state_with("power_mode=1|menu_state=2|decltr_level=" + std::to_string(c.level));
    const plat::Image img = pelion::test::render_frame(s);
    EXPECT_EQ(same_rgb(img.pixel(160 + 20, 1060), MAP_SYMBOL), c.airport) << c.level;
    EXPECT_EQ(same_rgb(img.pixel(360, 1060), MAP_SYMBOL), c.vor) << c.level;
    EXPECT_EQ(same_rgb(img.pixel(560, 1060), MAP_SYMBOL), c.ndb) << c.level;
  }
  regional_waypoints().clear();
}

TEST(MapRoute, ColoursByActivePoint) {
  // Four points left to right, 150 px apart, 100 px above the centre.
  Route route;
  for (int i = 0; i < 4; ++i) {
    const auto [lat, lon] = at_pixels(-225 + 150 * i, -100);
    route.push_back({lat, lon, "P" + std::to_string(i)});
  }
  const auto B = ROUTE_BEHIND, A = ROUTE_AHEAD;
  struct Case {
    long long active;
    std::array<Color, 3> legs;
    std::array<Color, 4> points;
    int filled;   // point drawn filled, or -1
  } cases[] = {
      {0, {A, A, A}, {A, A, A, A}, 0},
      {2, {B, A, A}, {B, B, A, A}, 2},
      {9, {B, B, B}, {B, B, B, B}, -1},   // beyond the route: all dim, none filled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    plat::Image img = blank_screen();
    draw_fms_route(img, MAP_ROSE, 236, 0, LAT, LON, 40, route, c.active, pelion::test::fonts().font_small, SCREEN_RECT);
    std::vector<PixelPoint> p;
    for (const auto& r : route) p.push_back(latlon_to_hsi_xy(LAT, LON, r.lat, r.lon, 0, MAP_ROSE, 236, 40));
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(same_rgb(img.pixel((p[i].x + p[i + 1].x) / 2, (p[i].y + p[i + 1].y) / 2), c.legs[i])) << i;
    for (int i = 0; i < 4; ++i) {
      const auto [x, y] = p[i];
      EXPECT_TRUE(same_rgb(img.pixel(x, y - 5), c.points[i])) << i;                   // top edge of the square
      EXPECT_EQ(same_rgb(img.pixel(x + 3, y - 4), c.points[i]), i == c.filled) << i;  // inside, off the leg
      EXPECT_GE(count_colour(img, {x + 7, y - 10, 20, 20}, c.points[i]), 3) << i;     // ident (narrow face: few solid pixels)
    }
  }
}

TEST(MapRoute, OnePointAndTheClipAboveTheRose) {
  const auto [lat, lon] = at_pixels(0, -50);
  const auto [hlat, hlon] = at_pixels(0, -300);   // above the rose's top at y 724
  plat::Image img = blank_screen();
  draw_fms_route(img, MAP_ROSE, 236, 0, LAT, LON, 40, {{lat, lon, "ONE"}}, 0, pelion::test::fonts().font_small,
                 SCREEN_RECT);
  EXPECT_TRUE(same_rgb(img.pixel(360, 908), ROUTE_AHEAD));
  EXPECT_EQ(count_colour(img, {300, 840, 50, 120}, ROUTE_AHEAD), 0);   // no leg
  plat::Image clipped = blank_screen();
  draw_fms_route(clipped, MAP_ROSE, 236, 0, LAT, LON, 40, {{lat, lon, "IN"}, {hlat, hlon, "OUT"}}, 0,
                 pelion::test::fonts().font_small, SCREEN_RECT);
  EXPECT_TRUE(same_rgb(clipped.pixel(360, 730), ROUTE_AHEAD));   // the leg up to the cut
  EXPECT_EQ(count_colour(clipped, {0, 600, 720, 124}, ROUTE_AHEAD), 0);
  plat::Image none = blank_screen();
  draw_fms_route(none, MAP_ROSE, 236, 0, LAT, LON, 40, {}, 0, pelion::test::fonts().font_small, SCREEN_RECT);
  EXPECT_EQ(count_colour(none, {0, 640, 720, 640}, BG), 720 * 640);
}

TEST(MapRange, RingAndLabelInBothPresentations) {
  EXPECT_EQ(range_text(map_range_nm(0)), "10nm");
  EXPECT_EQ(range_text(map_range_nm(4)), "160nm");
  const RangeLabelGeometry g = range_label_geometry(SCREEN_RECT, 236, 50, 30);
  EXPECT_EQ(g.font_px, 37);
  EXPECT_EQ(g.ring_radius, 118);
  EXPECT_EQ(g.box, (Rect{14, 1179, 58, 38}));   // bottom 6 px above the bezel top at 1223
  for (const Rect rose : {MAP_ROSE, ARC_ROSE}) {
    plat::Image img = blank_screen();
    draw_range_labels(img, rose, 236, 40, SCREEN_RECT);
    const int cy = rose.centery();
    EXPECT_TRUE(same_rgb(img.pixel(360, cy - 118), RANGE_RING)) << cy;
    EXPECT_TRUE(same_rgb(img.pixel(360 + 117, cy), RANGE_RING)) << cy;
    EXPECT_TRUE(same_rgb(img.pixel(360, cy - 116), BG)) << cy;
    EXPECT_TRUE(same_rgb(img.pixel(30, 1216), RANGE_LABEL));   // bottom edge of the box
    EXPECT_GT(count_colour(img, {18, 1180, 80, 36}, RANGE_LABEL), 50);
  }
}
