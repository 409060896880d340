// Compass rose, heading bug and heading/course boxes: angle and readout tables, and pixel
// probes at the worked positions of both presentations.
#include <gtest/gtest.h>

#include <cmath>

#include "hsi_support.hpp"
#include "portrait/hsi/rose.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

const PointF FULL_C{360, 960}, ARC_C{360, 1184};

}  // namespace

TEST(Rose, WholeDegreeReadoutRoundsTiesToEvenThenWraps) {
  const std::pair<double, const char*> cases[] = {
      {359.6, "000°"}, {0.5, "000°"}, {1.5, "002°"}, {2.5, "002°"}, {359.5, "000°"},
      {365, "005°"},   {-10, "350°"}, {-5, "355°"},  {93, "093°"},  {720.4, "000°"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(degrees_text(v), text) << v;
  EXPECT_EQ(whole_degrees(std::nan("")), 0);
}

TEST(Rose, LabelsAndTicksTurnWithHeading) {
  // Label radius 236 - 33.04 - 16 = 186.96.
  struct Case {
    double heading;
    const char* text;
    double angle;
    PointF at;
  };
  const Case cases[] = {
      {0, "N", 0, {360, 960 - 186.96}},
      {0, "E", 90, {360 + 186.96, 960}},
      {90, "E", 0, {360, 960 - 186.96}},
      {90, "N", -90, {360 - 186.96, 960}},
      {30, "3", 0, {360, 960 - 186.96}},
  };
  for (const Case& c : cases) {
    bool found = false;
    for (const RoseLabel& l : rose_labels(FULL_C, c.heading, 236)) {
      if (l.text != c.text) continue;
      found = true;
      EXPECT_DOUBLE_EQ(l.angle, c.angle) << c.text << " at heading " << c.heading;
      EXPECT_NEAR(l.at.x, c.at.x, 1e-9);
      EXPECT_NEAR(l.at.y, c.at.y, 1e-9);
    }
    EXPECT_TRUE(found) << c.text;
  }
  const auto ticks = rose_ticks(FULL_C, 0, 236);
  ASSERT_EQ(ticks.size(), 72u);
  EXPECT_NEAR(ticks[0].inner.y, 960 - 236 + 0.14 * 236, 1e-9);   // 30-degree tick
  EXPECT_EQ(ticks[0].width, 4);
  EXPECT_NEAR(ticks[2].inner.x, 360 + std::sin(10 * M_PI / 180) * (236 - 23.6), 1e-9);
  EXPECT_EQ(ticks[1].width, 3);
}

TEST(Rose, LabelsRenderUprightAtTopAndTurnedAtTheRight) {
  plat::Image img = blank_screen();
  draw_hsi_rose(img, {0, 640, 720, 640}, 0, fonts().font_alt_h, 236);
  // "N" upright at the top: taller than wide. "E" turned a quarter: wider than tall.
  auto extent = [&](Rect area) {
    int x0 = 9999, x1 = -1, y0 = 9999, y1 = -1;
    for (int y = area.y; y < area.bottom(); ++y)
      for (int x = area.x; x < area.right(); ++x)
        if (same_rgb(img.pixel(x, y), WHITE)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return std::pair{x1 - x0 + 1, y1 - y0 + 1};
  };
  const auto [nw, nh] = extent({340, 758, 40, 36});
  const auto [ew, eh] = extent({525, 940, 36, 40});
  EXPECT_GT(nh, nw);
  EXPECT_GT(ew, eh);
  // The north tick hangs 33 px in from the rim at x 360.
  EXPECT_TRUE(same_rgb(img.pixel(360, 960 - 230), WHITE));
  EXPECT_TRUE(same_rgb(img.pixel(360, 960 - 200), BG));
}

TEST(Rose, BugDashesForBothRadii) {
  // Bug height 17.92 from the 256 size radius: its centre 8.96 px inside the rose radius.
  const HdgBug full = hdg_bug_geometry(FULL_C, 236, 0, 0, 256.0);
  ASSERT_EQ(full.dashes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(full.dashes[i].first.y, 960 - 50 * i) << i;
    EXPECT_DOUBLE_EQ(full.dashes[i].second.y, 960 - 50 * i - 30) << i;
    EXPECT_DOUBLE_EQ(full.dashes[i].first.x, 360);
  }
  const HdgBug arc = hdg_bug_geometry(ARC_C, 473, 0, 0, 256.0);
  EXPECT_EQ(arc.dashes.size(), 9u);
  EXPECT_NEAR(arc.centre.y, 1184 - 473 + 8.96, 1e-9);
  // Same size in both views: the width is 0.14 x 256 in the arc view too.
  EXPECT_NEAR(arc.poly[4].x - arc.poly[0].x, -35.84, 1e-9);
  // Without a size radius the bug grows with the radius.
  const HdgBug grown = hdg_bug_geometry(ARC_C, 473, 0, 0);
  EXPECT_NEAR(grown.poly[0].x - grown.poly[4].x, 473 * 0.14, 1e-9);

  plat::Image img = blank_screen();
  draw_hdg_bug(img, {0, 640, 720, 640}, 236, 0, 0, 256.0);
  for (int y : {945, 895, 845, 795}) EXPECT_TRUE(same_rgb(img.pixel(360, y), CYAN)) << y;
  for (int y : {920, 870, 820}) EXPECT_TRUE(same_rgb(img.pixel(360, y), BG)) << y;
  // Notch opens at the outer edge: open at the bug's top middle, solid at its sides and base.
  EXPECT_TRUE(same_rgb(img.pixel(360, 960 - 234), BG));
  EXPECT_TRUE(same_rgb(img.pixel(350, 960 - 234), CYAN));
  EXPECT_TRUE(same_rgb(img.pixel(360, 960 - 219), CYAN));
}

TEST(Rose, BugFollowsTheSelectedHeadingRelativeToTheAircraft) {
  // Selected 93 with heading 3: bug straight right of the centre.
  const HdgBug g = hdg_bug_geometry(FULL_C, 236, 3, 93, 256.0);
  EXPECT_NEAR(g.centre.x, 360 + 236 - 8.96, 1e-9);
  EXPECT_NEAR(g.centre.y, 960, 1e-9);
  // Negative difference wraps: selected 0 with heading 90 puts it at the left.
  EXPECT_NEAR(hdg_bug_geometry(FULL_C, 236, 90, 0, 256.0).centre.x, 360 - 236 + 8.96, 1e-9);
}

TEST(Rose, MarkersAndBoxesAtTheWorkedPositions) {
  const auto tris = marker_triangles(FULL_C, 259);
  ASSERT_EQ(tris.size(), 8u);
  EXPECT_NEAR(tris[0][2].y, 960 - 259 + 0.06 * 259, 1e-9);   // apex inwards
  EXPECT_NEAR(tris[0][0].y, 960 - 259, 1e-9);

  const Rect hsi{0, 640, 720, 640};
  const HeadingBox hb = heading_box_geometry(hsi);
  EXPECT_EQ(hb.box, (Rect{309, 646, 102, 49}));
  EXPECT_DOUBLE_EQ(hb.poly[4].y, 717);   // pointer tip
  EXPECT_EQ(crs_box_rect(hsi), (Rect{151, 646, 90, 72}));
  EXPECT_EQ(ap_hdg_box_rect(hsi), (Rect{482, 646, 90, 72}));
}
