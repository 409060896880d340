#pragma once
// The aircraft's state and one step of its motion under the guidance's commands.
#include "tools/sim_bridge/flight_model.hpp"

namespace simbridge {

struct Wind {
  double from_deg = 240.0;
  double kt = 15.0;
};

struct Aircraft {
  LatLon pos;
  double alt_ft = 0.0;
  double ias_kt = 0.0;
  double tas_kt = 0.0;
  double hdg_deg = 0.0;
  double track_deg = 0.0;
  double gs_kt = 0.0;
  double bank_deg = 0.0;
  double pitch_deg = 0.0;
  double vs_fpm = 0.0;
  double turn_rate_dps = 0.0;
  double slip = 0.0;
  bool on_ground = true;
};

// What the guidance asks of the aircraft.
struct Commands {
  double ias_kt = 0.0;
  double vs_fpm = 0.0;
  double bank_deg = 0.0;
  bool on_ground = false;
};

inline constexpr double ROLL_RATE_DPS = 5.0;
inline constexpr double ACCEL_KT_PER_S = 2.0;
inline constexpr double GROUND_ACCEL_KT_PER_S = 3.5;
inline constexpr double VS_TAU_S = 2.0;

// Advances the aircraft by dt seconds (any length: it is cut into short steps). Heading
// follows the bank through the coordinated turn rate, track and ground speed follow the
// heading and the wind, the position follows the ground speed and track, the altitude the
// vertical speed. Never below `ground_ft`.
void step(Aircraft& a, const Commands& c, const Wind& w, double ground_ft, double dt_s);

}  // namespace simbridge
