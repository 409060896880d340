#pragma once
// The demonstration flight: a loop from power-on over takeoff, climb, turn, level-off and
// cruise to a VOR and then an ILS approach, flown by a small autopilot, and the values both
// instruments get from it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/sim_bridge/flight.hpp"

namespace simbridge {

enum class Phase { Off, Boot, Takeoff, Climb, Turn, LevelOff, Cruise, Vor, Ils, Minimums };
const char* phase_name(Phase p);

// One value for an instrument: a flag, a whole number, a real number, a text, or (for the
// standby instrument's JSON-only fields) any JSON value.
using Field = std::variant<bool, int, double, std::string, nlohmann::ordered_json>;
using Values = std::vector<std::pair<std::string, Field>>;

// What the pilot can change on the standby instrument; the feedback sets it and the next
// datagrams carry it back.
struct Targets {
  double sel_alt = 3000.0;
  double sel_hdg = 198.0;
  double crs = 171.0;
  std::optional<double> obs;
  int backlight = 100;
};

// The region: Robin Hood (EGCN) runway 20/02 and the Gamston VOR (GAM), positions rounded.
inline constexpr LatLon RWY20_THRESHOLD{53.4871, -0.9974};
inline constexpr LatLon RWY02_THRESHOLD{53.4623, -1.0110};
inline constexpr LatLon GAM_VOR{53.2806, -0.9517};
inline constexpr LatLon OTR_VOR{53.6978, -0.1040};
// The places the loop flies by. Moved as one (--start), each keeps its distance and bearing
// from runway 20's threshold, so the flight has the same shape anywhere.
struct Region {
  LatLon rwy20 = RWY20_THRESHOLD;
  LatLon rwy02 = RWY02_THRESHOLD;
  LatLon gam = GAM_VOR;
  LatLon otr = OTR_VOR;
};
// Nearer the poles the loop's rhumb-line steps and its turns lose their shape.
inline constexpr double MAX_START_LAT = 80.0;
Region region_at(LatLon start);
inline constexpr double FIELD_FT = 55.0;
inline constexpr double RWY20_HDG = 198.0;
inline constexpr double LOC02_CRS = 18.0;
inline constexpr double VR_KT = 70.0;
inline constexpr double MINIMUMS_FT = 300.0;

class Scenario {
 public:
  // The loop starts on runway 20 at `start` (the default: Robin Hood).
  explicit Scenario(LatLon start = RWY20_THRESHOLD);

  // Moves the flight on by real_dt wall-clock seconds. The flight runs `speed` times faster
  // than the clock, except while the instruments power up, which follows their own clocks.
  void advance(double real_dt, double speed = 1.0);
  // Applies one feedback datagram ("KEY=VALUE"); true when it changed a target.
  bool apply_feedback(std::string_view text);

  Phase phase() const { return phase_; }
  double phase_time() const { return phase_t_; }
  const Aircraft& aircraft() const { return ac_; }
  const Targets& targets() const { return tgt_; }
  double baro_hpa() const { return baro_hpa_; }

  // Every value of the standby instrument, by model field name, in a fixed order.
  Values standby() const;
  // The standby values that are set once, when something changes (the page, the bearing
  // pointer sources), rather than in every datagram; each is handed out once.
  Values take_events();
  // Every state key of the portrait display that a datagram can carry (all but the route).
  Values portrait() const;

 private:
  enum class Lat { Runway, Hdg, Vor, Loc };
  enum class Vert { Ground, Takeoff, Vs, Gs };
  enum class Nav { Gps, Vor, Ils };

  void enter(Phase p);
  void enter_flight_phase(Phase p);
  void check_transition();
  void update_modes();
  Commands guidance() const;
  double lateral_bank() const;
  double vertical_speed() const;
  double speed_target() const;
  double deviation_dots() const;
  double glideslope_dots() const;
  bool to_flag() const;
  double nav_distance() const;
  LatLon gps_target() const;
  std::string vert_active() const;
  void update_panel(double dt);
  void standby_afcs(Values& v) const;
  void portrait_panel(Values& v) const;
  void portrait_nav(Values& v) const;
  double deviation_for_display() const;

  Region at_;
  Aircraft ac_;
  Wind wind_;
  Targets tgt_;
  Phase phase_ = Phase::Off;
  double phase_t_ = 0.0;
  Lat lat_ = Lat::Runway;
  Vert vert_ = Vert::Ground;
  Nav nav_ = Nav::Gps;
  bool ap_on_ = false;
  bool fd_on_ = false;
  bool loc_armed_ = false;
  bool gs_armed_ = false;
  bool vor_armed_ = false;
  double vs_ref_ = 900.0;
  double baro_hpa_ = 1018.0;
  double att_valid_after_ = 0.0;
  double left_knob_t_ = 100.0;    // seconds since the knob's function last changed
  double right_knob_t_ = 100.0;
  int left_knob_ = 0;
  int right_knob_ = 0;
  int map_range_ = 0;
  int baro_mode_ = 0;   // the portrait display's baro unit: 0 inches, 1 hectopascals
  int decltr_ = 2;
  int loops_ = 0;
  std::vector<std::string> messages_;
  Values events_;
};

}  // namespace simbridge
