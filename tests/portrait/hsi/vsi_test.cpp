// Vertical speed box and tape: the number text, the non-linear mapping, and pixel probes
// of the bar, its notches and the over-range triangle.
#include <gtest/gtest.h>

#include "hsi_support.hpp"
#include "portrait/hsi/vsi.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

const Rect HSI_AREA{0, 640, 720, 640};
const Rect TAPE = vspeed_tape_rect(HSI_AREA);

plat::Image tape_for(double fpm) {
  plat::Image img = blank_screen();
  draw_vspeed_tape(img, HSI_AREA, fpm, fonts().font_small);
  return img;
}

}  // namespace

TEST(VerticalSpeed, BoxTextUsesTheTrueMinusSign) {
  const std::pair<double, const char*> cases[] = {
      {0, "+0000"},         {-0.4, "\u22120000"}, {500, "+0500"},   {-500, "\u22120500"},
      {1850.2, "+1850"},    {2.5, "+0002"},       {2500, "+2500"},  {9999, "+9999"},
      {-9999.4, "\u22129999"}, {10000, "+9999"},    {-12345, "\u22129999"},   // held at the limit
  };
  for (auto [v, text] : cases) EXPECT_EQ(fpm_text(v), text) << v;
  EXPECT_EQ(fpm_box_rect(HSI_AREA), (Rect{609, 646, 90, 72}));
}

TEST(VerticalSpeed, NonLinearMapping) {
  EXPECT_EQ(TAPE, (Rect{656, 736, 21, 448}));
  const std::pair<double, double> cases[] = {{0, 960},      {100, 943.2},  {500, 876},    {1000, 792},
                                             {1500, 764},   {2000, 736},   {2500, 736},   {-500, 1044},
                                             {-1500, 1156}, {-2000, 1184}, {-12345, 1184}};
  for (auto [fpm, y] : cases) EXPECT_NEAR(vspeed_y(TAPE, fpm), y, 1e-9) << fpm;
}

TEST(VerticalSpeed, ScaleLabelsAndBarByValue) {
  EXPECT_EQ(vspeed_ticks(TAPE, 0).size(), 1u);   // the zero tick alone
  EXPECT_TRUE(vspeed_labels(TAPE, 0).empty());
  EXPECT_EQ(vspeed_ticks(TAPE, 500).size(), 13u);

  // -0.4: the lower scale with its labels, no bar.
  const auto low = vspeed_labels(TAPE, -0.4);
  ASSERT_EQ(low.size(), 3u);
  EXPECT_EQ(low[0].text, "-.5");
  EXPECT_DOUBLE_EQ(low[2].y, 1184);
  EXPECT_FALSE(vspeed_bar(TAPE, -0.4));
  EXPECT_FALSE(vspeed_bar(TAPE, 99.9));

  // Bar 4 px wide, from the zero line to the clamped value.
  EXPECT_EQ(*vspeed_bar(TAPE, 100), (Rect{663, 943, 4, 16}));
  EXPECT_EQ(*vspeed_bar(TAPE, 500), (Rect{663, 876, 4, 84}));
  EXPECT_EQ(vspeed_bar(TAPE, 2500)->y, 736);
  EXPECT_EQ(vspeed_bar(TAPE, -12345)->bottom(), 1184);

  EXPECT_FALSE(vspeed_over_range(TAPE, 2000));
  EXPECT_DOUBLE_EQ((*vspeed_over_range(TAPE, 2500))[0].y, 736);
  EXPECT_DOUBLE_EQ((*vspeed_over_range(TAPE, -2001))[1].y, 1178);
}

TEST(VerticalSpeed, BarAt100FpmIsAboutSeventeenPixelsTall) {
  const plat::Image img = tape_for(100);
  int white = 0;
  for (int y = 930; y < 960; ++y) white += same_rgb(img.pixel(665, y), WHITE);
  EXPECT_GE(white, 15);
  EXPECT_LE(white, 17);
  EXPECT_TRUE(same_rgb(img.pixel(665, 950), WHITE));
  EXPECT_TRUE(same_rgb(img.pixel(665, 943), TICK_CUT));   // the 100 tick notched into its top
  EXPECT_TRUE(same_rgb(img.pixel(665, 941), BG));
  EXPECT_TRUE(same_rgb(tape_for(99.9).pixel(665, 950), BG));
}

TEST(VerticalSpeed, TicksShowAsNotchesAcrossTheBar) {
  const plat::Image img = tape_for(500);
  // Ticks at 100..500 fpm: y 943.2, 926.4, 909.6, 892.8, 876.
  for (int y : {943, 926, 909, 892, 876}) EXPECT_TRUE(same_rgb(img.pixel(664, y), TICK_CUT)) << y;
  for (int y : {950, 935, 918, 900, 884}) EXPECT_TRUE(same_rgb(img.pixel(664, y), WHITE)) << y;
  // Outside the bar the same ticks stay white; the zero line is never cut.
  EXPECT_TRUE(same_rgb(img.pixel(662, 926), WHITE));
  EXPECT_TRUE(same_rgb(img.pixel(664, 960), WHITE));
  EXPECT_TRUE(same_rgb(img.pixel(664, 870), BG));
}

TEST(VerticalSpeed, OverRangeTriangles) {
  const plat::Image up = tape_for(2500), down = tape_for(-12345), in_range = tape_for(1900);
  EXPECT_TRUE(same_rgb(up.pixel(669, 740), WHITE));
  EXPECT_TRUE(same_rgb(up.pixel(658, 739), BG));   // outside the triangle's narrow top
  EXPECT_TRUE(same_rgb(down.pixel(669, 1181), WHITE));
  EXPECT_TRUE(same_rgb(down.pixel(664, 1100), WHITE));   // full-length bar
  EXPECT_TRUE(same_rgb(in_range.pixel(669, 740), BG));
}
