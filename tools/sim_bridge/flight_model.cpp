#include "tools/sim_bridge/flight_model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simbridge {

namespace {

constexpr double RAD = std::numbers::pi / 180.0;
// Two dots each side: a VOR shows full scale at 10 degrees, a localizer at 2.5 degrees and
// a glideslope at 0.7 degrees off.
constexpr double VOR_DEG_PER_DOT = 5.0;
constexpr double LOC_DEG_PER_DOT = 1.25;
constexpr double GS_DEG_PER_DOT = 0.35;

}  // namespace

double wrap360(double deg) {
  double d = std::fmod(deg, 360.0);
  if (d < 0) d += 360.0;
  return d >= 360.0 ? 0.0 : d;
}

double angle_diff(double to, double from) {
  double d = wrap360(to - from);
  return d > 180.0 ? d - 360.0 : d;
}

double turn_rate_dps(double bank_deg, double tas_kt) {
  const double v = std::max(tas_kt, 1.0) * MPS_PER_KT;
  return G_MPS2 * std::tan(bank_deg * RAD) / v / RAD;
}

double bank_for_turn_rate(double rate_dps, double tas_kt) {
  const double v = std::max(tas_kt, 1.0) * MPS_PER_KT;
  return std::atan(rate_dps * RAD * v / G_MPS2) / RAD;
}

double altitude_after(double alt_ft, double vs_fpm, double dt_s) { return alt_ft + vs_fpm * dt_s / 60.0; }

LatLon move(LatLon from, double gs_kt, double track_deg, double dt_s) {
  const double d_nm = gs_kt * dt_s / 3600.0;
  const double dlat = d_nm * std::cos(track_deg * RAD) / 60.0;
  const double mid_lat = from.lat + dlat / 2.0;
  const double dlon = d_nm * std::sin(track_deg * RAD) / (60.0 * std::cos(mid_lat * RAD));
  // Across the antimeridian the longitude comes back in range rather than past 180.
  return {from.lat + dlat, wrap180(from.lon + dlon)};
}

double wrap180(double deg) { return wrap360(deg + 180.0) - 180.0; }

LatLon destination(LatLon from, double bearing, double nm) {
  const double p1 = from.lat * RAD, b = bearing * RAD, d = nm / EARTH_RADIUS_NM;
  const double p2 = std::asin(std::clamp(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b), -1.0, 1.0));
  const double dl = std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  return {p2 / RAD, wrap180(from.lon + dl / RAD)};
}

double distance_nm(LatLon a, LatLon b) {
  const double p1 = a.lat * RAD, p2 = b.lat * RAD;
  const double dp = p2 - p1, dl = (b.lon - a.lon) * RAD;
  const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2.0 * std::asin(std::sqrt(std::min(1.0, h))) * EARTH_RADIUS_NM;
}

double bearing_deg(LatLon from, LatLon to) {
  const double p1 = from.lat * RAD, p2 = to.lat * RAD, dl = (to.lon - from.lon) * RAD;
  const double y = std::sin(dl) * std::cos(p2);
  const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
  return wrap360(std::atan2(y, x) / RAD);
}

double cross_track_nm(LatLon pos, LatLon on, double course_deg) {
  const double d = distance_nm(on, pos);
  return d * std::sin(angle_diff(bearing_deg(on, pos), course_deg) * RAD);
}

double tas_from_ias(double ias_kt, double alt_ft) { return ias_kt * (1.0 + 0.02 * alt_ft / 1000.0); }

Ground wind_triangle(double heading_deg, double tas_kt, double wind_from_deg, double wind_kt) {
  // Air vector plus the wind vector, which blows towards wind_from + 180.
  const double to = (wind_from_deg + 180.0) * RAD;
  const double e = tas_kt * std::sin(heading_deg * RAD) + wind_kt * std::sin(to);
  const double n = tas_kt * std::cos(heading_deg * RAD) + wind_kt * std::cos(to);
  const double gs = std::hypot(e, n);
  return {gs > 1e-9 ? wrap360(std::atan2(e, n) / RAD) : wrap360(heading_deg), gs};
}

double heading_for_track(double track_deg, double tas_kt, double wind_from_deg, double wind_kt) {
  if (tas_kt <= 1e-9) return wrap360(track_deg);
  const double cross = wind_kt * std::sin((wind_from_deg - track_deg) * RAD) / tas_kt;
  return wrap360(track_deg + std::asin(std::clamp(cross, -1.0, 1.0)) / RAD);
}

double converge(double value, double target, double tau_s, double dt_s) {
  if (tau_s <= 0.0) return target;
  return target + (value - target) * std::exp(-std::max(dt_s, 0.0) / tau_s);
}

double approach(double value, double target, double rate_per_s, double dt_s) {
  const double step = std::abs(rate_per_s) * std::max(dt_s, 0.0);
  return value + std::clamp(target - value, -step, step);
}

double pitch_for(double vs_fpm, double tas_kt, double ias_kt) {
  const double gamma = std::atan2(vs_fpm, std::max(tas_kt, 1.0) * FT_PER_NM / 60.0) / RAD;
  // About 2 degrees at cruise, more towards the stall; nothing on the ground roll.
  const double aoa = ias_kt < 40.0 ? 0.0 : std::clamp(2.0 + (130.0 - ias_kt) * 0.06, 0.5, 6.0);
  return gamma + aoa;
}

double vor_deviation_dots(double course_deg, double bearing_to_station_deg) {
  const double dev = vor_to(course_deg, bearing_to_station_deg)
                         ? angle_diff(bearing_to_station_deg, course_deg)
                         : angle_diff(course_deg, bearing_to_station_deg + 180.0);
  return dev / VOR_DEG_PER_DOT;
}

bool vor_to(double course_deg, double bearing_to_station_deg) {
  return std::abs(angle_diff(bearing_to_station_deg, course_deg)) < 90.0;
}

double loc_deviation_dots(double course_deg, double bearing_to_runway_deg) {
  return angle_diff(bearing_to_runway_deg, course_deg) / LOC_DEG_PER_DOT;
}

double gs_deviation_dots(double height_above_threshold_ft, double dist_nm, double path_deg) {
  const double dist_ft = std::max(dist_nm * FT_PER_NM, 1.0);
  const double angle = std::atan2(height_above_threshold_ft, dist_ft) / RAD;
  return (angle - path_deg) / GS_DEG_PER_DOT;
}

bool altitude_alert(double alt_ft, double sel_alt_ft, double vs_fpm) {
  const double gap = sel_alt_ft - alt_ft;
  const bool closing = (gap > 0 && vs_fpm > 100.0) || (gap < 0 && vs_fpm < -100.0);
  return closing && std::abs(gap) <= 1000.0 && std::abs(gap) > 200.0;
}

double oat_c(double alt_ft, double isa_dev_c) { return 15.0 - 1.98 * alt_ft / 1000.0 + isa_dev_c; }

}  // namespace simbridge
