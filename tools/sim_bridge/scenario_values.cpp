// What each instrument is told about the flight.
#include <algorithm>
#include <cmath>

#include "tools/sim_bridge/scenario.hpp"
#include "tools/sim_bridge/wire.hpp"

namespace simbridge {

namespace {

constexpr double ISA_DEV_C = 3.0;
constexpr double NO_DISTANCE = PORTRAIT_NO_DISTANCE;
constexpr double HIDDEN = PORTRAIT_HIDDEN;

double r(double x, int decimals = 2) { return rounded(x, decimals); }

nlohmann::ordered_json vspeeds() {
  return {{"VSO", 50}, {"VS", 58}, {"VFE", 100}, {"VNO", 150}, {"VNE", 185}};
}

nlohmann::ordered_json vspeed_bugs() { return {{"R", 70}, {"X", 78}, {"Y", 88}, {"G", 82}}; }

}  // namespace

void Scenario::update_panel(double) {
  if (phase_ != Phase::Cruise) return;
  // The portrait menu is opened, the baro unit and the declutter level changed, the menu
  // closed; then a new QNH arrives through the baro knob.
  if (phase_t_ >= 10.0) baro_mode_ = 1;
  if (phase_t_ >= 13.0) decltr_ = 3;
  if (phase_t_ >= 20.0 && right_knob_ != 2 && baro_hpa_ == 1018.0) {
    baro_hpa_ = 1017.0;
    right_knob_ = 2;
    right_knob_t_ = 0.0;
  }
  if (phase_t_ >= 28.0 && right_knob_ == 2) {
    right_knob_ = 0;
    right_knob_t_ = 0.0;
  }
}

double Scenario::deviation_for_display() const { return std::clamp(deviation_dots(), -2.5, 2.5); }

Values Scenario::standby() const {
  const bool powered = phase_ != Phase::Off;
  Values v = {
      {"pitch", r(ac_.pitch_deg)},
      {"roll", r(ac_.bank_deg)},
      {"slip", r(ac_.slip, 3)},
      {"ias", r(ac_.ias_kt, 1)},
      {"tas", r(ac_.tas_kt, 1)},
      {"alt", r(ac_.alt_ft, 1)},
      {"vsi", r(ac_.vs_fpm, 0)},
      {"hdg", r(ac_.hdg_deg)},
      {"trk", r(ac_.track_deg)},
      {"gs", r(ac_.gs_kt, 1)},
      {"oat", r(oat_c(ac_.alt_ft, ISA_DEV_C), 1)},
      {"baro", r(baro_hpa_ / HPA_PER_INHG)},
      {"std", false},
      {"sel_alt", r(tgt_.sel_alt, 0)},
      {"sel_hdg", r(tgt_.sel_hdg, 1)},
      {"power", powered},
      {"turn_rate", r(ac_.turn_rate_dps)},
  };
  standby_afcs(v);
  if (nav_ == Nav::Ils) v.emplace_back("gsi", r(std::clamp(glideslope_dots(), -2.5, 2.5)));
  v.emplace_back("crs", r(tgt_.crs, 1));
  if (tgt_.obs) v.emplace_back("obs", r(*tgt_.obs, 1));
  v.emplace_back("dist", r(nav_distance(), 1));
  v.emplace_back("cdi_scale", std::string(nav_ == Nav::Gps ? "TERM" : ""));
  v.emplace_back("brg1_deg", r(bearing_deg(ac_.pos, gps_target()), 1));
  v.emplace_back("brg2_deg", r(bearing_deg(ac_.pos, at_.otr), 1));
  // Fields that only the JSON form reaches.
  v.emplace_back("att_valid", phase_ != Phase::Boot || phase_t_ >= 4.0);
  v.emplace_back("air_valid", phase_ != Phase::Boot || phase_t_ >= 2.0);
  v.emplace_back("gpss", ap_on_ && nav_ == Nav::Gps);
  v.emplace_back("messages", nlohmann::ordered_json(messages_));
  v.emplace_back("backlight", tgt_.backlight);
  v.emplace_back("vspeeds", vspeeds());
  v.emplace_back("vspeed_bugs", vspeed_bugs());
  return v;
}

void Scenario::standby_afcs(Values& v) const {
  const bool flying = !(phase_ == Phase::Off || phase_ == Phase::Boot);
  const Commands cmd = guidance();
  const bool vs_mode = vert_active() == "VS";
  const Values afcs = {
      {"alt_alert", ap_on_ && altitude_alert(ac_.alt_ft, tgt_.sel_alt, ac_.vs_fpm)},
      {"ap_on", ap_on_},
      {"ap_flash", phase_ == Phase::Minimums && phase_t_ < 5.0},
      {"fd_on", fd_on_ && phase_ != Phase::Minimums},
      {"fd_dual", nav_ == Nav::Ils && fd_on_},
      {"fd_pitch", r(flying ? pitch_for(cmd.vs_fpm, ac_.tas_kt, ac_.ias_kt) : 0.0)},
      {"fd_roll", r(cmd.bank_deg)},
      {"lat_active", std::string(lat_ == Lat::Runway ? (fd_on_ ? "TO" : "")
                                 : lat_ == Lat::Hdg  ? "HDG"
                                 : lat_ == Lat::Vor  ? "VOR"
                                                     : "LOC")},
      {"lat_armed", std::string(vor_armed_ ? "VOR" : loc_armed_ ? "LOC" : "")},
      {"vert_active", vert_active()},
      {"vert_armed", std::string(gs_armed_ ? "GS" : vert_active() == "VS" ? "ALTS" : "")},
      {"vert_ref", vs_mode ? std::to_string(static_cast<int>(vs_ref_)) + "FPM" : std::string()},
      {"vs_ref", vs_mode ? vs_ref_ : 0.0},
      {"nav_src", std::string(nav_ == Nav::Gps ? "GPS1" : "VLOC1")},
      {"cdi", r(deviation_for_display())},
  };
  v.insert(v.end(), afcs.begin(), afcs.end());
}

Values Scenario::portrait() const {
  const bool flying = !(phase_ == Phase::Off || phase_ == Phase::Boot);
  const Commands cmd = guidance();
  Values v = {
      {"power_mode", phase_ == Phase::Off ? 0 : 1},
      {"alt", r(ac_.alt_ft, 1)},
      {"current_ias", r(ac_.ias_kt, 1)},
      {"selected_ias", r(speed_target(), 0)},
      {"wind_direction", r(wind_.from_deg, 0)},
      {"pitch", r(ac_.pitch_deg)},
      {"roll", r(ac_.bank_deg)},
      {"fpm_value", r(ac_.vs_fpm, 0)},
      {"to_from_state", flying ? (to_flag() ? 1 : 2) : 0},
      {"cdi_norm", r(deviation_for_display() / 2.0, 3)},
      {"gs_norm", nav_ == Nav::Ils ? r(std::clamp(-glideslope_dots() / 2.0, -1.25, 1.25), 3) : HIDDEN},
  };
  portrait_panel(v);
  portrait_nav(v);
  v.emplace_back("pitch_cmd", fd_on_ && flying && phase_ != Phase::Minimums
                                  ? r(pitch_for(cmd.vs_fpm, ac_.tas_kt, ac_.ias_kt), 1)
                                  : HIDDEN);
  v.emplace_back("roll_cmd", fd_on_ && flying && phase_ != Phase::Minimums ? r(cmd.bank_deg, 1) : HIDDEN);
  v.emplace_back("arc_mode", nav_ == Nav::Ils ? 1 : 0);
  return v;
}

void Scenario::portrait_panel(Values& v) const {
  const bool menu = phase_ == Phase::Cruise && phase_t_ >= 8.0 && phase_t_ < 16.0;
  v.emplace_back("LeftKnobMode", left_knob_);
  v.emplace_back("left_knob_mode_timer", r(std::max(0.0, 10.0 - left_knob_t_), 1));
  v.emplace_back("RightKnobMode", right_knob_);
  v.emplace_back("right_knob_mode_timer", r(std::max(0.0, 10.0 - right_knob_t_), 1));
  v.emplace_back("use_inhg", baro_mode_ == 0);
  v.emplace_back("use_fahrenheit", false);
  v.emplace_back("MINS_enabled", nav_ == Nav::Ils ? 1 : 0);
  v.emplace_back("minimums", MINIMUMS_FT);
  v.emplace_back("hotkey_index", nav_ == Nav::Ils ? 1 : 2);
  v.emplace_back("menu_state", menu ? 1 : 0);
  v.emplace_back("baro_mode", baro_mode_);
  v.emplace_back("vspeeds_enabled", 1);
  v.emplace_back("decltr_level", decltr_);
  v.emplace_back("menu_selected", phase_t_ < 12.0 ? 0 : 4);
  v.emplace_back("map_range_index", map_range_);
  v.emplace_back("show_vor", true);
  v.emplace_back("show_ndb", true);
  v.emplace_back("show_airport", true);
  v.emplace_back("show_waypoints", true);
  const auto sp = vspeeds();
  for (const char* k : {"VSO", "VS", "VFE", "VNO", "VNE"}) v.emplace_back(k, sp[k].get<double>());
}

void Scenario::portrait_nav(Values& v) const {
  const bool flying = !(phase_ == Phase::Off || phase_ == Phase::Boot);
  const double gps_leg = nav_ == Nav::Ils ? bearing_deg(at_.gam, at_.rwy02) : bearing_deg(at_.rwy20, at_.gam);
  v.emplace_back("VOR1_RADIAL", r(tgt_.obs.value_or(tgt_.crs), 1));
  v.emplace_back("VOR2_RADIAL", r(bearing_deg(ac_.pos, at_.otr), 1));
  v.emplace_back("GPS1_RADIAL", r(gps_leg, 1));
  v.emplace_back("Left_Needle_Selected", nav_ == Nav::Gps ? 0 : 2);
  v.emplace_back("Right_Needle_Selected", nav_ == Nav::Ils ? 3 : 0);
  v.emplace_back("centre_needle_mode", nav_ == Nav::Gps ? 3 : 1);
  v.emplace_back("selected_alt", r(tgt_.sel_alt, 0));
  v.emplace_back("ap_heading_deg", r(tgt_.sel_hdg, 0));
  v.emplace_back("course_deg", r(tgt_.obs.value_or(tgt_.crs), 0));
  v.emplace_back("heading_deg", r(ac_.hdg_deg));
  v.emplace_back("baro_hpa", baro_hpa_);
  v.emplace_back("tas", r(ac_.tas_kt, 0));
  v.emplace_back("gs", r(ac_.gs_kt, 0));
  v.emplace_back("oat_c", r(oat_c(ac_.alt_ft, ISA_DEV_C), 0));
  v.emplace_back("wind_spd", r(wind_.kt, 0));
  v.emplace_back("vor_name", std::string(nav_ == Nav::Ils ? "IRHD" : "GAM"));
  v.emplace_back("vor_bearing", r(bearing_deg(ac_.pos, gps_target()), 1));
  v.emplace_back("vor_distance", flying ? r(nav_distance(), 1) : NO_DISTANCE);
  v.emplace_back("LeftNavTEXT", std::string(nav_ == Nav::Ils ? "110.90" : "112.80"));
  v.emplace_back("RightNavTEXT", std::string(nav_ == Nav::Ils ? "EGCN" : "GAM"));
  v.emplace_back("fms_active_wp", nav_ == Nav::Ils ? 2 : 1);
  v.emplace_back("aircraft_lat", r(ac_.pos.lat, 6));
  v.emplace_back("aircraft_lon", r(ac_.pos.lon, 6));
}

}  // namespace simbridge
