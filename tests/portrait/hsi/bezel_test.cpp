// Bezel strip and annunciations: the strip's corners and recesses, knob texts and
// colours, the badge, the needle-source arrows and the nav texts.
#include <gtest/gtest.h>

#include "hsi_support.hpp"
#include "portrait/hsi/bezel.hpp"
#include "portrait/hsi/menu.hpp"

using namespace pelion;
using namespace pelion::test;

TEST(Bezel, StripCornersReachPastBothEdges) {
  const double expected[12][2] = {{-31.3, 1222.4}, {118.6, 1222.4}, {147.6, 1261.9}, {255.9, 1261.9},
                                  {292.7, 1222.4}, {427.3, 1222.9}, {464.1, 1262.4}, {572.4, 1262.4},
                                  {601.4, 1222.9}, {751.3, 1222.9}, {751.3, 1280.0}, {-31.3, 1279.5}};
  const auto c = bottom_bar_corners(SCREEN_RECT, BEZEL_RATIO);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(c[i].x, expected[i][0], 0.06) << i;
    EXPECT_NEAR(c[i].y, expected[i][1], 0.06) << i;
  }
}

TEST(Bezel, RecessedStripShape) {
  plat::Image img = blank_screen();
  draw_bottom_poly_bar(img, SCREEN_RECT);
  struct Probe {
    int x, y;
    Color c;
  };
  const Probe probes[] = {
      {0, 1250, BLACK},   {719, 1250, BLACK},   // beyond both edges
      {50, 1240, BLACK},  {400, 1240, BLACK},   // raised ends and middle
      {200, 1250, BG},    {500, 1250, BG},      // the two recesses
      {200, 1272, BLACK}, {500, 1272, BLACK},   // strip below the recesses
      {130, 1230, BG},    {130, 1250, BLACK},   // above and below the slanted corner
      {50, 1222, BORDER_GREY},
  };
  for (const Probe& p : probes) EXPECT_TRUE(same_rgb(img.pixel(p.x, p.y), p.c)) << p.x << "," << p.y;
}

TEST(Bezel, KnobTextsAndColours) {
  const std::pair<long long, const char*> right[] = {{0, "ALT"}, {1, "HDG"}, {2, "BARO"}, {5, "BARO"}, {-1, "BARO"},
                                                     {-2, "HDG"}};
  for (auto [mode, text] : right) EXPECT_EQ(right_knob_text(mode), text) << mode;
  EXPECT_EQ(left_knob_text(0), "IAS");
  EXPECT_EQ(left_knob_text(7), "CRS");
  EXPECT_EQ(left_knob_colour(0, 0), KNOB_CYAN);
  EXPECT_EQ(left_knob_colour(1, 0), KNOB_GREEN);
  EXPECT_EQ(left_knob_colour(1, 3.5), HIGHLIGHT_PURPLE);
  EXPECT_EQ(right_knob_colour(0.01), HIGHLIGHT_PURPLE);
  EXPECT_EQ(knob_row_centre_y(SCREEN_RECT), 1245);
  EXPECT_EQ(needle_row_top(SCREEN_RECT), 1219);
}

TEST(Bezel, BadgeOnlyForCourseKnobWithGpsSource) {
  auto badge_pixels = [](long long mode, long long centre) {
    plat::Image img = blank_screen();
    draw_left_knob_label(img, SCREEN_RECT, fonts().font_knob, mode, 0, centre);
    return count_colour(img, {0, 1225, 40, 40}, KNOB_GREEN);
  };
  EXPECT_GT(badge_pixels(1, 3), 300);
  EXPECT_EQ(badge_pixels(0, 3), 0);
  EXPECT_EQ(badge_pixels(1, 2), 0);
}

TEST(Bezel, NeedleSourcesAndNavTexts) {
  const auto arrow = source_arrow(160, 1219, 40);
  EXPECT_DOUBLE_EQ(arrow[0].y, 1219 + 20 - 16);   // head tip
  EXPECT_DOUBLE_EQ(arrow[1].x, 160 + 12);         // head half-width
  EXPECT_DOUBLE_EQ(arrow[2].x, 160 + 3);          // stem half-width: max(2, 24 // 4) // 2

  auto render = [](long long left, long long right) {
    plat::Image img = blank_screen();
    const plat::Font& f = fonts().font_crs_hdg;
    draw_left_needle_selected(img, SCREEN_RECT, f, left);
    draw_leftnav_info(img, f, "112.8", left, leftnav_space(SCREEN_RECT, f, {}));
    draw_right_needle_selected(img, SCREEN_RECT, f, right);
    draw_rightnav_info(img, f, "EGCN", right, rightnav_space(SCREEN_RECT, f, hotkey_geometry({0, 640, 720, 640}).column));
    return img;
  };
  const plat::Image none = render(0, 0), both = render(3, 1);
  // Arrows whatever the source: the solid one filled at its stem, the hollow one not.
  EXPECT_TRUE(same_rgb(none.pixel(160, 1245), KNOB_CYAN));
  EXPECT_TRUE(same_rgb(none.pixel(560, 1245), BG));
  EXPECT_GT(count_colour(none, {540, 1219, 40, 40}, KNOB_CYAN), 20);
  // Names beside the arrows and nav texts above them only with a source.
  EXPECT_EQ(count_colour(none, {180, 1219, 100, 40}, KNOB_CYAN), 0);
  EXPECT_EQ(count_colour(none, {100, 1180, 520, 43}, NAV_TEXT_GREEN), 0);
  EXPECT_GT(count_colour(both, {180, 1219, 100, 40}, KNOB_CYAN), 50);   // "GPS1" right of the left arrow
  EXPECT_GT(count_colour(both, {440, 1219, 100, 40}, KNOB_CYAN), 50);   // "VOR1" left of the right arrow
  EXPECT_GT(count_colour(both, {120, 1180, 120, 43}, NAV_TEXT_GREEN), 50);
  EXPECT_GT(count_colour(both, {480, 1180, 120, 43}, NAV_TEXT_GREEN), 50);
  EXPECT_EQ(count_colour(both, {0, 1223, 720, 57}, NAV_TEXT_GREEN), 0);   // nav texts end at y 1223
}
