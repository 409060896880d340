// Airspeed and altitude tapes, their bugs and boxes, and the minimums box.
#include <gtest/gtest.h>

#include "portrait/attitude/alt_tape.hpp"
#include "portrait/attitude/ias_tape.hpp"
#include "portrait/attitude/minimums.hpp"
#include "portrait/attitude/value_boxes.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::fonts;
using pelion::test::render_frame;
using pelion::test::same_rgb;
using pelion::test::state_with;

namespace {
const Rect IAS_TAPE{0, 0, 135, 640}, ALT_TAPE{576, 0, 144, 640}, ALT_BOX{576, 224, 144, 144};
}

TEST(IasTape, RowsTicksAndBands) {
  EXPECT_DOUBLE_EQ(ias_row(IAS_TAPE, 105, 105), 320);
  EXPECT_DOUBLE_EQ(ias_row(IAS_TAPE, 105, 70), 600);
  const auto at_zero = ias_tick_values(0);
  EXPECT_EQ(at_zero.front(), 0);
  EXPECT_EQ(at_zero.back(), 50);   // listed, but 50 lies beyond the 40-pixel margin
  EXPECT_EQ(ias_tick_values(105).front(), 60);

  // The initial speeds at 105 kt: green from 600 up past the top, white flap from 600 to 288.
  const auto bands = ias_bands(IAS_TAPE, 105, 70, 109, 169, 202);
  ASSERT_EQ(bands.size(), 3u);   // red and the upper bands lie beyond the tape
  EXPECT_EQ(bands[0].rect, (Rect{125, 600, 10, 40}));
  EXPECT_EQ(bands[1].rect, (Rect{125, 0, 10, 600}));
  EXPECT_EQ(bands[2].rect, (Rect{128, 288, 7, 312}));
  // Reversed speeds draw no band.
  EXPECT_FALSE(band_rect(IAS_TAPE, 105, 120, 110, 125, 10));
  // At 0 kt the first red band fills from the top down to the centre line.
  EXPECT_EQ(ias_bands(IAS_TAPE, 0, 70, 109, 169, 202)[0].rect, (Rect{125, 0, 10, 320}));
}

TEST(IasTape, BugVisibilityAndPixels) {
  EXPECT_FALSE(ias_bug_polygon(IAS_TAPE, 150, 110).empty());   // centre at the bottom: half shows
  EXPECT_TRUE(ias_bug_polygon(IAS_TAPE, 150, 100).empty());
  plat::Image img(WIDTH, HEIGHT);
  img.fill(BG);
  img.push_clip(IAS_TAPE);
  draw_ias_tape(img, IAS_TAPE, 105, fonts().font_ias, 61, 70, 109, 169, 202, 1);
  draw_ias_bug(img, IAS_TAPE, 105, 105);
  img.pop_clip();
  EXPECT_TRUE(same_rgb(img.pixel(130, 400), {255, 255, 255}));   // flap band, outer 7 px
  EXPECT_TRUE(same_rgb(img.pixel(126, 400), {0, 255, 0}));       // green, inner 3 px
  EXPECT_TRUE(same_rgb(img.pixel(126, 620), {255, 0, 0}));
  EXPECT_TRUE(same_rgb(img.pixel(130, 300), CYAN));              // bug block
  EXPECT_FALSE(same_rgb(img.pixel(123, 320), CYAN));             // notch apex on the speed
  EXPECT_TRUE(same_rgb(img.pixel(110, 440), WHITE));             // tick at 90 kt: row 440
  EXPECT_FALSE(same_rgb(img.pixel(94, 440), WHITE));             // 27 px long, ending at x 123
  // No bands unless vspeeds_enabled is exactly 1.
  plat::Image off(WIDTH, HEIGHT);
  draw_ias_tape(off, IAS_TAPE, 105, fonts().font_ias, 61, 70, 109, 169, 202, 2);
  EXPECT_FALSE(same_rgb(off.pixel(130, 400), {255, 255, 255}));
}

