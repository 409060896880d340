#include "tools/sim_bridge/scenario.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "tools/sim_bridge/wire.hpp"

namespace simbridge {

namespace {

constexpr double SCENARIO_RAD = std::numbers::pi / 180.0;
constexpr double PATH_DEG = 3.0;
// A phase that has not ended after this long (say, the pilot turned the heading bug away
// from the localizer) starts the loop again.
constexpr double PHASE_LIMIT_S = 900.0;
constexpr double BOOT_S = 16.0;

}  // namespace

const char* phase_name(Phase p) {
  switch (p) {
    case Phase::Off: return "power-off";
    case Phase::Boot: return "boot";
    case Phase::Takeoff: return "takeoff";
    case Phase::Climb: return "climb";
    case Phase::Turn: return "turn";
    case Phase::LevelOff: return "level-off";
    case Phase::Cruise: return "cruise";
    case Phase::Vor: return "vor-approach";
    case Phase::Ils: return "ils-approach";
    case Phase::Minimums: return "minimums";
  }
  return "?";
}

Region region_at(LatLon start) {
  const Region home;
  if (start.lat == home.rwy20.lat && start.lon == home.rwy20.lon) return home;   // exactly as charted
  const auto moved = [&](LatLon p) {
    return destination(start, bearing_deg(home.rwy20, p), distance_nm(home.rwy20, p));
  };
  return Region{start, moved(home.rwy02), moved(home.gam), moved(home.otr)};
}

Scenario::Scenario(LatLon start) : at_(region_at(start)) { enter(Phase::Off); }

void Scenario::advance(double real_dt, double speed) {
  double left = std::max(real_dt, 0.0);
  while (left > 1e-9) {
    const bool powering_up = phase_ == Phase::Off || phase_ == Phase::Boot;
    const double real_step = std::min(left, powering_up ? 0.25 : 0.25 / std::max(speed, 1e-3));
    left -= real_step;
    const double h = powering_up ? real_step : real_step * speed;
    phase_t_ += h;
    left_knob_t_ += h;
    right_knob_t_ += h;
    step(ac_, guidance(), wind_, FIELD_FT, h);
    update_modes();
    update_panel(h);
    check_transition();
  }
}

bool Scenario::apply_feedback(std::string_view text) {
  const auto f = feedback_number(text);
  if (!f) return false;
  const std::string_view key = f->key;
  const double v = f->value;
  if (key == "SELALT") {
    tgt_.sel_alt = v;
  } else if (key == "SELHDG") {
    tgt_.sel_hdg = wrap360(v);
  } else if (key == "CRS" || key == "OBS") {
    // One course selector: the needle shows the OBS once there is one, so both follow.
    tgt_.crs = wrap360(v);
    if (tgt_.obs || key == "OBS") tgt_.obs = wrap360(v);
  } else if (key == "BACKLIGHT") {
    tgt_.backlight = static_cast<int>(std::clamp(std::lround(v), 0L, 100L));
  } else {
    return false;
  }
  return true;
}

void Scenario::enter(Phase p) {
  phase_ = p;
  phase_t_ = 0.0;
  switch (p) {
    case Phase::Off:
      ++loops_;
      ac_ = Aircraft{};
      ac_.pos = at_.rwy20;
      ac_.alt_ft = FIELD_FT;
      ac_.hdg_deg = ac_.track_deg = RWY20_HDG;
      tgt_ = Targets{};
      tgt_.crs = std::round(bearing_deg(at_.rwy20, at_.gam));
      lat_ = Lat::Runway;
      vert_ = Vert::Ground;
      nav_ = Nav::Gps;
      ap_on_ = fd_on_ = loc_armed_ = gs_armed_ = vor_armed_ = false;
      vs_ref_ = 900.0;
      baro_hpa_ = 1018.0;
      baro_mode_ = 0;
      decltr_ = 2;
      map_range_ = 0;
      left_knob_ = right_knob_ = 0;
      messages_.clear();
      break;
    case Phase::Boot:
      messages_ = {"AHRS ALIGNING"};
      // The page is set outright only at the first power-on; later changes ask politely
      // (page_udp), so a page the pilot picked from the menu stays.
      if (loops_ == 1) events_.emplace_back("page", std::string("PFD"));
      events_.emplace_back("brg1", std::string("GPS1"));
      events_.emplace_back("brg2", std::string("None"));
      break;
    default: enter_flight_phase(p); break;
  }
}

void Scenario::enter_flight_phase(Phase p) {
  switch (p) {
    case Phase::Takeoff:
      messages_.clear();
      fd_on_ = true;
      lat_ = Lat::Runway;
      vert_ = Vert::Takeoff;
      break;
    case Phase::Climb: map_range_ = 1; break;
    case Phase::Turn:
      // A right turn onto a westerly heading, still climbing.
      tgt_.sel_hdg = 250.0;
      lat_ = Lat::Hdg;
      right_knob_ = 1;
      right_knob_t_ = 0.0;
      events_.emplace_back("brg2", std::string("VLOC2"));
      break;
    case Phase::LevelOff:
      right_knob_ = 0;
      right_knob_t_ = 0.0;
      break;
    case Phase::Cruise:
      // Tuned to the VOR, an inbound course a little east of the aircraft and a
      // 35-degree cut onto it: the VOR arms now and captures as the needle centres.
      map_range_ = 2;
      nav_ = Nav::Vor;
      vor_armed_ = true;
      tgt_.crs = std::round(wrap360(bearing_deg(ac_.pos, at_.gam) + 12.0));
      tgt_.sel_hdg = wrap360(tgt_.crs - 35.0);
      break;
    case Phase::Vor:
      tgt_.sel_alt = 2000.0;
      tgt_.obs = tgt_.crs;
      vs_ref_ = -500.0;
      left_knob_ = 1;
      left_knob_t_ = 0.0;
      map_range_ = 1;
      events_.emplace_back("page_udp", std::string("HSI"));
      break;
    case Phase::Ils:
      nav_ = Nav::Ils;
      tgt_.crs = LOC02_CRS;
      tgt_.obs = LOC02_CRS;
      tgt_.sel_hdg = 320.0;
      tgt_.sel_alt = 1500.0;
      lat_ = Lat::Hdg;
      loc_armed_ = gs_armed_ = true;
      map_range_ = 0;
      right_knob_ = 1;
      right_knob_t_ = 0.0;
      messages_ = {"ILS 02 TUNED"};
      events_.emplace_back("page_udp", std::string("PFD"));
      events_.emplace_back("brg1", std::string("None"));
      break;
    case Phase::Minimums:
      ap_on_ = false;
      messages_ = {"MINIMUMS"};
      break;
    default: break;
  }
}

void Scenario::check_transition() {
  const double gap = tgt_.sel_alt - ac_.alt_ft;
  const auto next = [this](Phase p) { enter(p); };
  switch (phase_) {
    case Phase::Off:
      if (phase_t_ >= 1.0) next(Phase::Boot);
      return;
    case Phase::Boot:
      if (phase_t_ >= BOOT_S) next(Phase::Takeoff);
      return;
    case Phase::Takeoff:
      if (ac_.ias_kt >= VR_KT) next(Phase::Climb);
      return;
    case Phase::Climb:
      if (ac_.alt_ft >= FIELD_FT + 1000.0) next(Phase::Turn);
      break;
    case Phase::Turn:
      if (std::abs(gap) <= 1000.0 && std::abs(angle_diff(tgt_.sel_hdg, ac_.hdg_deg)) < 3.0) next(Phase::LevelOff);
      break;
    case Phase::LevelOff:
      if (std::abs(gap) < 20.0) next(Phase::Cruise);
      break;
    case Phase::Cruise:
      if (phase_t_ >= 30.0 && lat_ == Lat::Vor) next(Phase::Vor);
      break;
    case Phase::Vor:
      if (!to_flag() && nav_distance() >= 1.0) next(Phase::Ils);
      break;
    case Phase::Ils:
      if (vert_ == Vert::Gs && ac_.alt_ft <= MINIMUMS_FT) next(Phase::Minimums);
      break;
    case Phase::Minimums:
      if (phase_t_ >= 10.0 || ac_.alt_ft <= FIELD_FT + 60.0) next(Phase::Off);
      return;
  }
  if (phase_ != Phase::Off && phase_t_ > PHASE_LIMIT_S) enter(Phase::Off);
}

void Scenario::update_modes() {
  if (phase_ == Phase::Climb && !ap_on_ && ac_.alt_ft >= FIELD_FT + 400.0) {
    ap_on_ = true;
    lat_ = Lat::Hdg;
    tgt_.sel_hdg = RWY20_HDG;
    vert_ = Vert::Vs;
  }
  if (vor_armed_ && to_flag() && std::abs(deviation_dots()) < 1.6) {
    vor_armed_ = false;
    lat_ = Lat::Vor;
  }
  if (loc_armed_ && std::abs(deviation_dots()) < 1.6) {
    loc_armed_ = false;
    lat_ = Lat::Loc;
  }
  if (gs_armed_ && lat_ == Lat::Loc && glideslope_dots() >= -0.05) {
    gs_armed_ = false;
    vert_ = Vert::Gs;
  }
}

Commands Scenario::guidance() const {
  Commands c;
  c.on_ground = phase_ == Phase::Off || phase_ == Phase::Boot || phase_ == Phase::Takeoff;
  c.ias_kt = speed_target();
  c.bank_deg = c.on_ground ? 0.0 : lateral_bank();
  c.vs_fpm = c.on_ground ? 0.0 : vertical_speed();
  return c;
}

double Scenario::lateral_bank() const {
  double hdg_cmd = ac_.hdg_deg;
  switch (lat_) {
    case Lat::Runway: hdg_cmd = RWY20_HDG; break;
    case Lat::Hdg: hdg_cmd = tgt_.sel_hdg; break;
    case Lat::Vor:
    case Lat::Loc: {
      const double course = lat_ == Lat::Vor ? tgt_.crs : LOC02_CRS;
      // Over the station the needle swings wildly: hold the course until clear of it.
      const double cut = nav_distance() < 1.0 && lat_ == Lat::Vor ? 0.0 : std::clamp(deviation_dots() * 15.0, -30.0, 30.0);
      hdg_cmd = heading_for_track(course + cut, ac_.tas_kt, wind_.from_deg, wind_.kt);
      break;
    }
  }
  const double limit = std::min(20.0, bank_for_turn_rate(3.0, ac_.tas_kt));
  return std::clamp(angle_diff(hdg_cmd, ac_.hdg_deg) * 1.2, -limit, limit);
}

double Scenario::vertical_speed() const {
  switch (vert_) {
    case Vert::Ground: return 0.0;
    case Vert::Takeoff: return 800.0;
    case Vert::Vs: {
      // Climb or descend at the reference rate, then close on the selected altitude with
      // a 20-second time constant: this is the capture and the hold alike.
      const double rate = std::abs(vs_ref_);
      return std::clamp((tgt_.sel_alt - ac_.alt_ft) * 3.0, -rate, rate);
    }
    case Vert::Gs: {
      const double path = -ac_.gs_kt * FT_PER_NM / 60.0 * std::tan(PATH_DEG * SCENARIO_RAD);
      return path - glideslope_dots() * 150.0;
    }
  }
  return 0.0;
}

double Scenario::speed_target() const {
  switch (phase_) {
    case Phase::Off:
    case Phase::Boot: return 0.0;
    case Phase::Takeoff: return 100.0;
    case Phase::Climb:
    case Phase::Turn: return 88.0;
    case Phase::LevelOff:
    case Phase::Cruise: return 130.0;
    case Phase::Vor: return 120.0;
    case Phase::Ils: return nav_distance() < 4.0 ? 85.0 : 100.0;
    case Phase::Minimums: return 75.0;
  }
  return 0.0;
}

double Scenario::deviation_dots() const {
  switch (nav_) {
    case Nav::Gps: {
      // Terminal scale: full scale (two dots) one mile off the leg.
      const double leg = bearing_deg(at_.rwy20, at_.gam);
      return -cross_track_nm(ac_.pos, at_.rwy20, leg) / 0.5;
    }
    case Nav::Vor: return vor_deviation_dots(tgt_.crs, bearing_deg(ac_.pos, at_.gam));
    case Nav::Ils: return loc_deviation_dots(LOC02_CRS, bearing_deg(ac_.pos, at_.rwy02));
  }
  return 0.0;
}

double Scenario::glideslope_dots() const {
  // The glide path starts about a thousand feet beyond the threshold.
  return gs_deviation_dots(ac_.alt_ft - FIELD_FT, distance_nm(ac_.pos, at_.rwy02) + 0.16, PATH_DEG);
}

bool Scenario::to_flag() const {
  return nav_ != Nav::Vor || vor_to(tgt_.crs, bearing_deg(ac_.pos, at_.gam));
}

double Scenario::nav_distance() const { return distance_nm(ac_.pos, gps_target()); }

LatLon Scenario::gps_target() const { return nav_ == Nav::Ils ? at_.rwy02 : at_.gam; }

std::string Scenario::vert_active() const {
  switch (vert_) {
    case Vert::Ground: return "";
    case Vert::Takeoff: return "TO";
    case Vert::Gs: return "GS";
    case Vert::Vs: {
      const double gap = std::abs(tgt_.sel_alt - ac_.alt_ft);
      if (gap < 30.0) return "ALT";
      return gap * 3.0 < std::abs(vs_ref_) ? "ALTS" : "VS";
    }
  }
  return "";
}

Values Scenario::take_events() { return std::exchange(events_, {}); }

}  // namespace simbridge
