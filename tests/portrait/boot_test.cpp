// Boot sequence phases and pages, and the loop timers that drive them.
#include <gtest/gtest.h>

#include "portrait/boot/boot.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::render_frame;
using pelion::test::same_rgb;
using pelion::test::state_with;

TEST(Boot, PhaseAtBoundaries) {
  const std::pair<double, BootPhase> cases[] = {
      {0.0, BootPhase::Dark},       {0.79, BootPhase::Dark},     {0.8, BootPhase::Splash},
      {2.99, BootPhase::Splash},    {3.0, BootPhase::Warning},   {6.5, BootPhase::SelfTest},
      {12.99, BootPhase::SelfTest}, {13.0, BootPhase::Align},    {15.5, BootPhase::CrossCheck},
      {15.99, BootPhase::CrossCheck}, {16.0, BootPhase::Done}};
  for (auto [t, p] : cases) EXPECT_EQ(boot_phase(t), p) << t;
}

TEST(Boot, SelfTestRowsAndBar) {
  const SelfTestView start = self_test_view(6.5);
  for (bool d : start.done) EXPECT_FALSE(d);
  EXPECT_EQ(start.percent, 0);
  const SelfTestView mid = self_test_view(8.3);
  EXPECT_TRUE(mid.done[0]);
  EXPECT_FALSE(mid.done[1]);
  EXPECT_EQ(mid.percent, 51);
  EXPECT_EQ(self_test_view(10.0).percent, 100);
  EXPECT_FALSE(self_test_view(10.99).done[4]);
  EXPECT_TRUE(self_test_view(11.0).done[4]);
}

TEST(Boot, AlignDots) {
  EXPECT_EQ(align_active_dot(13.0), 4);
  EXPECT_EQ(align_active_dot(13.25), 5);
  EXPECT_EQ(align_active_dot(15.49), 5);   // whole part of 21.96 is 21, and 21 mod 8 is 5
  const auto top = align_dot_centre(0, SCREEN_RECT), bottom = align_dot_centre(4, SCREEN_RECT);
  EXPECT_EQ(top.x, 360);
  EXPECT_EQ(top.y, 1006);       // 1049.6 - 43.2
  EXPECT_EQ(bottom.y, 1092);    // 1049.6 + 43.2
  EXPECT_EQ(align_dot_centre(2, SCREEN_RECT).x, 446);
}

TEST(Boot, PagesAtWorkedPixels) {
  const State on = state_with("power_mode=1");
  // Dark phase: black; splash: the grey plate at x 109..611, y 237..466.
  EXPECT_TRUE(same_rgb(render_frame(on, 0.5).pixel(360, 640), {0, 0, 0}));
  const plat::Image splash = render_frame(on, 1.0);
  EXPECT_TRUE(same_rgb(splash.pixel(115, 245), {200, 200, 200}));
  EXPECT_TRUE(same_rgb(splash.pixel(109, 350), {240, 240, 240}));   // 2-pixel white outline
  EXPECT_TRUE(same_rgb(splash.pixel(107, 350), {10, 10, 15}));
  // Warning: yellow outline at the box's left edge x 44.
  const plat::Image warn = render_frame(on, 4.0);
  EXPECT_TRUE(same_rgb(warn.pixel(44, 640), {255, 220, 0}));
  EXPECT_TRUE(same_rgb(warn.pixel(50, 640), {40, 40, 40}));
  // Self-test at 8.3 s: the bar is cyan to 51.4% of its 540 pixels from x 90.
  const plat::Image test = render_frame(on, 8.3);
  EXPECT_TRUE(same_rgb(test.pixel(100, 932), {0, 220, 220}));
  EXPECT_TRUE(same_rgb(test.pixel(90 + 276, 932), {0, 220, 220}));
  EXPECT_TRUE(same_rgb(test.pixel(90 + 280, 932), {50, 50, 50}));
  // Align at 13.0 s: red flag, dot 4 (bottom) white, dot 0 grey.
  const plat::Image align = render_frame(on, 13.0);
  EXPECT_TRUE(same_rgb(align.pixel(170, 290), {220, 0, 0}));
  EXPECT_TRUE(same_rgb(align.pixel(360, 1092), {240, 240, 240}));
  EXPECT_TRUE(same_rgb(align.pixel(360, 1006), {60, 60, 60}));
  // Cross-check: background with the red prompt.
  const plat::Image cross = render_frame(on, 15.7);
  EXPECT_TRUE(same_rgb(cross.pixel(10, 10), {20, 20, 25}));
  bool red = false;
  for (int x = 100; x < 620 && !red; ++x) red = same_rgb(cross.pixel(x, 601 + 20), {220, 0, 0});
  EXPECT_TRUE(red);
}

