// Attitude display: geometry at the worked values and pixel probes of each element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "portrait/attitude/attitude_rect.hpp"
#include "portrait/attitude/bank_scale.hpp"
#include "portrait/attitude/deviation.hpp"
#include "portrait/attitude/flight_director.hpp"
#include "portrait/attitude/horizon_symbol.hpp"
#include "portrait/attitude/roll_pointer.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::blank_screen;
using pelion::test::count_colour;
using pelion::test::fonts;
using pelion::test::render_frame;
using pelion::test::same_rgb;
using pelion::test::state_with;

namespace {

const Rect ATT{0, 0, 720, 640};

}  // namespace

TEST(Attitude, HorizonRowsAtZeroPitchAndBeyondTheLayer) {
  plat::Image img = blank_screen();
  draw_attitude_rect(img, ATT, 0, 0, fonts().font_alt_h);
  // Horizon 22.4 px above the centre (y 297.6), 3 px wide: rows 296 to 298.
  EXPECT_TRUE(same_rgb(img.pixel(150, 295), SKY));
  for (int y : {296, 297, 298}) EXPECT_TRUE(same_rgb(img.pixel(150, y), WHITE)) << y;
  EXPECT_TRUE(same_rgb(img.pixel(150, 299), GROUND));
  EXPECT_TRUE(same_rgb(img.pixel(150, 700), BG));   // clipped to the rectangle

  plat::Image up = blank_screen(), down = blank_screen();
  draw_attitude_rect(up, ATT, 40, 0, fonts().font_alt_h);
  draw_attitude_rect(down, ATT, -40, 0, fonts().font_alt_h);
  EXPECT_EQ(count_colour(up, {0, 0, 720, 640}, GROUND), 0);
  EXPECT_EQ(count_colour(down, {0, 0, 720, 640}, SKY), 0);
}

