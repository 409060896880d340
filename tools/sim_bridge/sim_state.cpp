#include "tools/sim_bridge/sim_state.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "tools/sim_bridge/flight_model.hpp"
#include "tools/sim_bridge/wire.hpp"

namespace simbridge {

void set(SimState& s, Qty q, double v) {
  if (!std::isfinite(v)) return;
  const auto clamp = [&](double& field, double lo, double hi) { field = std::clamp(v, lo, hi); };
  const auto flag = [&](bool& field) { field = v != 0.0; };
  switch (q) {
    case Qty::Pitch: clamp(s.pitch_deg, -90.0, 90.0); break;
    case Qty::Roll: s.roll_deg = wrap180(v); break;
    case Qty::Ias: clamp(s.ias_kt, 0.0, 2000.0); break;
    case Qty::Tas: clamp(s.tas_kt, 0.0, 2000.0); break;
    case Qty::Gs: clamp(s.gs_kt, 0.0, 2000.0); break;
    case Qty::Alt: clamp(s.alt_ft, -2000.0, 100000.0); break;
    case Qty::Vs: clamp(s.vs_fpm, -30000.0, 30000.0); break;
    case Qty::Hdg: s.hdg_deg = wrap360(v); break;
    case Qty::Trk: s.trk_deg = wrap360(v); break;
    case Qty::Slip: clamp(s.slip, -10.0, 10.0); break;
    case Qty::TurnRate: clamp(s.turn_rate_dps, -100.0, 100.0); break;
    case Qty::Baro: clamp(s.baro_inhg, 20.0, 35.0); break;
    case Qty::ApHdg: s.ap_hdg_deg = wrap360(v); break;
    case Qty::ApAlt: clamp(s.ap_alt_ft, -2000.0, 100000.0); break;
    case Qty::ApIas: clamp(s.ap_ias_kt, 0.0, 2000.0); break;
    case Qty::NavCrs: s.nav_crs_deg = wrap360(v); break;
    case Qty::Cdi: clamp(s.cdi_fs, -2.0, 2.0); break;
    case Qty::GsDev: clamp(s.gs_fs, -2.0, 2.0); break;
    case Qty::GsValid: flag(s.gs_valid); break;
    case Qty::ToFlag: flag(s.nav_to); break;
    case Qty::FromFlag: flag(s.nav_from); break;
    case Qty::ToFrom:
      s.nav_to = v == 1.0;
      s.nav_from = v == 2.0;
      break;
    case Qty::HasDme: flag(s.nav_has_dme); break;
    case Qty::NavDist: clamp(s.nav_dist_nm, 0.0, 10000.0); break;
    case Qty::NavBrg: s.nav_brg_deg = wrap360(v); break;
    case Qty::NavFreq: clamp(s.nav_freq_mhz, 0.0, 1000.0); break;
    case Qty::WindFrom: s.wind_from_deg = wrap360(v); break;
    case Qty::WindKt: clamp(s.wind_kt, 0.0, 500.0); break;
    case Qty::Oat: clamp(s.oat_c, -100.0, 100.0); break;
    case Qty::Lat: clamp(s.lat_deg, -90.0, 90.0); break;
    case Qty::Lon: s.lon_deg = wrap180(v); break;
  }
}

std::string clean_ident(std::string_view raw) {
  std::string out;
  for (const char ch : raw) {
    if (out.size() == 8) break;
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == ' ' || c == '-') out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Values standby_values(const SimState& s) {
  const bool receiving = s.nav_to || s.nav_from;
  Values v = {
      {"pitch", rounded(s.pitch_deg)},
      {"roll", rounded(s.roll_deg)},
      {"slip", rounded(s.slip, 3)},
      {"ias", rounded(s.ias_kt, 1)},
      {"tas", rounded(s.tas_kt, 1)},
      {"alt", rounded(s.alt_ft, 1)},
      {"vsi", rounded(s.vs_fpm, 0)},
      {"hdg", rounded(s.hdg_deg)},
      {"trk", rounded(s.trk_deg)},
      {"gs", rounded(s.gs_kt, 1)},
      {"oat", rounded(s.oat_c, 1)},
      {"baro", rounded(s.baro_inhg)},
      {"sel_alt", rounded(s.ap_alt_ft, 0)},
      {"sel_hdg", rounded(s.ap_hdg_deg, 1)},
      {"power", true},
      {"turn_rate", rounded(s.turn_rate_dps)},
      {"nav_src", std::string("VLOC1")},
      {"cdi", rounded(s.cdi_fs * DOTS_FULL_SCALE)},
      {"crs", rounded(s.nav_crs_deg, 1)},
  };
  // A number field cannot be made absent again, so the glideslope and the distance are
  // only ever sent while they are valid.
  if (receiving && s.gs_valid) v.emplace_back("gsi", rounded(-s.gs_fs * DOTS_FULL_SCALE));
  if (receiving && s.nav_has_dme) v.emplace_back("dist", rounded(s.nav_dist_nm, 1));
  return v;
}

Values portrait_values(const SimState& s) {
  const bool receiving = s.nav_to || s.nav_from;
  char freq[32];
  std::snprintf(freq, sizeof freq, "%.2f", s.nav_freq_mhz);
  return {
      {"power_mode", 1},
      {"alt", rounded(s.alt_ft, 1)},
      {"current_ias", rounded(s.ias_kt, 1)},
      {"selected_ias", rounded(s.ap_ias_kt, 0)},
      {"wind_direction", rounded(s.wind_from_deg, 0)},
      {"pitch", rounded(s.pitch_deg)},
      {"roll", rounded(s.roll_deg)},
      {"fpm_value", rounded(s.vs_fpm, 0)},
      {"to_from_state", s.nav_to ? 1 : s.nav_from ? 2 : 0},
      {"cdi_norm", rounded(s.cdi_fs, 3)},
      {"gs_norm", receiving && s.gs_valid ? rounded(s.gs_fs, 3) : PORTRAIT_HIDDEN},
      {"pitch_cmd", PORTRAIT_HIDDEN},
      {"roll_cmd", PORTRAIT_HIDDEN},
      {"VOR1_RADIAL", rounded(s.nav_crs_deg, 1)},
      {"centre_needle_mode", 1},
      {"Left_Needle_Selected", 0},
      {"Right_Needle_Selected", 0},
      {"selected_alt", rounded(s.ap_alt_ft, 0)},
      {"ap_heading_deg", rounded(s.ap_hdg_deg, 0)},
      {"course_deg", rounded(s.nav_crs_deg, 0)},
      {"heading_deg", rounded(s.hdg_deg)},
      {"baro_hpa", rounded(s.baro_inhg * HPA_PER_INHG, 0)},
      {"tas", rounded(s.tas_kt, 0)},
      {"gs", rounded(s.gs_kt, 0)},
      {"oat_c", rounded(s.oat_c, 0)},
      {"wind_spd", rounded(s.wind_kt, 0)},
      {"vor_name", clean_ident(s.nav_id)},
      {"vor_bearing", rounded(s.nav_brg_deg, 1)},
      {"vor_distance", receiving && s.nav_has_dme ? rounded(s.nav_dist_nm, 1) : PORTRAIT_NO_DISTANCE},
      {"LeftNavTEXT", std::string(freq)},
      {"aircraft_lat", rounded(s.lat_deg, 6)},
      {"aircraft_lon", rounded(s.lon_deg, 6)},
  };
}

std::optional<Change> parse_change(std::string_view text) {
  const auto f = feedback_number(text);
  if (!f) return std::nullopt;
  if (f->key == "SELALT") return Change{Setting::Altitude, std::clamp(f->value, -2000.0, 100000.0)};
  if (f->key == "SELHDG") return Change{Setting::Heading, wrap360(f->value)};
  if (f->key == "CRS" || f->key == "OBS") return Change{Setting::Course, wrap360(f->value)};
  return std::nullopt;
}

void Selections::change(const Change& c, double now_s) {
  held_[static_cast<int>(c.what)] = {c.value, now_s + HOLD_S};
}

void Selections::overlay(SimState& s, double now_s) const {
  double* fields[] = {&s.ap_alt_ft, &s.ap_hdg_deg, &s.nav_crs_deg};
  for (int i = 0; i < 3; ++i) {
    if (now_s < held_[i].until_s) *fields[i] = held_[i].value;
  }
}

}  // namespace simbridge
