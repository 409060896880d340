// Pure geometry of the primary flight page: ladder rungs, horizon, heading arithmetic,
// shapes and offsets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "standby/layout/layout.hpp"
#include "standby/pfd/afcs_bar.hpp"
#include "standby/pfd/altitude_tape.hpp"
#include "standby/pfd/attitude.hpp"
#include "standby/pfd/deviation.hpp"
#include "standby/pfd/heading_tape.hpp"
#include "standby/pfd/lower_indicators.hpp"

namespace ostra::pfd {
namespace {

const Rung* find_rung(const std::vector<Rung>& rs, double deg) {
  for (const auto& r : rs)
    if (std::fabs(r.deg - deg) < 1e-9) return &r;
  return nullptr;
}

TEST(PitchLadder, RungsAndOpacities) {
  // Level: nothing at the horizon, nearest rungs at +-2.5, fully opaque out to 10 degrees.
  const auto level = ladder_rungs(0);
  EXPECT_EQ(find_rung(level, 0), nullptr);
  ASSERT_NE(find_rung(level, 2.5), nullptr);
  ASSERT_NE(find_rung(level, -2.5), nullptr);
  EXPECT_NEAR(find_rung(level, 2.5)->dy, -2.5 * 3.15, 1e-9);  // above the reference point
  const Rung* ten = find_rung(level, 10);
  ASSERT_NE(ten, nullptr);
  EXPECT_TRUE(ten->labelled);
  EXPECT_EQ(ten->half, 26);
  EXPECT_EQ(ten->alpha, 255);
  EXPECT_EQ(find_rung(level, 5)->half, 14.3);
  EXPECT_EQ(find_rung(level, 7.5)->half, 6.5);
  EXPECT_FALSE(find_rung(level, 15)->labelled);
  EXPECT_EQ(find_rung(level, 15)->alpha, 120);  // 255 x 4.5 / 9.5, truncated
  EXPECT_EQ(find_rung(level, 17.5)->alpha, 53);
  EXPECT_EQ(find_rung(level, 20), nullptr);      // 20 degrees away: gone

  // Near the vertical: rungs up to 90 and none beyond.
  const auto up = ladder_rungs(85);
  ASSERT_NE(find_rung(up, 90), nullptr);
  EXPECT_EQ(find_rung(up, 92.5), nullptr);
  EXPECT_NE(find_rung(up, 70), nullptr);
  EXPECT_EQ(find_rung(ladder_rungs(-95), -90)->alpha, 255);
  EXPECT_EQ(find_rung(ladder_rungs(-95), -92.5), nullptr);
  // A rung exactly 19.5 degrees away is not drawn.
  EXPECT_EQ(find_rung(ladder_rungs(0.5), 20), nullptr);
  EXPECT_NE(find_rung(ladder_rungs(0.51), 20), nullptr);
}

TEST(PitchLadder, AbsurdPitchEndsTheLoop) {
  EXPECT_TRUE(ladder_rungs(1e300).empty());
  EXPECT_TRUE(ladder_rungs(-1e18).empty());
}

TEST(Horizon, StopsAtTheVertical) {
  EXPECT_DOUBLE_EQ(horizon_y(10), 31.5);
  EXPECT_DOUBLE_EQ(horizon_y(95), 283.5);
  EXPECT_DOUBLE_EQ(horizon_y(-200), -283.5);
  const auto bands = horizon_bands(0);
  ASSERT_EQ(bands.size(), 58u);
  EXPECT_EQ(bands[0].colour, SKY_DK);
  EXPECT_EQ(bands[2].colour, mix(SKY, SKY_DK, 0.5 / 28));  // lightest at the horizon
  EXPECT_DOUBLE_EQ(bands[2].y0, -(150.0 / 28 + 0.6));       // overlaps the next band
  EXPECT_DOUBLE_EQ(bands[3].y1, 150.0 / 28 + 0.6);
}

TEST(Horizon, RotationTurnsAnticlockwise) {
  const double s = SCALE;
  const auto p = _rot(10, 0, 90);  // right wing down 90: the right-hand end goes up
  EXPECT_NEAR(p.x, ADI_CX * s, 1e-9);
  EXPECT_NEAR(p.y, (ADI_CY - 10) * s, 1e-9);
  // The director's apex sits on the reference point's vertical, shifted dy along its axis.
  const auto fd = _shape(FD_BRIGHT_LEFT_N, FD_SYM_W, FD_ASPECT, -10, 0);
  EXPECT_NEAR(fd[1].x, ADI_CX * s, 1e-9);
  EXPECT_NEAR(fd[1].y, (ADI_CY - 87 * FD_ASPECT - 10) * s, 1e-9);
  const auto turned = _shape(FD_DARK_RIGHT_N, FD_SYM_W, FD_ASPECT, 0, 90);  // clockwise
  EXPECT_NEAR(turned[2].x, ADI_CX * s, 1e-9);
  EXPECT_NEAR(turned[2].y, (ADI_CY + 43.5) * s, 1e-9);
  EXPECT_EQ(fd_cross_dx(25, 0), 40);
  EXPECT_EQ(fd_cross_dx(-5, 30), -40);
  EXPECT_DOUBLE_EQ(fd_cross_dx(10, 0), 16);
}

TEST(Horizon, BandFillFollowsTheCentreRule) {
  const std::vector<Band> band{{-10, 10, WHITE}};
  auto painted = [](const plat::Image& img, int x, int y) { return img.pixel(x, y).a != 0; };
  // Level: a band covers whole rows, those whose centres lie between its edges.
  plat::Image level(OSTRA_W, OSTRA_H);
  fill_bands(level, band, 0);
  const int row = static_cast<int>(SF(ADI_CY));
  EXPECT_TRUE(painted(level, 0, row));
  EXPECT_TRUE(painted(level, OSTRA_W - 1, row));
  EXPECT_FALSE(painted(level, OSTRA_W / 2, static_cast<int>(SF(ADI_CY - 11))));
  // Banked 90 degrees right, horizon-space y runs along the rows: the band is a column
  // block about the reference point, x from ADI_CX - 10 to ADI_CX + 10 design units,
  // holding the columns whose centres lie between those edges.
  plat::Image banked(OSTRA_W, OSTRA_H);
  fill_bands(banked, band, 90);
  const int first = static_cast<int>(std::ceil(SF(ADI_CX - 10) - 0.5));
  const int last = static_cast<int>(std::floor(SF(ADI_CX + 10) - 0.5));
  EXPECT_FALSE(painted(banked, first - 1, row));
  EXPECT_TRUE(painted(banked, first, row));
  EXPECT_TRUE(painted(banked, last, row));
  EXPECT_FALSE(painted(banked, last + 1, row));
}

// The span fill of the sky and ground gives the picture of filling each band as a polygon.
TEST(Horizon, SpanFillMatchesPolygonFill) {
  for (const auto& [pitch, roll] : {std::pair{0.0, 0.0}, {7.5, -18.0}, {-30.0, 63.0}, {95.0, 180.0}, {12.0, 90.0}}) {
    SCOPED_TRACE(::testing::Message() << pitch << " " << roll);
    const auto bands = horizon_bands(horizon_y(pitch));
    plat::Image spans(OSTRA_W, OSTRA_H), polys(OSTRA_W, OSTRA_H);
    fill_bands(spans, bands, roll);
    for (const Band& b : bands) {
      const std::array<plat::PointF, 4> quad{_rot(-HORIZON_BIG, b.y0, roll), _rot(HORIZON_BIG, b.y0, roll),
                                             _rot(HORIZON_BIG, b.y1, roll), _rot(-HORIZON_BIG, b.y1, roll)};
      polys.polygon(quad, b.colour);
    }
    int differ = 0, far = 0;
    for (int y = 0; y < OSTRA_H; ++y)
      for (int x = 0; x < OSTRA_W; ++x) {
        const Color a = spans.pixel(x, y), b = polys.pixel(x, y);
        differ += a != b;
        far += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24 || a.a != b.a;
      }
    // Only centres within a rounding step of an edge may fall the other way; between
    // neighbouring bands that swaps close colours, and sky for ground only on the horizon
    // line, which is drawn over both.
    EXPECT_LE(differ, OSTRA_W * OSTRA_H / 1000);
    EXPECT_LE(far, 4);
  }
}

TEST(HeadingTape, BoxTextAndOffsets) {
  EXPECT_EQ(hdg_box_text(0.4), "360");
  EXPECT_EQ(hdg_box_text(0.6), "001");
  EXPECT_EQ(hdg_box_text(359.6), "360");
  EXPECT_EQ(hdg_box_text(90.5), "090");  // ties to even
  EXPECT_EQ(hdg_box_text(-10), "350");
  EXPECT_DOUBLE_EQ(hdg_offset(170, 0), 170);
  EXPECT_DOUBLE_EQ(hdg_offset(190, 0), -170);
  EXPECT_DOUBLE_EQ(hdg_offset(5, 355), 10);
  EXPECT_DOUBLE_EQ(hdg_offset(-725, 0), -5);
}

TEST(HeadingTape, ScaleRunsThroughNorth) {
  bool left = false, right = false;
  for (const auto& t : hdg_ticks(0, S(ATT_R - ATT_L))) {
    if (t.deg == -10) left = t.labelled && t.label == "350" && t.len == S(6);
    if (t.deg == 10) right = t.labelled && t.label == "010";
    if (t.deg == 5) {
      EXPECT_EQ(t.len, S(4));
    }
    if (t.deg == 3) {
      EXPECT_EQ(t.len, S(2));
    }
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

TEST(AfcsTexts, SourceAndReference) {
  EXPECT_EQ(strip_trailing_digits("GPS1"), "GPS");
  EXPECT_EQ(strip_trailing_digits("VLOC12"), "VLOC");
  EXPECT_EQ(strip_trailing_digits("None"), "None");
  EXPECT_EQ(vert_ref_text("", 5500.7), "5500FT");
  EXPECT_EQ(vert_ref_text("VS 500", 5500.0), "VS 500");
  EXPECT_EQ(vert_ref_text("", std::nullopt), "");
}

TEST(BugOutline, TwoTabsJoinedAtTheLeft) {
  const double s = SCALE;
  const auto p = _bug_poly(100, 50, ALT_BUG_W, ALT_BUG_H, ALT_TRI_W, ALT_TRI_H);
  ASSERT_EQ(p.size(), 7u);
  const double hw = std::round(8 * s) / 2;
  EXPECT_NEAR(p[3].x, 100 + hw - std::nearbyint(8 * s), 1e-9);  // notch tip reaches the left edge
  EXPECT_NEAR(p[0].x, 100 - hw, 1e-9);
  const auto r = _bug_poly(0, 0, ALT_BUG_W, ALT_BUG_H, ALT_TRI_W, ALT_TRI_H, 90);  // clockwise
  EXPECT_NEAR(r[0].x, std::round(16 * s) / 2, 1e-9);
  EXPECT_NEAR(r[0].y, -hw, 1e-9);
}

TEST(AltitudeReadout, LeadingWindowsTakeNoRoom) {
  const plat::Rect tape = alt_rect();
  const AltReadout ro = alt_readout(tape, tape.centery());
  EXPECT_EQ(ro.box.right(), tape.right());
  EXPECT_EQ(ro.drum.x, ro.box.right() - S(37));
  struct Case {
    double alt;
    size_t windows;
  };
  for (const Case c : {Case{950, 1}, Case{2490, 2}, Case{9990, 3}, Case{-50, 0}, Case{12000, 3}}) {
    SCOPED_TRACE(c.alt);
    const AltWindows w = alt_windows(ro, alt_drums(c.alt));
    ASSERT_EQ(w.windows.size(), c.windows);
    int cursor = ro.drum.x - S(1);
    for (const DigitWindow& d : w.windows) {  // right to left, each slot next to the last
      EXPECT_EQ(d.r.x, cursor - S(14) + S(4));
      cursor -= S(14) + S(1);
    }
    EXPECT_EQ(w.cursor, cursor);
  }
}

TEST(Indicators, Limits) {
  EXPECT_DOUBLE_EQ(dev_offset(3), 48);
  EXPECT_DOUBLE_EQ(dev_offset(-3), -48);
  EXPECT_DOUBLE_EQ(dev_offset(1), 20);
  EXPECT_NEAR(slip_offset(5), 12.6, 1e-12);
  EXPECT_EQ(turn_offset(0.1), 0);
  EXPECT_NEAR(turn_offset(6), 38.4, 1e-12);
  EXPECT_DOUBLE_EQ(turn_offset(-3), -24);
  EXPECT_EQ(baro_text(29.92 * 33.863886, 0), "1013");
  EXPECT_EQ(baro_text(29.92, 2), "29.92");
}

}  // namespace
}  // namespace ostra::pfd
