// Drum arithmetic and the readout boxes.
#include <gtest/gtest.h>

#include "portrait/attitude/drums.hpp"
#include "portrait/attitude/value_boxes.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::fonts;
using pelion::test::same_rgb;

TEST(Drums, GatedRollStandsThenRollsInItsGate) {
  struct Case {
    double value, prev, place, gate, expected;
  };
  const Case cases[] = {
      {105.3, 105.0, 10, 0.1, 0.0},      // tens stand at 0
      {99.5, 99.0, 10, 0.1, 9.5},        // half-way through the last knot of the ten
      {99.5, 100.0, 10, 0.1, 9.5},       // falling gives the same position
      {99.5, 99.0, 100, 0.01, 0.5},      // hundreds: blank half-way to "1"
      {9985, 9980, 100, 0.1, 9.0},       // gate opens only from 9,990
      {9995, 9990, 100, 0.1, 9.5},
      {9995, 9999, 100, 0.1, 9.5},
      {189.95, 189.0, 10, 0.1, 8.95},
      {90.0, 89.0, 10, 0.15, 9.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(gated_roll(c.value, c.prev, c.place, c.gate), c.expected, 1e-9) << c.value << " " << c.prev;
}

TEST(Drums, ReadoutPositions) {
  const IasDrums at_995 = ias_drum_positions(99.5, 99.4);
  EXPECT_NEAR(at_995.hundreds, 0.5, 1e-9);
  EXPECT_NEAR(at_995.tens, 9.5, 1e-9);
  EXPECT_NEAR(at_995.ones, 9.5, 1e-9);
  const IasDrums at_1053 = ias_drum_positions(105.3, 105.3);
  EXPECT_EQ(at_1053.hundreds, 1);
  EXPECT_EQ(at_1053.tens, 0);
  EXPECT_NEAR(at_1053.ones, 5.3, 1e-9);
  EXPECT_FALSE(ias_drum_positions(9.9, 9.9).tens_shown);
  EXPECT_TRUE(ias_drum_positions(10.0, 9.9).tens_shown);
  EXPECT_EQ(ias_drum_positions(-20, 0).ones, 0);

  const AltDrums at_500 = alt_drum_positions(500, 500);
  EXPECT_EQ(at_500.ten_thousands, 0);
  EXPECT_EQ(at_500.thousands, 0);
  EXPECT_EQ(at_500.hundreds, 5);
  EXPECT_EQ(at_500.tens, 0);
  const AltDrums at_9985 = alt_drum_positions(9985, 9980);
  EXPECT_NEAR(at_9985.ten_thousands, 0.25, 1e-9);
  EXPECT_NEAR(at_9985.thousands, 9.25, 1e-9);
  EXPECT_EQ(at_9985.hundreds, 9);
  EXPECT_NEAR(at_9985.tens, 4.25, 1e-9);   // a quarter of the way from "80" to "00"
}

// The altitude readout across its whole range: at and around every carry, and at and
// past both limits (held there, flagged for amber). Positions are drum rows: a whole
// number is that digit standing still; the tens drum counts rows of 20 feet, and row 10
// is the "99" reached only in the last 20 feet below the upper limit.
TEST(Drums, AltitudeAtEveryCarryAndLimit) {
  struct Case {
    double alt, prev, ten_thousands, thousands, hundreds, tens;
    bool negative, beyond;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, false, false},
      {980, 970, 0, 0, 9, 4, false, false},            // thousands start to roll
      {990, 980, 0, 0.5, 9, 4.5, false, false},
      {1000, 990, 0, 1, 0, 0, false, false},
      {9985, 9980, 0.25, 9.25, 9, 4.25, false, false},
      {9999, 9990, 0.95, 9.95, 9.9, 4.95, false, false},
      {10000, 9999, 1, 0, 0, 0, false, false},
      {99979, 99970, 9, 9, 9, 3.95, false, false},     // the last ordinary cell
      {99980, 99979, 9, 9, 9, 9, false, false},        // from here nothing carries
      {99999, 99990, 9, 9, 9, 10, false, false},       // reads 99,999
      {100000, 99999, 9, 9, 9, 10, false, true},       // held at the limit
      {120000, 0, 9, 9, 9, 10, false, true},
      {-20, 0, 0, 0, 0, 1, true, false},               // magnitude with a minus sign
      {-500, -400, 0, 0, 5, 0, true, false},
      {-980, -970, 0, 0, 9, 4, true, false},
      {-1000, -990, 0, 1, 0, 0, true, false},           // the lower limit reads -1,000
      {-1500, 0, 0, 1, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    const AltDrums p = alt_drum_positions(c.alt, c.prev);
    SCOPED_TRACE(c.alt);
    EXPECT_NEAR(p.ten_thousands, c.ten_thousands, 1e-9);
    EXPECT_NEAR(p.thousands, c.thousands, 1e-9);
    EXPECT_NEAR(p.hundreds, c.hundreds, 1e-9);
    EXPECT_NEAR(p.tens, c.tens, 1e-9);
    EXPECT_EQ(p.negative, c.negative);
    EXPECT_EQ(p.beyond, c.beyond);
  }
}

TEST(Drums, AirspeedAtEveryCarryAndLimit) {
  struct Case {
    double ias, hundreds, tens, ones;
    bool beyond;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false},         {-0.3, 0, 0, 0, false},   // a hair under zero at rest
      {-5, 0, 0, 0, true},         {9.95, 0, 0.95, 9.95, false}, {99.5, 0.5, 9.5, 9.5, false},
      {100, 1, 0, 0, false},       {199.995, 1.995, 9.995, 9.995, false},
      {999, 9, 9, 9, false},       {999.4, 9, 9, 9, true},    {1000, 9, 9, 9, true},
      {5000, 9, 9, 9, true},
  };
  for (const Case& c : cases) {
    const IasDrums p = ias_drum_positions(c.ias, c.ias);
    SCOPED_TRACE(c.ias);
    EXPECT_NEAR(p.hundreds, c.hundreds, 1e-6);
    EXPECT_NEAR(p.tens, c.tens, 1e-6);
    EXPECT_NEAR(p.ones, c.ones, 1e-6);
    EXPECT_EQ(p.beyond, c.beyond);
  }
}

TEST(Drums, StripPlacement) {
  const plat::Font& f = fonts().font_ias;
  const Drum digit = RollingDigit(f), tens = RollingAltTens(fonts().font_alt_h);
  const int dh = digit.row_height();
  EXPECT_EQ(dh, f.height());
  EXPECT_EQ(digit.column_width(), f.text_width("0"));
  EXPECT_EQ(tens.column_width(), fonts().font_alt_h.text_width("00"));
  // Position 3 puts row 3's top at the window's centre row; 13 wraps to the same place.
  EXPECT_DOUBLE_EQ(digit.strip_top(3, 144), 144 / 2 - dh / 2 - 3.0 * dh);
  EXPECT_DOUBLE_EQ(digit.strip_top(13, 144), digit.strip_top(3, 144));
  EXPECT_DOUBLE_EQ(tens.strip_top(0, 144), 144 / 2 - tens.row_height() / 2 - 5.0 * tens.row_height());
  // Below position 1 the place above the first row is empty for the ten-row drums, while
  // the tens drum shows its neighbour there.
  const plat::Image ones = digit.render(0, 144), tens_img = tens.render(0, 144);
  auto ink = [](const plat::Image& img, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y).a > 128;
    return n;
  };
  EXPECT_EQ(ink(ones, 0, 144 / 2 - dh / 2), 0);
  EXPECT_GT(ink(ones, 144 / 2 - dh / 2, 144 / 2 + dh / 2), 50);
  EXPECT_GT(ink(tens_img, 0, 144 / 2 - tens.row_height() / 2), 20);
  // The hundreds of the airspeed never show a zero.
  EXPECT_EQ(ink(RollingHundredsNoZero(f).render(0, 144), 144 / 2 - dh / 2, 144 / 2 + dh / 2), 0);
}

