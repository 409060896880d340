// The demonstration flight as a whole: its phases, its consistency and the closed loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/sim_bridge/scenario.hpp"

namespace simbridge {
namespace {

const Field& get(const Values& v, const std::string& name) {
  for (const auto& [k, f] : v)
    if (k == name) return f;
  static const Field none = std::string("<missing>");
  ADD_FAILURE() << "no value for " << name;
  return none;
}
double num(const Values& v, const std::string& name) {
  const Field& f = get(v, name);
  if (const auto* d = std::get_if<double>(&f)) return *d;
  if (const auto* i = std::get_if<int>(&f)) return *i;
  if (const auto* b = std::get_if<bool>(&f)) return *b;
  ADD_FAILURE() << name << " is not a number";
  return NAN;
}
std::string text(const Values& v, const std::string& name) {
  const Field& f = get(v, name);
  return std::holds_alternative<std::string>(f) ? std::get<std::string>(f) : "<not text>";
}

// Runs the flight to the given phase (flight seconds, at most `limit`).
void fly_to(Scenario& s, Phase p, double limit = 2000.0) {
  for (double t = 0; s.phase() != p && t < limit; t += 0.1) s.advance(0.1);
  ASSERT_EQ(s.phase(), p) << "stuck in " << phase_name(s.phase());
}

TEST(Scenario, LoopsThroughEveryPhaseInOrder) {
  Scenario s;
  std::vector<Phase> seen{s.phase()};
  for (double t = 0; t < 3000.0 && seen.size() < 11; t += 0.1) {
    s.advance(0.1);
    if (s.phase() != seen.back()) seen.push_back(s.phase());
  }
  const std::vector<Phase> want{Phase::Off,    Phase::Boot,   Phase::Takeoff, Phase::Climb,
                                Phase::Turn,   Phase::LevelOff, Phase::Cruise, Phase::Vor,
                                Phase::Ils,    Phase::Minimums, Phase::Off};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(seen[i], want[i]) << phase_name(seen[i]) << " at " << i;
}

// The loop flown elsewhere keeps its shape: every phase in order, never far from the
// start, the position sent always a valid latitude and longitude (across the antimeridian
// too), and the portrait told the same place.
TEST(Scenario, FliesTheSameLoopFromAnyStart) {
  const LatLon starts[] = {{37.6189, -122.375}, {-33.9461, 151.177}, {-17.75, 179.99}, {64.1, -179.98}, {79.9, 10.0}};
  for (const LatLon start : starts) {
    Scenario s(start);
    EXPECT_DOUBLE_EQ(s.aircraft().pos.lat, start.lat);
    EXPECT_DOUBLE_EQ(s.aircraft().pos.lon, start.lon);
    const Region home, there = region_at(start);
    EXPECT_NEAR(distance_nm(there.rwy20, there.gam), distance_nm(home.rwy20, home.gam), 0.01);
    EXPECT_NEAR(distance_nm(there.rwy20, there.rwy02), distance_nm(home.rwy20, home.rwy02), 0.01);
    int phases = 0;
    Phase shown = s.phase();
    double farthest = 0.0;
    for (double t = 0; t < 3000.0 && phases < 10; t += 0.5) {
      s.advance(0.5);
      if (s.phase() != shown) ++phases, shown = s.phase();
      const LatLon p = s.aircraft().pos;
      ASSERT_TRUE(p.lat >= -90.0 && p.lat <= 90.0 && p.lon >= -180.0 && p.lon < 180.0) << p.lat << "," << p.lon;
      farthest = std::max(farthest, distance_nm(start, p));
    }
    EXPECT_EQ(phases, 10) << start.lat << "," << start.lon << " stuck in " << phase_name(s.phase());
    EXPECT_LT(farthest, 60.0) << start.lat << "," << start.lon;
    EXPECT_NEAR(num(s.portrait(), "aircraft_lat"), s.aircraft().pos.lat, 1e-5);
  }
}

// Over the whole loop, every second's change agrees with the rates that are sent: the
// altitude with the vertical speed, the heading with the turn rate, the distance flown
// with the ground speed.
TEST(Scenario, ValuesSentAreKinematicallyConsistent) {
  Scenario s;
  fly_to(s, Phase::Takeoff);
  Values before = s.standby();
  LatLon pos = s.aircraft().pos;
  bool alerted = false;
  for (int i = 0; i < 1500 && s.phase() != Phase::Off; ++i) {
    // Rates are averaged over the step by sampling it finely.
    double vs_sum = 0, rate_sum = 0, gs_sum = 0;
    for (int k = 0; k < 10; ++k) {
      s.advance(0.1);
      const Values v = s.standby();
      vs_sum += num(v, "vsi") * 0.1;
      rate_sum += num(v, "turn_rate") * 0.1;
      gs_sum += num(v, "gs") * 0.1;
    }
    if (s.phase() == Phase::Off) break;
    const Values after = s.standby();
    EXPECT_NEAR(num(after, "alt") - num(before, "alt"), vs_sum / 60.0, 3.0) << "second " << i;
    EXPECT_NEAR(angle_diff(num(after, "hdg"), num(before, "hdg")), rate_sum, 0.3) << "second " << i;
    EXPECT_NEAR(distance_nm(pos, s.aircraft().pos) * 3600.0, gs_sum, 1.0) << "second " << i;
    alerted = alerted || std::get<bool>(get(after, "alt_alert"));
    before = after;
    pos = s.aircraft().pos;
  }
  EXPECT_TRUE(alerted);
}

TEST(Scenario, DeviationsConvergeAndTheFlagTurnsToFrom) {
  Scenario s;
  fly_to(s, Phase::Vor);
  double cdi_at_capture = std::abs(num(s.standby(), "cdi"));
  EXPECT_GT(cdi_at_capture, 1.0);
  EXPECT_EQ(num(s.portrait(), "to_from_state"), 1);
  double smallest = cdi_at_capture;
  while (s.phase() == Phase::Vor && num(s.portrait(), "to_from_state") == 1) {
    s.advance(1.0);
    smallest = std::min(smallest, std::abs(num(s.standby(), "cdi")));
  }
  EXPECT_LT(smallest, 0.1);
  EXPECT_EQ(num(s.portrait(), "to_from_state"), 2);   // the station passed
  fly_to(s, Phase::Minimums);
  // Down the glide path, both needles centred.
  EXPECT_LT(std::abs(num(s.standby(), "cdi")), 0.1);
  EXPECT_LT(std::abs(num(s.standby(), "gsi")), 0.1);
  EXPECT_EQ(text(s.standby(), "vert_active"), "GS");
  EXPECT_EQ(num(s.portrait(), "pitch_cmd"), 99);   // autopilot and flight director off
}

TEST(Scenario, FeedbackBecomesTheTargetsAndIsEchoed) {
  Scenario s;
  fly_to(s, Phase::Cruise);
  EXPECT_TRUE(s.apply_feedback("SELALT=4500"));
  EXPECT_TRUE(s.apply_feedback("SELHDG=275.0"));
  EXPECT_TRUE(s.apply_feedback("BACKLIGHT=40"));
  for (const char* ignored : {"MODE=MENU", "SELALT=abc", "SELALT=", "garbage", "OBSX=3"}) {
    EXPECT_FALSE(s.apply_feedback(ignored)) << ignored;
  }
  const Values v = s.standby();
  EXPECT_EQ(num(v, "sel_alt"), 4500);
  EXPECT_EQ(num(v, "sel_hdg"), 275);
  EXPECT_EQ(num(v, "backlight"), 40);
  EXPECT_EQ(num(s.portrait(), "selected_alt"), 4500);
  EXPECT_EQ(num(s.portrait(), "ap_heading_deg"), 275);
  // The autopilot climbs towards the new altitude and turns onto the new heading.
  for (int i = 0; i < 30; ++i) s.advance(1.0);
  EXPECT_GT(s.aircraft().vs_fpm, 800.0);
  EXPECT_EQ(text(s.standby(), "vert_active"), "VS");
  EXPECT_NEAR(angle_diff(s.aircraft().hdg_deg, 275.0), 0.0, 2.0);
  // Course and OBS are one selector once an OBS is in use.
  EXPECT_TRUE(s.apply_feedback("CRS=123.0"));
  EXPECT_EQ(num(s.standby(), "crs"), 123);
  EXPECT_TRUE(s.apply_feedback("OBS=45.0"));
  EXPECT_EQ(num(s.standby(), "obs"), 45);
  EXPECT_EQ(num(s.standby(), "crs"), 45);
  EXPECT_EQ(num(s.portrait(), "VOR1_RADIAL"), 45);
}

TEST(Scenario, SpeedAppliesToTheFlightButNotToThePowerUp) {
  Scenario s;
  s.advance(0.5, 10.0);
  EXPECT_EQ(s.phase(), Phase::Off);   // half a real second of the one-second power-off
  fly_to(s, Phase::Boot);
  s.advance(10.0, 10.0);
  EXPECT_EQ(s.phase(), Phase::Boot);  // the displays' boot takes its 16 real seconds
  fly_to(s, Phase::Climb);
  const double t0 = s.phase_time();
  s.advance(1.0, 10.0);
  EXPECT_NEAR(s.phase_time() - t0, 10.0, 1e-6);
}

}  // namespace
}  // namespace simbridge