TEST(AltTape, TicksLabelsAndSplitText) {
  EXPECT_EQ(make_alt_tape_rect(SCREEN_RECT, ALT_BOX), ALT_TAPE);
  EXPECT_DOUBLE_EQ(alt_row(ALT_TAPE, 296, 9800, 9800), 296);
  EXPECT_DOUBLE_EQ(alt_row(ALT_TAPE, 296, 9800, 9900), 296 - 128);
  EXPECT_EQ(alt_tick_values(0).front(), -460);       // the tape goes on below zero
  EXPECT_EQ(alt_tick_values(-1200).front(), -1000);  // and ends at the readout's limit
  EXPECT_EQ(alt_tick_values(150000), alt_tick_values(ALT_READ_MAX));
  const auto t = alt_tick_values(9800);
  EXPECT_EQ(t.front(), 9340);
  EXPECT_EQ(t.back(), 10260);
  const std::tuple<double, const char*, const char*> sel[] = {
      {3000, "3", "000"}, {500, " ", "500"}, {-200, " ", "000"}, {10100, "10", "100"}};
  for (auto [v, th, rest] : sel) {
    EXPECT_EQ(selected_alt_text(v).thousands, th) << v;
    EXPECT_EQ(selected_alt_text(v).rest, rest) << v;
  }
  EXPECT_EQ(alt_label_text(9800).thousands, "9");
  EXPECT_EQ(alt_label_text(9800).rest, "800");
  EXPECT_EQ(alt_label_text(10000).rest, "000");
  EXPECT_EQ(alt_label_text(500).thousands, "");

  plat::Image img(WIDTH, HEIGHT);
  img.fill(BG);
  draw_alt_tape(img, ALT_TAPE, 9800, fonts().font_alt_h, fonts().font_alt_th, 296);
  EXPECT_TRUE(same_rgb(img.pixel(590, 296), WHITE));   // major tick at 9,800, 31.68 px long
  EXPECT_FALSE(same_rgb(img.pixel(610, 296), WHITE));
  EXPECT_TRUE(same_rgb(img.pixel(580, 321), WHITE));   // minor tick at 9,780: row 321.6
  EXPECT_FALSE(same_rgb(img.pixel(595, 321), WHITE));
}

TEST(AltTape, BugWindowIsAsymmetric) {
  EXPECT_FALSE(alt_bug_polygon(ALT_TAPE, 296, 10000, 10000 - 298.7).empty());
  EXPECT_TRUE(alt_bug_polygon(ALT_TAPE, 296, 10000, 10000 - 298.8).empty());
  EXPECT_FALSE(alt_bug_polygon(ALT_TAPE, 296, 10000, 10000 + 261.2).empty());
  EXPECT_TRUE(alt_bug_polygon(ALT_TAPE, 296, 10000, 10000 + 261.3).empty());
}

TEST(Minimums, BoxLabelAndHighlight) {
  const MinimumsGeometry g = minimums_geometry(ALT_TAPE, ALT_BOX);
  EXPECT_EQ(g.box, (Rect{474, 447, 100, 89}));
  EXPECT_EQ(minimums_text(1500), "01500");
  for (double alt : {500.0, 2500.0, 1500.0}) EXPECT_TRUE(minimums_highlighted(alt, 1500)) << alt;
  for (double alt : {499.9, 2500.1}) EXPECT_FALSE(minimums_highlighted(alt, 1500)) << alt;
  // The label area is yellow near minimums and clear otherwise; the value is cyan.
  const plat::Image near = render_frame(state_with("power_mode=1|alt=1800"));
  const plat::Image far = render_frame(state_with("power_mode=1|alt=9800"));
  EXPECT_TRUE(same_rgb(near.pixel(480, 480), MINS_HIGHLIGHT));
  EXPECT_FALSE(same_rgb(far.pixel(480, 480), MINS_HIGHLIGHT));
  EXPECT_FALSE(same_rgb(render_frame(state_with("power_mode=1|alt=1800|MINS_enabled=0")).pixel(480, 480),
                        MINS_HIGHLIGHT));
  int cyan = 0;
  for (int y = 490; y < 536; ++y)
    for (int x = 474; x < 574; ++x) cyan += same_rgb(far.pixel(x, y), CYAN);
  EXPECT_GT(cyan, 50);
}
