#pragma once
// The OurAirports nav data: where its files live, reading airports and navaids into one
// waypoint list, and cutting that list down to the region the map serves.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pelion {

// One map symbol: type "AIRPORT", "VOR" or "NDB", the ident as its name, degrees north and
// east.
struct Waypoint {
  std::string type;
  std::string name;
  double lat = 0, lon = 0;
  friend bool operator==(const Waypoint&, const Waypoint&) = default;
};
using Waypoints = std::vector<Waypoint>;

inline constexpr double EARTH_RADIUS_NM = 3440.065;

// The three data files in the order they are fetched; runways.csv is fetched, never read.
inline constexpr std::array<std::string_view, 3> OURAIRPORTS_FILES = {"airports.csv", "navaids.csv",
                                                                       "runways.csv"};
// The real files are under 20 MB. Anything far larger is refused rather than read (at
// load) or kept (at download).
inline constexpr std::uintmax_t MAX_NAVDATA_FILE_BYTES = 64ull * 1024 * 1024;

// The folder "navdata" beside the executable.
std::filesystem::path ourairports_dir();
std::filesystem::path get_navdata_path(std::string_view file_name);

// The region every run cuts the list to: it stays fixed and does not follow the aircraft.
inline constexpr double REGION_LAT = 53.3588, REGION_LON = -1.0108, REGION_RADIUS_NM = 300;

// Great-circle distance in nautical miles (haversine).
double haversine_nm(double lat1, double lon1, double lat2, double lon2);

// Airports in file order, then VORs and NDBs in file order. Rows with a type that is not
// shown, an empty or "GB-" ident, unreadable coordinates, a latitude outside -90..90 or a
// longitude outside -180..180, or a missing column are dropped silently. A file that is
// missing, unreadable or larger than MAX_NAVDATA_FILE_BYTES contributes no waypoints and
// prints one "[NavData] " line saying so; the load goes on with the other. Files are read
// a block at a time, never whole.
Waypoints load_waypoints(const std::filesystem::path& airports_path, const std::filesystem::path& navaids_path);

// The waypoints within radius_nm of the centre (inclusive), in their order.
Waypoints filter_waypoints_to_region(const Waypoints& waypoints, double centre_lat, double centre_lon,
                                     double radius_nm = 300);

// Set-up: the regional list from the nav data folder, with its console lines.
Waypoints load_regional_waypoints();

// The regional list the map draws: set once at set-up on the frame loop's thread, only read
// afterwards.
Waypoints& regional_waypoints();

}  // namespace pelion
