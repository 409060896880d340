// The flight's kinematics, one pure function at a time.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/sim_bridge/flight_model.hpp"

namespace simbridge {
namespace {

TEST(FlightModel, TurnRateFollowsBankAndSpeed) {
  // Standard rate (3 degrees a second) needs about 15.5 degrees of bank at 100 knots and
  // about 25 at 165 knots; the rate halves when the speed doubles at the same bank.
  EXPECT_NEAR(turn_rate_dps(15.5, 100.0), 3.0, 0.05);
  EXPECT_NEAR(turn_rate_dps(25.0, 165.0), 3.0, 0.1);
  EXPECT_NEAR(turn_rate_dps(20.0, 200.0), turn_rate_dps(20.0, 100.0) / 2.0, 1e-9);
  EXPECT_NEAR(turn_rate_dps(-20.0, 120.0), -turn_rate_dps(20.0, 120.0), 1e-12);
  EXPECT_EQ(turn_rate_dps(0.0, 120.0), 0.0);
  for (double bank : {-25.0, -5.0, 10.0, 30.0}) {
    EXPECT_NEAR(bank_for_turn_rate(turn_rate_dps(bank, 110.0), 110.0), bank, 1e-9);
  }
}

TEST(FlightModel, AltitudeAndPositionFollowTheirRates) {
  EXPECT_DOUBLE_EQ(altitude_after(1000.0, 600.0, 30.0), 1300.0);
  EXPECT_DOUBLE_EQ(altitude_after(1000.0, -900.0, 20.0), 700.0);
  // 60 knots for an hour is 60 nautical miles: one degree of latitude to the north, and
  // at 60 degrees north two degrees of longitude to the east.
  const LatLon north = move({53.0, -1.0}, 60.0, 0.0, 3600.0);
  EXPECT_NEAR(north.lat, 54.0, 1e-9);
  EXPECT_NEAR(north.lon, -1.0, 1e-9);
  const LatLon east = move({60.0, 0.0}, 60.0, 90.0, 3600.0);
  EXPECT_NEAR(east.lon, 2.0, 1e-6);
  // Stepping agrees with the great-circle distance and bearing over a short leg.
  LatLon p{53.3588, -1.0108};
  for (int i = 0; i < 600; ++i) p = move(p, 120.0, 135.0, 1.0);
  EXPECT_NEAR(distance_nm({53.3588, -1.0108}, p), 20.0, 0.05);
  EXPECT_NEAR(bearing_deg({53.3588, -1.0108}, p), 135.0, 0.3);
}

TEST(FlightModel, WindTriangle) {
  // A headwind takes its speed off the ground speed, a tailwind adds it; a wind from the
  // left drifts the track to the right, and the heading for a track undoes the drift.
  EXPECT_NEAR(wind_triangle(360.0, 100.0, 0.0, 20.0).gs_kt, 80.0, 1e-9);
  EXPECT_NEAR(wind_triangle(180.0, 100.0, 0.0, 20.0).gs_kt, 120.0, 1e-9);
  const Ground g = wind_triangle(0.0, 100.0, 270.0, 20.0);
  EXPECT_NEAR(g.track_deg, std::atan2(20.0, 100.0) * 180.0 / M_PI, 1e-9);
  for (double track : {0.0, 95.0, 200.0, 359.0}) {
    const double hdg = heading_for_track(track, 110.0, 240.0, 25.0);
    EXPECT_NEAR(angle_diff(wind_triangle(hdg, 110.0, 240.0, 25.0).track_deg, track), 0.0, 1e-9) << track;
  }
}

TEST(FlightModel, AnglesWrap) {
  EXPECT_DOUBLE_EQ(wrap360(-10.0), 350.0);
  EXPECT_DOUBLE_EQ(wrap360(720.0), 0.0);
  EXPECT_DOUBLE_EQ(angle_diff(10.0, 350.0), 20.0);
  EXPECT_DOUBLE_EQ(angle_diff(350.0, 10.0), -20.0);
}

TEST(FlightModel, ConvergenceNeverOvershoots) {
  EXPECT_NEAR(converge(0.0, 100.0, 2.0, 2.0), 100.0 * (1.0 - std::exp(-1.0)), 1e-9);
  EXPECT_DOUBLE_EQ(converge(5.0, 100.0, 2.0, 0.0), 5.0);
  EXPECT_DOUBLE_EQ(converge(5.0, 100.0, 0.0, 0.1), 100.0);
  // Many short steps end where one long step does, and never pass the target.
  double v = 3.0;
  for (int i = 0; i < 100; ++i) {
    v = converge(v, -1.0, 0.5, 0.05);
    ASSERT_GT(v, -1.0);
  }
  EXPECT_NEAR(v, converge(3.0, -1.0, 0.5, 5.0), 1e-9);
  EXPECT_DOUBLE_EQ(approach(0.0, 10.0, 3.0, 2.0), 6.0);
  EXPECT_DOUBLE_EQ(approach(0.0, 10.0, 3.0, 5.0), 10.0);
}

TEST(FlightModel, DeviationsPointTowardsTheCourse) {
  struct Case {
    double course, bearing;
    bool to;
    double dots;
  };
  // Bearing to the station 5 degrees right of a TO course: the course lies to the right.
  // Past the station (FROM) a bearing back to it 5 degrees left of the reciprocal means
  // the aircraft is left of the outbound course: fly right.
  const Case cases[] = {
      {90.0, 95.0, true, 1.0},  {90.0, 85.0, true, -1.0}, {90.0, 265.0, false, 1.0},
      {90.0, 275.0, false, -1.0}, {350.0, 0.0, true, 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vor_to(c.course, c.bearing), c.to) << c.course << " " << c.bearing;
    EXPECT_NEAR(vor_deviation_dots(c.course, c.bearing), c.dots, 1e-9) << c.course << " " << c.bearing;
  }
  EXPECT_NEAR(loc_deviation_dots(18.0, 20.5), 2.0, 1e-9);
  // On a 3-degree path the glideslope is centred; above it the deviation is positive.
  const double h = std::tan(3.0 * M_PI / 180.0) * 5.0 * FT_PER_NM;
  EXPECT_NEAR(gs_deviation_dots(h, 5.0), 0.0, 1e-9);
  EXPECT_GT(gs_deviation_dots(h + 200.0, 5.0), 0.5);
  EXPECT_LT(gs_deviation_dots(h - 200.0, 5.0), -0.5);
}

TEST(FlightModel, AltitudeAlertWhileClosingBetween1000And200Feet) {
  struct Case {
    double alt, sel, vs;
    bool lit;
  };
  const Case cases[] = {
      {2500, 3000, 700, true},  {1900, 3000, 700, false}, {2850, 3000, 700, false},
      {2500, 3000, -700, false}, {3500, 3000, -700, true}, {2500, 3000, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(altitude_alert(c.alt, c.sel, c.vs), c.lit) << c.alt << " " << c.vs;
}

}  // namespace
}  // namespace simbridge
