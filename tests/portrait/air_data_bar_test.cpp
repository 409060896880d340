// Air data bar: texts, placement, wind arrow and the baro highlight.
#include <gtest/gtest.h>

#include "portrait/attitude/air_data_bar.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::render_frame;
using pelion::test::same_rgb;
using pelion::test::state_with;

TEST(AirDataBar, Texts) {
  EXPECT_EQ(format_baro(1013, true), (std::pair<std::string, std::string>{"29.91", "in"}));
  EXPECT_EQ(format_baro(1013, false), (std::pair<std::string, std::string>{"1013", "hPa"}));
  EXPECT_EQ(format_baro(1013.9, false).first, "1013");
  EXPECT_EQ(format_oat(12, false), (std::pair<std::string, std::string>{"12", "\u00b0C"}));
  EXPECT_EQ(format_oat(12, true).first, "53");
  EXPECT_EQ(format_oat(-0.5, false).first, "0");
  EXPECT_EQ(format_oat(-0.5, true).first, "31");
  EXPECT_EQ(format_wind(5, 18.7), "005\u00b0/18");
  EXPECT_EQ(format_wind(270, 0), "270\u00b0/0");
}

TEST(AirDataBar, GridAndOutline) {
  const Rect bar = oas_box_rect({0, 0, 720, 640}, 102);
  EXPECT_EQ(bar, (Rect{0, 538, 720, 102}));
  const OasGrid g = oas_grid(bar);
  EXPECT_EQ(g.top_baseline, 579);
  EXPECT_EQ(g.bottom_baseline, 625);
  EXPECT_EQ(g.left_x, 23);
  EXPECT_EQ(g.mid_left_x, 201);
  EXPECT_EQ(g.mid_right_x, 396);
  EXPECT_EQ(g.right_x, 692);
  plat::Image img(WIDTH, HEIGHT);
  img.fill({0, 0, 255});
  draw_oas_box(img, {0, 0, 720, 640}, 102);
  EXPECT_TRUE(same_rgb(img.pixel(100, 560), BLACK));
  EXPECT_TRUE(same_rgb(img.pixel(360, 580), {0, 0, 255}));   // recess above y 591
  EXPECT_TRUE(same_rgb(img.pixel(360, 600), BLACK));
}

TEST(AirDataBar, WindArrowPointsWithTheWind) {
  const WindArrow up = wind_arrow({100, 100}, 0, 25), left = wind_arrow({100, 100}, 270, 25);
  EXPECT_NEAR(up.head[0].x, 100, 1e-9);
  EXPECT_NEAR(up.head[0].y, 100 - 0.625 * 25, 1e-9);
  EXPECT_NEAR(left.head[0].x, 100 - 0.625 * 25, 1e-9);
  EXPECT_NEAR(left.head[0].y, 100, 1e-9);
  // Shaft and head touch: the head's base lies on the shaft's front.
  EXPECT_NEAR(up.head[1].y, up.shaft[1].y, 1e-9);
}

TEST(AirDataBar, BaroTurnsPurpleWhileTheTimerRuns) {
  auto purple_in_baro = [](double timer) {
    LoopTimers t;
    t.baro_timer = timer;
    const plat::Image img = render_frame(state_with("power_mode=1"), 20.0, t);
    int n = 0;
    for (int y = 540; y < 590; ++y)
      for (int x = 560; x < 700; ++x) n += same_rgb(img.pixel(x, y), BARO_HIGHLIGHT);
    return n;
  };
  EXPECT_GT(purple_in_baro(5.0), 50);
  EXPECT_EQ(purple_in_baro(0.0), 0);
}