TEST(Boot, OffScreenIsBlackAndOtherPowerModesNeitherBlankNorBoot) {
  EXPECT_TRUE(same_rgb(render_frame(state_with("power_mode=0")).pixel(360, 100), {0, 0, 0}));
  // power_mode 2 past the boot keeps drawing the instruments (not black).
  EXPECT_FALSE(same_rgb(render_frame(state_with("power_mode=2"), 20.0).pixel(360, 100), {0, 0, 0}));
}

namespace {
LoopTimers run(std::initializer_list<std::pair<const char*, double>> frames) {
  LoopTimers t;
  for (auto [datagram, dt] : frames) t.advance(state_with(datagram), dt);
  return t;
}
}  // namespace

TEST(LoopTimers, BootTimerAcrossPowerCycles) {
  // On from the first frame boots too.
  EXPECT_DOUBLE_EQ(run({{"power_mode=1", 0.5}, {"power_mode=1", 0.5}}).boot_timer, 1.0);
  // 1, 0, 1 restarts at zero; off frames do not advance it.
  EXPECT_DOUBLE_EQ(run({{"power_mode=1", 5}, {"power_mode=0", 1}, {"power_mode=1", 0.25}}).boot_timer, 0.25);
  // Another power mode holds the timer where it stands and does not restart it after.
  EXPECT_DOUBLE_EQ(run({{"power_mode=1", 3}, {"power_mode=2", 4}, {"power_mode=1", 1}}).boot_timer, 4.0);
  // Off at start stands at zero.
  EXPECT_DOUBLE_EQ(run({{"power_mode=0", 3}}).boot_timer, 0.0);
}

TEST(LoopTimers, KnobAndBaroHighlights) {
  // A knob change lights its label for 10 s; a second change restarts the 10 s.
  LoopTimers t = run({{"LeftKnobMode=1", 0.1}, {"LeftKnobMode=1", 6}, {"LeftKnobMode=0", 0.0}});
  EXPECT_DOUBLE_EQ(t.left_knob_mode_timer, 10.0);
  EXPECT_DOUBLE_EQ(t.right_knob_mode_timer, 0.0);
  t.advance(state_with("LeftKnobMode=0"), 11);
  EXPECT_DOUBLE_EQ(t.left_knob_mode_timer, 0.0);
  // The first frame only records the baro setting, whatever it holds.
  EXPECT_DOUBLE_EQ(run({{"baro_hpa=990", 0.1}}).baro_timer, 0.0);
  EXPECT_DOUBLE_EQ(run({{"baro_hpa=990", 0.1}, {"baro_hpa=991", 1}}).baro_timer, 9.0);
  EXPECT_DOUBLE_EQ(run({{"", 0.1}, {"baro_mode=1", 2}}).baro_timer, 8.0);
  // Timers run while the power is off.
  EXPECT_DOUBLE_EQ(run({{"power_mode=0|RightKnobMode=2", 4}}).right_knob_mode_timer, 6.0);
}

TEST(LoopTimers, PreviousValuesLagOneFrame) {
  LoopTimers t;
  t.advance(state_with("alt=100|current_ias=50"), 0.016);
  EXPECT_EQ(t.prev_alt, 0);
  t.advance(state_with("alt=200|current_ias=60"), 0.016);
  EXPECT_EQ(t.prev_alt, 100);
  EXPECT_EQ(t.prev_ias, 50);
}
