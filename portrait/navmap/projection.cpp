#include "portrait/navmap/projection.hpp"

#include <cmath>

#include "portrait/model/state.hpp"
#include "portrait/navmap/navdata.hpp"

namespace pelion {

namespace {
constexpr double PROJ_RAD = M_PI / 180.0;
}

double true_bearing_deg(double from_lat, double from_lon, double to_lat, double to_lon) {
  const double pa = from_lat * PROJ_RAD, pp = to_lat * PROJ_RAD, dl = (to_lon - from_lon) * PROJ_RAD;
  const double b = std::atan2(std::sin(dl) * std::cos(pp),
                              std::cos(pa) * std::sin(pp) - std::sin(pa) * std::cos(pp) * std::cos(dl));
  const double deg = std::fmod(b / PROJ_RAD, 360.0);
  return deg < 0 ? deg + 360.0 : deg;
}

PixelPoint latlon_to_hsi_xy(double aircraft_lat, double aircraft_lon, double lat, double lon, double heading_deg,
                            Rect rose_rect, int roseradius, double range_nm) {
  const double d = haversine_nm(aircraft_lat, aircraft_lon, lat, lon);
  const double r = (true_bearing_deg(aircraft_lat, aircraft_lon, lat, lon) - heading_deg) * PROJ_RAD;
  const double px = roseradius * d / range_nm;
  return {trunc_int(rose_rect.centerx() + std::sin(r) * px), trunc_int(rose_rect.centery() - std::cos(r) * px)};
}

}  // namespace pelion
