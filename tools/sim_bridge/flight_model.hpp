#pragma once
// Pure kinematics of the synthetic flight. Units: degrees, knots, feet, feet per minute,
// nautical miles, seconds. Directions are true, clockwise from north.
namespace simbridge {

inline constexpr double G_MPS2 = 9.80665;
inline constexpr double MPS_PER_KT = 0.514444;
inline constexpr double FT_PER_NM = 6076.12;
inline constexpr double EARTH_RADIUS_NM = 3440.065;

struct LatLon {
  double lat = 0.0;
  double lon = 0.0;
};

// Direction in 0 <= d < 360.
double wrap360(double deg);
// Signed difference to - from, in -180 < d <= 180 (positive: to lies clockwise of from).
double angle_diff(double to, double from);

// Rate of a coordinated turn, degrees per second (positive to the right).
double turn_rate_dps(double bank_deg, double tas_kt);
// The bank that gives a turn rate at a speed: the inverse of turn_rate_dps.
double bank_for_turn_rate(double rate_dps, double tas_kt);

// Altitude after dt seconds at a constant vertical speed.
double altitude_after(double alt_ft, double vs_fpm, double dt_s);

// Position after dt seconds over the ground at gs along track (rhumb line, exact enough
// over the few seconds of one step).
LatLon move(LatLon from, double gs_kt, double track_deg, double dt_s);
// Longitude in -180 <= d < 180.
double wrap180(double deg);
// The point `nm` away from `from` along the great circle leaving at `bearing_deg`.
LatLon destination(LatLon from, double bearing_deg, double nm);
// Great-circle distance and initial bearing.
double distance_nm(LatLon a, LatLon b);
double bearing_deg(LatLon from, LatLon to);
// Distance right of the line through `on` along `course` (negative: left of it).
double cross_track_nm(LatLon pos, LatLon on, double course_deg);

// True airspeed from indicated, with the usual 2 % per thousand feet.
double tas_from_ias(double ias_kt, double alt_ft);

// Track and ground speed from heading and airspeed in a wind blowing from wind_from.
struct Ground {
  double track_deg;
  double gs_kt;
};
Ground wind_triangle(double heading_deg, double tas_kt, double wind_from_deg, double wind_kt);
// The heading that makes good a track in that wind (the wind correction angle applied).
double heading_for_track(double track_deg, double tas_kt, double wind_from_deg, double wind_kt);

// First-order approach of value to target with time constant tau: never overshoots,
// covers 63 % of the gap in tau seconds. tau <= 0 jumps to the target.
double converge(double value, double target, double tau_s, double dt_s);
// value moved towards target by at most rate x dt.
double approach(double value, double target, double rate_per_s, double dt_s);

// Pitch attitude that flies a vertical speed at a true airspeed, plus the wing's angle of
// attack, which grows as the speed falls.
double pitch_for(double vs_fpm, double tas_kt, double ias_kt);

// Course deviation in dots (positive: the course lies to the right, fly right) of a VOR
// course, given the bearing to the station; and whether the course leads TO the station.
double vor_deviation_dots(double course_deg, double bearing_to_station_deg);
bool vor_to(double course_deg, double bearing_to_station_deg);
// Localizer deviation in dots, positive when the runway centreline lies to the right.
double loc_deviation_dots(double course_deg, double bearing_to_runway_deg);
// Glideslope deviation in dots, positive when the aircraft is above the path.
double gs_deviation_dots(double height_above_threshold_ft, double dist_nm, double path_deg = 3.0);

// Whether the altitude alert is lit: closing on the selected altitude, between 1000 and
// 200 feet from it.
bool altitude_alert(double alt_ft, double sel_alt_ft, double vs_fpm);

// ISA temperature at an altitude, degrees Celsius, with an offset for the day.
double oat_c(double alt_ft, double isa_dev_c);

}  // namespace simbridge