// Where the layer is said to cover its rectangle, the frame paints no background under it
// and the attitude display fills the rectangle plainly: the turned layer, drawn on its own
// over magenta, must then leave no pixel of the rectangle uncovered, edges included.
TEST(Attitude, CoveredRectangleReallyLiesInsideTheTurnedLayer) {
  const PitchLayer L = pitch_layer(ATT, 0);
  const double cx = ATT.centerx(), cy = ATT.centery();
  bool some_covered = false, some_not = false;
  for (int roll = -180; roll <= 180; ++roll) {
    if (!attitude_covers_rect(ATT, roll)) {
      some_not = true;
      continue;
    }
    some_covered = true;
    const double a = roll * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    std::vector<PointF> layer;
    for (const auto& [x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
      const double lx = x * L.w / 2.0, ly = y * L.h / 2.0;
      layer.push_back({cx + ca * lx - sa * ly, cy + sa * lx + ca * ly});
    }
    plat::Image img(WIDTH, HEIGHT);
    img.fill({255, 0, 255});
    img.polygon(layer, WHITE);
    EXPECT_EQ(count_colour(img, ATT, WHITE), ATT.w * ATT.h) << "roll " << roll;
  }
  EXPECT_TRUE(some_covered);
  EXPECT_TRUE(some_not);   // the corners do uncover near some angles
}

// The plain fill under a covered layer changes nothing a pilot sees: over either
// background the picture is the same.
TEST(Attitude, CoveredLayerHidesWhatLiesBeneath) {
  for (double pitch : {0.0, 25.0, -90.0}) {
    for (double roll : {0.0, 30.0, -150.0}) {
      ASSERT_TRUE(attitude_covers_rect(ATT, roll));
      plat::Image over_bg = blank_screen(), over_magenta(WIDTH, HEIGHT);
      over_magenta.fill({255, 0, 255});
      draw_attitude_rect(over_bg, ATT, pitch, roll, fonts().font_alt_h);
      draw_attitude_rect(over_magenta, ATT, pitch, roll, fonts().font_alt_h);
      bool same = true;
      for (int y = ATT.y; y < ATT.bottom() && same; ++y)
        same = std::memcmp(over_bg.data() + y * over_bg.stride() + ATT.x * 4,
                           over_magenta.data() + y * over_magenta.stride() + ATT.x * 4,
                           static_cast<size_t>(ATT.w) * 4) == 0;
      EXPECT_TRUE(same) << "pitch " << pitch << " roll " << roll;
    }
  }
}

// Sky lies above the turned horizon and ground below it in every pixel, also where the
// rows clear of the horizon go in as plain fills: no pixel more than two from the border
// may carry the other side's colour (marks and labels are white).
TEST(Attitude, SkyAndGroundSidesHoldAtAnyRollAndPitch) {
  int checked = 0;
  for (double pitch : {0.0, 7.5, 25.0, -40.0, 60.0}) {
    for (double roll : {0.0, 3.0, -20.0, 30.0, 88.0, 90.0, -135.0, 179.0}) {
      if (!attitude_covers_rect(ATT, roll)) continue;
      ++checked;
      const PitchLayer L = pitch_layer(ATT, pitch);
      plat::Image img = blank_screen();
      draw_attitude_rect(img, ATT, pitch, roll, fonts().font_alt_h);
      const double a = roll * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
      const double hy = std::clamp(L.horizon_y, 0.0, double(L.h));
      int wrong = 0;
      for (int y = ATT.y; y < ATT.bottom(); ++y) {
        for (int x = ATT.x; x < ATT.right(); ++x) {
          const double dx = x + 0.5 - ATT.centerx(), dy = y + 0.5 - ATT.centery();
          const double ly = -sa * dx + ca * dy + L.sy;
          if (std::fabs(ly - hy) < 2.5) continue;
          wrong += same_rgb(img.pixel(x, y), ly < hy ? GROUND : SKY);
        }
      }
      EXPECT_EQ(wrong, 0) << "pitch " << pitch << " roll " << roll;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(Attitude, PitchMarksAndLabels) {
  const PitchLayer L = pitch_layer(ATT, 0);
  EXPECT_EQ(L.w, 1080);
  EXPECT_EQ(L.h, 960);
  EXPECT_DOUBLE_EQ(L.k, 16);
  const auto marks = pitch_marks(L, 1e9);
  EXPECT_EQ(marks.size(), 72u);
  for (const auto& m : marks) {
    if (m.deg == 10) {
      EXPECT_DOUBLE_EQ(m.y, 480 - 160 - 22.4);
      EXPECT_DOUBLE_EQ(m.half_len, 64.8);
      EXPECT_TRUE(m.labelled);
    }
    if (m.deg == -7.5) {
      EXPECT_EQ(m.width, 1);
    }
    if (m.deg == -15) {
      EXPECT_FALSE(m.labelled);
    }
  }
  // The +10 mark on screen: row 320 - 182.4 = 137.6, white from x 360-64.8 to 360+64.8.
  plat::Image img = blank_screen();
  draw_attitude_rect(img, ATT, 0, 0, fonts().font_alt_h);
  EXPECT_TRUE(same_rgb(img.pixel(300, 137), WHITE));
  EXPECT_TRUE(same_rgb(img.pixel(426, 137), SKY));
  // Labels of +10 and -10 sit 8 px beyond each end of the line.
  EXPECT_GT(count_colour(img, {260, 120, 27, 36}, WHITE), 20);
  EXPECT_GT(count_colour(img, {433, 440, 40, 36}, WHITE), 20);
}

TEST(Attitude, HorizonSymbolAndWingBars) {
  EXPECT_EQ(horizon_symbol_rect(ATT), (Rect{252, 294, 216, 39}));
  const auto [left, right] = horizon_wing_bars(horizon_symbol_rect(ATT));
  EXPECT_EQ(left, (Rect{197, 295, 64, 6}));
  EXPECT_EQ(right, (Rect{453, 295, 64, 6}));
  plat::Image img = blank_screen();
  draw_horizon_symbol(img, ATT);
  EXPECT_TRUE(same_rgb(img.pixel(230, 298), SYMBOL_BRIGHT));
  EXPECT_TRUE(same_rgb(img.pixel(197, 295), SYMBOL_OUTLINE));
  EXPECT_TRUE(same_rgb(img.pixel(360, 320), SYMBOL_DARK));    // centre piece above the notch
  EXPECT_TRUE(same_rgb(img.pixel(360, 330), BG));             // notch cut up into the base
  EXPECT_TRUE(same_rgb(img.pixel(300, 330), SYMBOL_DARK));
}

TEST(Attitude, FlightDirectorPlacementAndVisibility) {
  EXPECT_EQ(fd_offset_px(ATT, 5, 0), -80);
  EXPECT_EQ(fd_offset_px(ATT, 97.9, 0), -320);   // clamped to 20 degrees
  EXPECT_EQ(fd_offset_px(ATT, -0.01, 0), 0);     // truncated toward zero
  EXPECT_DOUBLE_EQ(fd_turn_deg(50, 0), 30);
  EXPECT_DOUBLE_EQ(fd_turn_deg(5, 10), -5);
  const Rect area{0, 0, 720, 640};
  EXPECT_GT(count_colour(render_frame(state_with("power_mode=1")), area, FD_BRIGHT), 500);
  EXPECT_GT(count_colour(render_frame(state_with("power_mode=1|pitch_cmd=97.9")), area, FD_BRIGHT), 500);
  EXPECT_EQ(count_colour(render_frame(state_with("power_mode=1|pitch_cmd=98")), area, FD_BRIGHT), 0);
  EXPECT_EQ(count_colour(render_frame(state_with("power_mode=1|roll_cmd=120")), area, FD_BRIGHT), 0);
}

TEST(Attitude, RollPointerAndBankScale) {
  const auto level = roll_pointer_geometry(ATT, 0);
  EXPECT_DOUBLE_EQ(level.pivot.y, 322);   // the bank scale's own centre
  EXPECT_DOUBLE_EQ(level.tip.x, 360);
  EXPECT_DOUBLE_EQ(level.tip.y, 322 - (307 - 28));
  const auto steep = roll_pointer_geometry(ATT, 75), limit = roll_pointer_geometry(ATT, 30);
  EXPECT_DOUBLE_EQ(steep.tip.x, limit.tip.x);
  EXPECT_GT(limit.tip.x, 360);   // clockwise for positive roll

  const BankScaleGeometry g = bank_scale_geometry(ATT);
  EXPECT_DOUBLE_EQ(g.centre.y, 322);
  ASSERT_EQ(g.ticks.size(), 6u);
  EXPECT_NEAR(g.ticks.back().outer.x, 360 + 153.5, 1e-9);
  EXPECT_NEAR(g.ticks.back().inner.y, 322 - std::cos(M_PI / 6) * (307 - 28.8), 1e-9);
  EXPECT_DOUBLE_EQ(g.index[0].y, 15);
  EXPECT_DOUBLE_EQ(g.index[2].y, 37);

  plat::Image img = blank_screen();
  draw_bank_scale(img, ATT);
  draw_roll_pointer(img, ATT, 0);
  EXPECT_TRUE(same_rgb(img.pixel(360, 15), WHITE));   // index base row
  EXPECT_TRUE(same_rgb(img.pixel(360, 14), BG));
  EXPECT_TRUE(same_rgb(img.pixel(506, 69), WHITE));   // middle of the +30 tick
  EXPECT_TRUE(same_rgb(img.pixel(360, 55), WHITE));   // pointer triangle under its tip
  EXPECT_TRUE(same_rgb(img.pixel(360, 40), BG));      // clear of the zero index above it
}

// The pointer shows the bank the scale reads: at each tick's bank its tip lies on that
// tick's ray from the scale's centre, and at the +-30 degree limit on the tick itself.
TEST(Attitude, RollPointerPointsAtTheTickOfItsBank) {
  for (const Rect att : {ATT, Rect{0, 0, 360, 320}, Rect{40, 10, 1080, 960}}) {
    const BankScaleGeometry g = bank_scale_geometry(att);
    for (const BankTick& t : g.ticks) {
      const PointF tip = roll_pointer_geometry(att, t.angle_deg).tip;
      const double dx = t.outer.x - t.inner.x, dy = t.outer.y - t.inner.y, len = std::hypot(dx, dy);
      // Distance of the tip from the tick's line, and how far along it (0 inner, 1 outer).
      const double off_line = std::fabs(dx * (tip.y - t.inner.y) - dy * (tip.x - t.inner.x)) / len;
      const double along = (dx * (tip.x - t.inner.x) + dy * (tip.y - t.inner.y)) / (len * len);
      EXPECT_LT(off_line, 1e-6) << att.h << " " << t.angle_deg;
      if (std::abs(t.angle_deg) == 30) {
        EXPECT_GE(along, 0) << att.h;
        EXPECT_LE(along, 1) << att.h;
      }
    }
  }
  // In pixels: at 30 degrees the tick's white begins right beyond the pointer's tip.
  plat::Image img = blank_screen();
  draw_bank_scale(img, ATT);
  const PointF tip = roll_pointer_geometry(ATT, 30).tip;
  const double s = 0.5, c = std::sqrt(3.0) / 2;   // outward along the 30 degree ray
  EXPECT_TRUE(same_rgb(img.pixel(int(tip.x + 2 * s), int(tip.y - 2 * c)), WHITE));
  plat::Image with = blank_screen();
  draw_roll_pointer(with, ATT, 30);
  EXPECT_TRUE(same_rgb(with.pixel(int(tip.x - 6 * s), int(tip.y + 6 * c)), WHITE));
}

TEST(Attitude, DeviationDiamondsAndColours) {
  struct Case {
    bool lateral;
    double value;
    int x, y;
    Color colour;
  };
  const Case cases[] = {
      {true, 0.0, 360, 563, DIAMOND_GREEN},   {true, 1.0, 486, 563, DIAMOND_GREEN},
      {true, 1.2, 486, 563, DIAMOND_OFF_SCALE}, {true, -2.5, 234, 563, DIAMOND_OFF_SCALE},
      {false, 0.5, 540, 240, DIAMOND_GREEN},  {false, 99.5, 540, 184, DIAMOND_OFF_SCALE},
      {false, -5, 540, 408, DIAMOND_OFF_SCALE}};
  for (const Case& c : cases) {
    plat::Image img = blank_screen();
    if (c.lateral) draw_cdi(img, ATT, c.value);
    else draw_glideslope(img, ATT, c.value);
    // The diamond covers its centre and a point just off it, away from the centre line.
    EXPECT_TRUE(same_rgb(img.pixel(c.x + (c.lateral ? 4 : 3), c.y + (c.lateral ? 0 : 4)), c.colour))
        << c.lateral << " " << c.value;
  }
  EXPECT_EQ(cdi_geometry(ATT, 0).box, (Rect{216, 552, 288, 23}));
  EXPECT_EQ(glideslope_geometry(ATT, 0).box, (Rect{528, 168, 25, 256}));
  EXPECT_DOUBLE_EQ(cdi_geometry(ATT, 0).dots[1].x, 297);
  EXPECT_DOUBLE_EQ(glideslope_geometry(ATT, 0).dots[1].y, 352);
}

TEST(Attitude, DeviationScalesFollowGuidanceState) {
  const Rect cdi_box{216, 552, 288, 23}, gs_box{528, 168, 25, 256};
  auto shown = [](const plat::Image& img, Rect box) {
    return count_colour(img, box, DIAMOND_GREEN) + count_colour(img, box, DIAMOND_OFF_SCALE) > 0;
  };
  const struct {
    const char* datagram;
    bool cdi, gs;
  } cases[] = {{"power_mode=1|to_from_state=0", false, false},
               {"power_mode=1|to_from_state=1", true, true},
               {"power_mode=1|to_from_state=1|gs_norm=99", true, false},
               {"power_mode=1|to_from_state=2|cdi_norm=2.0", false, true},
               {"power_mode=1|to_from_state=1|cdi_norm=-2.0", true, true}};
  for (const auto& c : cases) {
    const plat::Image img = render_frame(state_with(c.datagram));
    EXPECT_EQ(shown(img, cdi_box), c.cdi) << c.datagram;
    EXPECT_EQ(shown(img, gs_box), c.gs) << c.datagram;
  }
}
