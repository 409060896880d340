// The screens the model draws itself, probed on an off-screen canvas at the default panel.
#include <gtest/gtest.h>

#include "standby/layout/layout.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

using testing::ModelTest;

bool close_to(Color a, Color b, int tol = 0) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Pixels in a box that are not black.
int lit_in(const plat::Image& img, plat::Rect r) {
  int n = 0;
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) n += img.pixel(x, y) != Color(0, 0, 0);
  return n;
}

class ScreensTest : public ModelTest {
 protected:
  plat::Image canvas{OSTRA_W, OSTRA_H};
};

TEST_F(ScreensTest, WaitingScreenIsGreyTextAtTheCentre) {
  m().draw(canvas);
  const int cx = OSTRA_W / 2, cy = OSTRA_H / 2;
  bool grey = false;
  for (int y = cy - 8; y <= cy + 8; ++y)
    for (int x = cx - 40; x <= cx + 40; ++x) grey |= close_to(canvas.pixel(x, y), GREY, 2);
  EXPECT_TRUE(grey);
  EXPECT_EQ(lit_in(canvas, {0, 0, OSTRA_W, cy - S(14)}), 0);   // nothing above the text line
  m().backlight = 10;
  m().draw(canvas);
  EXPECT_GT(lit_in(canvas, {cx - 40, cy - 8, 80, 16}), 0);      // never dimmed
}

TEST_F(ScreensTest, PowerOffIsBlack) {
  m().update(0, Value::parse(R"({"power": false})"));
  m().draw(canvas);
  EXPECT_EQ(lit_in(canvas, canvas.rect()), 0);
}

TEST_F(ScreensTest, SplashBarFillsWithBootTime) {
  m().connected = true;
  m().booting = true;
  m().boot_t = 1.0;
  m().draw(canvas);
  const int cx = OSTRA_W / 2, cy = OSTRA_H / 2;
  const plat::Rect bar{cx - S(120) / 2, cy + S(34), S(120), S(5)};
  EXPECT_EQ(canvas.pixel(bar.x, bar.y), GREY);                 // outline
  const int filled = static_cast<int>((bar.w - 2) * 0.4);
  const int row = bar.y + bar.h / 2;
  EXPECT_EQ(canvas.pixel(bar.x + 1, row), WHITE);
  EXPECT_EQ(canvas.pixel(bar.x + filled, row), WHITE);
  EXPECT_EQ(canvas.pixel(bar.x + filled + 1, row), BLACK);
  EXPECT_GT(lit_in(canvas, {cx - S(40), cy - S(14) - S(20), S(80), S(40)}), 0);  // the logo
}

TEST_F(ScreensTest, AligningWhileBootingWhateverThePage) {
  m().connected = true;
  m().booting = true;
  m().boot_t = 5.0;
  m().page = "HSI";
  m().draw(canvas);
  // Inside the attitude area, clear of the tapes, bars and roll scale drawn over the screen.
  EXPECT_EQ(canvas.pixel(static_cast<int>(SF(ADI_CX)), static_cast<int>(SF(85))), DKGREY);
  bool amber = false;
  const int x0 = static_cast<int>(SF(ADI_CX)) - 40, y0 = static_cast<int>(SF(ADI_CY - 9)) - 6;
  for (int y = y0; y < y0 + 12; ++y)
    for (int x = x0; x < x0 + 80; ++x) amber |= close_to(canvas.pixel(x, y), AMBER, 2);
  EXPECT_TRUE(amber);
  m().update(3.5);
  EXPECT_FALSE(m().booting);
  m().draw(canvas);
  EXPECT_EQ(canvas.pixel(2, 2), BLACK);  // the HSI page again
}

TEST_F(ScreensTest, AttitudeFailCross) {
  m().connected = true;
  m().att_valid = false;
  m().page = "PFD";
  m().draw(canvas);
  // The cross passes through its own midpoint, off the text.
  const double x = SF(ADI_CX - 40), y = SF(50 + 35);
  EXPECT_EQ(canvas.pixel(static_cast<int>(x), static_cast<int>(y)), RED);
  EXPECT_EQ(canvas.pixel(static_cast<int>(SF(ADI_CX)), static_cast<int>(SF(85))), DKGREY);
}

TEST_F(ScreensTest, BacklightDimmingAlpha) {
  struct Case {
    int backlight;
    int alpha;
  };
  for (auto c : {Case{100, 0}, Case{150, 0}, Case{90, 25}, Case{50, 127}, Case{10, 229}, Case{5, 242},
                 Case{-20, 242}}) {
    SCOPED_TRACE(c.backlight);
    plat::Image white(4, 4);
    white.clear(WHITE);
    m().backlight = c.backlight;
    m()._draw_backlight_dim(white);
    EXPECT_NEAR(white.pixel(1, 1).r, 255 - c.alpha, 1);
  }
}

}  // namespace
}  // namespace ostra
