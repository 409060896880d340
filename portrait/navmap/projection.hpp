#pragma once
// The heading-up map projection: positions around the aircraft to screen pixels, linear in
// distance, so that the selected range lies on the rose circle.
#include "portrait/layout/layout.hpp"

namespace pelion {

struct PixelPoint {
  int x = 0, y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// True bearing from the first position to the second, degrees in [0, 360).
double true_bearing_deg(double from_lat, double from_lon, double to_lat, double to_lon);

// Screen position of a point (whole pixels, truncated toward zero). Points beyond the
// range map beyond roseradius; none is declined.
PixelPoint latlon_to_hsi_xy(double aircraft_lat, double aircraft_lon, double lat, double lon, double heading_deg,
                            Rect rose_rect, int roseradius, double range_nm);

}  // namespace pelion
