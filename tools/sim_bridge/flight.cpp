#include "tools/sim_bridge/flight.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simbridge {

namespace {

constexpr double MAX_STEP_S = 0.1;

void step_ground(Aircraft& a, const Commands& c, const Wind& w, double dt) {
  a.ias_kt = approach(a.ias_kt, c.ias_kt, GROUND_ACCEL_KT_PER_S, dt);
  a.tas_kt = tas_from_ias(a.ias_kt, a.alt_ft);
  a.bank_deg = 0.0;
  a.vs_fpm = 0.0;
  a.turn_rate_dps = 0.0;
  a.pitch_deg = converge(a.pitch_deg, 0.0, 0.5, dt);
  // The wheels hold the runway heading: the wind changes only the speed over the ground.
  const double along = w.kt * std::cos((w.from_deg - a.hdg_deg) * std::numbers::pi / 180.0);
  a.track_deg = a.hdg_deg;
  a.gs_kt = a.ias_kt > 0.5 ? std::max(0.0, a.tas_kt - along) : 0.0;
}

void step_air(Aircraft& a, const Commands& c, const Wind& w, double dt) {
  a.ias_kt = approach(a.ias_kt, c.ias_kt, ACCEL_KT_PER_S, dt);
  a.tas_kt = tas_from_ias(a.ias_kt, a.alt_ft);
  const double bank_before = a.bank_deg;
  a.bank_deg = approach(a.bank_deg, c.bank_deg, ROLL_RATE_DPS, dt);
  // A touch of adverse yaw while rolling, gone once the bank is steady.
  a.slip = converge(a.slip, (a.bank_deg - bank_before) / dt * -0.04, 0.5, dt);
  a.turn_rate_dps = turn_rate_dps(a.bank_deg, a.tas_kt);
  a.hdg_deg = wrap360(a.hdg_deg + a.turn_rate_dps * dt);
  a.vs_fpm = converge(a.vs_fpm, c.vs_fpm, VS_TAU_S, dt);
  a.pitch_deg = converge(a.pitch_deg, pitch_for(a.vs_fpm, a.tas_kt, a.ias_kt), 1.0, dt);
  const Ground g = wind_triangle(a.hdg_deg, a.tas_kt, w.from_deg, w.kt);
  a.track_deg = g.track_deg;
  a.gs_kt = g.gs_kt;
}

}  // namespace

void step(Aircraft& a, const Commands& c, const Wind& w, double ground_ft, double dt_s) {
  double left = std::max(dt_s, 0.0);
  while (left > 1e-9) {
    const double dt = std::min(left, MAX_STEP_S);
    left -= dt;
    a.on_ground = c.on_ground;
    if (a.on_ground) {
      step_ground(a, c, w, dt);
    } else {
      step_air(a, c, w, dt);
    }
    a.alt_ft = std::max(ground_ft, altitude_after(a.alt_ft, a.vs_fpm, dt));
    a.pos = move(a.pos, a.gs_kt, a.track_deg, dt);
  }
}

}  // namespace simbridge
