#pragma once
// What a real simulator tells the bridge, held in the instruments' units, and what the
// pilot changes on the standby instrument on its way back to the simulator.
#include <optional>
#include <string>
#include <string_view>

#include "tools/sim_bridge/scenario.hpp"

namespace simbridge {

// Dots of the standby instrument's deviation scales at the simulators' full scale.
inline constexpr double DOTS_FULL_SCALE = 2.5;

// Units: degrees (headings magnetic, wind true), knots, feet, feet per minute, inches of
// mercury, nautical miles, degrees Celsius, megahertz.
struct SimState {
  double pitch_deg = 0.0, roll_deg = 0.0;
  double ias_kt = 0.0, tas_kt = 0.0, gs_kt = 0.0;
  double alt_ft = 0.0, vs_fpm = 0.0;
  double hdg_deg = 0.0, trk_deg = 0.0;
  // Lateral over vertical acceleration, times ten: about one ball width per unit.
  double slip = 0.0;
  double turn_rate_dps = 0.0;
  double baro_inhg = 29.92;
  double ap_hdg_deg = 0.0, ap_alt_ft = 0.0, ap_ias_kt = 0.0;
  double nav_crs_deg = 0.0;
  // NAV1 needles as a share of full scale: positive when the course lies to the right,
  // and when the glide path lies above (fly up).
  double cdi_fs = 0.0, gs_fs = 0.0;
  bool gs_valid = false;
  bool nav_to = false, nav_from = false;
  bool nav_has_dme = true;
  double nav_dist_nm = 0.0;
  double nav_brg_deg = 0.0;   // bearing to the station
  double nav_freq_mhz = 0.0;
  std::string nav_id;
  double wind_from_deg = 0.0, wind_kt = 0.0;
  double oat_c = 15.0;
  double lat_deg = 0.0, lon_deg = 0.0;
};

// The quantities a simulator's mapping table can set. Setting one converts nothing: the
// tables carry the factor; `set` only holds the value to its safe range.
enum class Qty {
  Pitch, Roll, Ias, Tas, Gs, Alt, Vs, Hdg, Trk, Slip, TurnRate, Baro,
  ApHdg, ApAlt, ApIas, NavCrs, Cdi, GsDev, GsValid, ToFlag, FromFlag, ToFrom, HasDme,
  NavDist, NavBrg, NavFreq, WindFrom, WindKt, Oat, Lat, Lon,
};

// Stores a value already in the instruments' units. Non-finite values are ignored;
// directions wrap into 0..360; everything else is held to what the instruments can show
// (and what the datagrams can carry without an exponent).
void set(SimState& s, Qty q, double value);

// Station idents and the like: printable letters, digits, blanks and dashes only, at most
// eight, so a simulator's text can break neither datagram form.
std::string clean_ident(std::string_view raw);

// The instruments' datagrams for the simulator's state.
Values standby_values(const SimState& s);
Values portrait_values(const SimState& s);

// The settings the pilot changes on the standby instrument that a simulator takes back.
enum class Setting { Altitude, Heading, Course };

// One feedback datagram as a setting, or nothing for the feedback a simulator does not
// take (MODE, BACKLIGHT) and for values that are not numbers. CRS and OBS are both the
// NAV1 course.
struct Change {
  Setting what;
  double value;
};
std::optional<Change> parse_change(std::string_view feedback);

// The pilot's changes, held for a moment: the simulator may report the old value until
// the change has reached it, and the instruments must not flick back meanwhile.
class Selections {
 public:
  static constexpr double HOLD_S = 1.5;
  void change(const Change& c, double now_s);
  // Puts the changes still held over what the simulator reported.
  void overlay(SimState& s, double now_s) const;

 private:
  struct Held {
    double value = 0.0;
    double until_s = -1.0;
  };
  Held held_[3];
};

}  // namespace simbridge
