// Drum arithmetic of the airspeed and altitude readouts, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standby/pfd/drums.hpp"

namespace ostra::pfd {
namespace {

// The texts a window shows with their offsets in units of one digit pitch.
std::vector<std::pair<std::string, double>> shown(const std::vector<DrumRow>& rows, double pitch) {
  std::vector<std::pair<std::string, double>> out;
  for (const auto& r : rows) out.emplace_back(r.text, r.dy / pitch);
  return out;
}

TEST(AsiDrums, ChainRollsInStep) {
  struct Case {
    double ias;
    double units_off, tens_base, tens_off, hund_base, hund_off;
    bool show_tens, show_hund;
  };
  const Case cases[] = {
      {119.5, 0.5, 11, 0.5, 1, 0.0, true, true},         // tens half-way 1 -> 2, hundreds still 1
      {99.75, 0.84375, 9, 0.84375, 0, 0.84375, true, true},  // all three roll together
      {9.5, 0.5, 0, 0.5, 0, 0.0, true, false},          // tens: 0 out, 1 in
      {1.0, 0.0, 0, 0.0, 0, 0.0, false, false},
      {0.0, 0.0, 0, 0.0, 0, 0.0, false, false},
      {158.0, 0.0, 15, 0.0, 1, 0.0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ias);
    const AsiDrums d = asi_drums(c.ias);
    EXPECT_DOUBLE_EQ(d.units_off, c.units_off);
    EXPECT_EQ(d.tens_base, c.tens_base);
    EXPECT_DOUBLE_EQ(d.tens_off, c.tens_off);
    EXPECT_EQ(d.hund_base, c.hund_base);
    EXPECT_DOUBLE_EQ(d.hund_off, c.hund_off);
    EXPECT_EQ(d.show_tens, c.show_tens);
    EXPECT_EQ(d.show_hund, c.show_hund);
  }
}

TEST(AsiDrums, WindowsShowTheRightDigits) {
  // 99.75: the leading hundreds window shows only the 1 coming in from above, never a 0.
  const AsiDrums d = asi_drums(99.75);
  const auto hund = shown(roll_digit_rows(d.hund_base, d.hund_off, true), ALT_ROLL_PITCH);
  ASSERT_EQ(hund.size(), 2u);  // 9 below (clipped away) and 1 above; the 0 is skipped
  EXPECT_EQ(hund[0].first, "9");
  EXPECT_EQ(hund[1].first, "1");
  EXPECT_DOUBLE_EQ(hund[1].second, 0.84375 - 1);
  // 9.5: tens window 0 half-way out downward, 1 half-way in from above.
  const AsiDrums n = asi_drums(9.5);
  const auto tens = shown(roll_digit_rows(n.tens_base, n.tens_off), ALT_ROLL_PITCH);
  EXPECT_EQ(tens[1], (std::pair<std::string, double>{"0", 0.5}));
  EXPECT_EQ(tens[2], (std::pair<std::string, double>{"1", -0.5}));
  // 1 knot: units drum 0 to 3 and nothing below 0.
  const auto units = shown(asi_units_rows(asi_drums(1.0).units_base, 0), ASI_UNITS_PITCH);
  ASSERT_EQ(units.size(), 4u);
  EXPECT_EQ(units.front(), (std::pair<std::string, double>{"0", 1.0}));
  EXPECT_EQ(units.back(), (std::pair<std::string, double>{"3", -2.0}));
}

TEST(AltDrums, ChainTable) {
  struct Case {
    double alt;
    bool negative;
    double B, o;
    int cell;
    double hund_base, hund_off, thou_base, thou_off, tenk_base, tenk_off;
  };
  const Case cases[] = {
      {2490, false, 124, 0.5, 80, 24, 0.5, 2, 0.0, 0, 0.0},   // hundreds half-way 4 -> 5
      {2470, false, 123, 0.5, 60, 24, 0.0, 2, 0.0, 0, 0.0},   // hundreds still on 4
      {9990, false, 499, 0.5, 80, 99, 0.5, 9, 0.5, 0, 0.5},   // everything rolls with the drum
      {950, false, 47, 0.5, 40, 9, 0.0, 0, 0.0, 0, 0.0},      // no thousands
      {-50, true, 2, 0.5, 40, 0, 0.0, 0, 0.0, 0, 0.0},        // 40..60, minus sign
      // The last 20 feet roll the drum from 80 to 99 with no carry: the limits read 99,999
      // and -9,999.
      {99980, false, 4999, 0.0, 80, 999, 0.0, 99, 0.0, 9, 0.0},
      {99989.5, false, 4999, 0.5, 80, 999, 0.0, 99, 0.0, 9, 0.0},
      {99999, false, 4999, 1.0, 80, 999, 0.0, 99, 0.0, 9, 0.0},
      {150000, false, 4999, 1.0, 80, 999, 0.0, 99, 0.0, 9, 0.0},
      {-20000, true, 499, 1.0, 80, 99, 0.0, 9, 0.0, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alt);
    const AltDrums d = alt_drums(c.alt);
    EXPECT_EQ(d.negative, c.negative);
    EXPECT_EQ(d.B, c.B);
    EXPECT_NEAR(d.o, c.o, 1e-9);
    EXPECT_EQ(d.cell, c.cell);
    EXPECT_EQ(d.hund_base, c.hund_base);
    EXPECT_NEAR(d.hund_off, c.hund_off, 1e-9);
    EXPECT_EQ(d.thou_base, c.thou_base);
    EXPECT_NEAR(d.thou_off, c.thou_off, 1e-9);
    EXPECT_EQ(d.tenk_base, c.tenk_base);
    EXPECT_NEAR(d.tenk_off, c.tenk_off, 1e-9);
  }
}

TEST(AltDrums, TwentyFootDrumTexts) {
  // -50 ft: between 40 and 60, the 40 half a pitch below the centre line.
  const AltDrums d = alt_drums(-50);
  const auto rows = shown(alt_twenty_rows(d), ALT_ROLL_PITCH);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::pair<std::string, double>{"20", 1.5}));
  EXPECT_EQ(rows[1], (std::pair<std::string, double>{"40", 0.5}));
  EXPECT_EQ(rows[2], (std::pair<std::string, double>{"60", -0.5}));
  // 2490 ft: 80 rolling out, 00 rolling in.
  const AltDrums e = alt_drums(2490);
  const auto r2 = shown(alt_twenty_rows(e), ALT_ROLL_PITCH);
  EXPECT_EQ(r2[1].first, "80");
  EXPECT_EQ(r2[2].first, "00");
  // 9990 ft: the new ten-thousands window shows only its outgoing 0 and the 1 coming in.
  const AltDrums t = alt_drums(9990);
  const auto tenk = shown(roll_digit_rows(t.tenk_base, t.tenk_off), ALT_ROLL_PITCH);
  EXPECT_EQ(tenk[1], (std::pair<std::string, double>{"0", 0.5}));
  EXPECT_EQ(tenk[2], (std::pair<std::string, double>{"1", -0.5}));
  // At and beyond either limit the drum stands on 99 with nothing rolling in.
  for (double alt : {99999.0, 1e9, -9999.0, -1e9}) {
    SCOPED_TRACE(alt);
    const auto top = shown(alt_twenty_rows(alt_drums(alt)), ALT_ROLL_PITCH);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[1], (std::pair<std::string, double>{"80", 1.0}));
    EXPECT_EQ(top[2], (std::pair<std::string, double>{"99", 0.0}));
  }
}

}  // namespace
}  // namespace ostra::pfd