TEST(Drums, BoxesAtWorkedPixels) {
  const Rect ias_box{0, 224, 135, 144}, alt_box{576, 224, 144, 144};
  const auto pi = npoly(ias_box, IAS_POLY_N), pa = npoly(alt_box, ALT_POLY_N);
  EXPECT_DOUBLE_EQ(pi[5].x, 135);
  EXPECT_DOUBLE_EQ(pi[5].y, 296);
  EXPECT_DOUBLE_EQ(pi[6].y, 309);
  EXPECT_DOUBLE_EQ(pa[4].x, 593);
  EXPECT_DOUBLE_EQ(pa[4].y, 332);
  EXPECT_DOUBLE_EQ(pa[6].x, 576);
  const IasColumns ic = ias_columns(ias_box, 26);
  EXPECT_EQ(ic.static_window, (Rect{0, 267, 81, 57}));
  EXPECT_EQ(ic.ones_window, (Rect{76, 224, 27, 144}));
  const AltColumns ac = alt_columns(alt_box, 36);
  EXPECT_EQ(ac.static_window, (Rect{593, 260, 86, 72}));
  EXPECT_EQ(ac.tens_window, (Rect{676, 224, 36, 144}));
  EXPECT_EQ(ac.tens_x, 676 + 18 - 5 - 18);

  plat::Image img(WIDTH, HEIGHT);
  img.fill(BG);
  draw_ias_box_and_digits(img, ias_box, 0, 0, fonts().font_ias);
  EXPECT_TRUE(same_rgb(img.pixel(30, 262), BLACK));
  EXPECT_TRUE(same_rgb(img.pixel(30, 259), BORDER_GREY));   // outline centred on the edge at 260
  EXPECT_TRUE(same_rgb(img.pixel(30, 255), BG));
  // Airspeed 0: only the ones "0", centred in its window.
  int ink_static = 0, ink_ones = 0;
  for (int y = 267; y < 324; ++y)
    for (int x = 0; x < 66; ++x) ink_static += img.pixel(x, y).r > 200;
  for (int y = 270; y < 320; ++y)
    for (int x = 76; x < 103; ++x) ink_ones += img.pixel(x, y).r > 200;
  EXPECT_EQ(ink_static, 0);
  EXPECT_GT(ink_ones, 30);
}
