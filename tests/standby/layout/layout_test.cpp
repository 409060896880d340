#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "standby/layout/layout.hpp"

namespace ostra {
namespace {

// Restores the process-wide settings so other tests see the defaults.
struct LayoutGuard {
  ~LayoutGuard() {
    BORDER_TRIM = 0.77;
    FILL_MODE = "widen";
    ALIGN = "left";
    set_panel_size(480, 320);
  }
};

struct LayoutCase {
  const char* name;
  double w, h;
  double trim;
  const char* fill;
  const char* align;
  int panel_w, panel_h, design_w, ostra_w, draw_w, ostra_h, ostra_x, ostra_y;
  double scale;
};

TEST(Layout, PanelTable) {
  LayoutGuard guard;
  const LayoutCase cases[] = {
      {"default widen left", 480, 320, 0.77, "widen", "left", 480, 320, 351, 468, 468, 320, 0, 0, 4.0 / 3},
      {"default widen centre", 480, 320, 0.77, "widen", "centre", 480, 320, 351, 468, 468, 320, 6, 0, 4.0 / 3},
      {"default stretch left", 480, 320, 0.77, "stretch", "left", 480, 320, 320, 427, 468, 320, 0, 0, 4.0 / 3},
      {"default stretch centre", 480, 320, 0.77, "stretch", "centre", 480, 320, 320, 427, 468, 320, 6, 0, 4.0 / 3},
      {"plain 320x240", 320, 240, 0.77, "widen", "left", 320, 240, 320, 320, 320, 240, 0, 0, 1.0},
      {"exact 4:3 640x480", 640, 480, 0.77, "widen", "left", 640, 480, 320, 640, 640, 480, 0, 0, 2.0},
      {"exact 4:3 800x600", 800, 600, 0.77, "stretch", "centre", 800, 600, 320, 800, 800, 600, 0, 0, 2.5},
      {"tall panel centred vertically", 480, 480, 0.77, "widen", "left", 480, 480, 320, 480, 480, 360, 0, 60, 1.5},
      {"below minimum", 100, 100, 0.77, "widen", "left", 160, 120, 320, 160, 160, 120, 0, 0, 0.5},
      {"trim 0", 480, 320, 0.0, "widen", "left", 480, 320, 320, 427, 427, 320, 0, 0, 4.0 / 3},
      {"trim 1", 480, 320, 1.0, "widen", "left", 480, 320, 360, 480, 480, 320, 0, 0, 4.0 / 3},
      {"trim above 1 clamps", 480, 320, 7.0, "widen", "left", 480, 320, 360, 480, 480, 320, 0, 0, 4.0 / 3},
      {"rounding one pixel wider", 482, 320, 1.0, "widen", "centre", 482, 320, 362, 483, 483, 320, -1, 0, 4.0 / 3},
      {"1920x1080 stretch centre", 1920, 1080, 0.77, "stretch", "centre", 1920, 1080, 320, 1440, 1810, 1080, 55, 0, 4.5},
      {"fractional size truncates", 480.9, 320.9, 0.77, "widen", "left", 480, 320, 351, 468, 468, 320, 0, 0, 4.0 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BORDER_TRIM = c.trim;
    FILL_MODE = c.fill;
    ALIGN = c.align;
    const auto [w, h] = set_panel_size(c.w, c.h);
    EXPECT_EQ(w, OSTRA_W);
    EXPECT_EQ(h, OSTRA_H);
    EXPECT_EQ(PANEL_W, c.panel_w);
    EXPECT_EQ(PANEL_H, c.panel_h);
    EXPECT_DOUBLE_EQ(SCALE, c.scale);
    EXPECT_EQ(DESIGN_W, c.design_w);
    EXPECT_EQ(OSTRA_W, c.ostra_w);
    EXPECT_EQ(DRAW_W, c.draw_w);
    EXPECT_EQ(OSTRA_H, c.ostra_h);
    EXPECT_EQ(OSTRA_X, c.ostra_x);
    EXPECT_EQ(OSTRA_Y, c.ostra_y);
  }
}

TEST(Layout, StartsComputedForTheDefaultPanel) {
  // CTest runs each case in a process of its own, so this reads the load-time layout.
  const int w = OSTRA_W, h = OSTRA_H, d = DESIGN_W;
  EXPECT_EQ(w, 468);
  EXPECT_EQ(h, 320);
  EXPECT_EQ(d, 351);
}

TEST(Layout, DesignWidthMovesTheRightHandFurniture) {
  LayoutGuard guard;
  set_design_width(320);
  EXPECT_EQ(std::make_tuple(VSI_X, ALT_X, ATT_L, ATT_R, ADI_CX), std::make_tuple(301, 208, 75, 206, 140));
  set_design_width(351.9);
  EXPECT_EQ(DESIGN_W, 351);
  EXPECT_EQ(std::make_tuple(VSI_X, ALT_X, ATT_R, ADI_CX), std::make_tuple(332, 239, 237, 156));
  set_design_width(100);
  EXPECT_EQ(DESIGN_W, 320);
}

TEST(Layout, ConversionsRoundTiesToEven) {
  LayoutGuard guard;
  set_panel_size(320, 240);
  EXPECT_EQ(S(2.5), 2);
  EXPECT_EQ(S(3.5), 4);
  EXPECT_EQ(S(-2.5), -2);
  EXPECT_EQ(S(2.6), 3);
  EXPECT_DOUBLE_EQ(SF(2.5), 2.5);
  set_panel_size(480, 320);
  // Font pixel sizes on the default panel.
  const double sizes[] = {6, 9, 11, 14, 16, 18, 20, 40};
  const int px[] = {12, 18, 22, 28, 32, 36, 40, 80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(S(sizes[i] * FONT_SCALE), px[i]) << sizes[i];
}

TEST(Layout, MixAndClamp) {
  EXPECT_EQ(mix(Color(0, 0, 0), Color(255, 100, 10), 0.5), Color(127, 50, 5));
  EXPECT_EQ(mix(Color(10, 20, 30), Color(200, 200, 200), -1), Color(10, 20, 30));
  EXPECT_EQ(mix(Color(10, 20, 30), Color(200, 200, 200), 2), Color(200, 200, 200));
  EXPECT_EQ(mix(Color(200, 0, 0), Color(0, 0, 0), 0.5), Color(100, 0, 0));
  EXPECT_EQ(mix(Color(1, 2, 3, 40), Color(1, 2, 3, 90), 0.3).a, 255);  // alpha dropped
  EXPECT_EQ(clampf(5, 0, 1), 1);
  EXPECT_EQ(clampf(-5, 0, 1), 0);
  EXPECT_TRUE(std::isnan(clampf(NAN, 0, 1)));
}

}  // namespace
}  // namespace ostra
