#pragma once
// The OurAirports nav data: where its files live, reading airports and navaids into one
// waypoint list, and cutting that list down to the region the map serves.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelion {

// One map symbol: type "AIRPORT", "VOR" or "NDB", the ident as its name, degrees north and
// east, and its rank within its kind (0 the most useful: large airports, VORs and NDBs with
// DME; then medium airports and plain VORs and NDBs; then small airports and marine NDBs),
// by which the map thins its symbols at long ranges.
struct Waypoint {
  std::string type;
  std::string name;
  double lat = 0, lon = 0;
  uint8_t rank = 0;
  friend bool operator==(const Waypoint&, const Waypoint&) = default;
};
using Waypoints = std::vector<Waypoint>;

inline constexpr double EARTH_RADIUS_NM = 3440.065;
inline constexpr double EARTH_HALF_CIRCUMFERENCE_NM = 3.14159265358979323846 * EARTH_RADIUS_NM;

// The three data files in the order they are fetched; runways.csv is fetched, never read.
inline constexpr std::array<std::string_view, 3> OURAIRPORTS_FILES = {"airports.csv", "navaids.csv",
                                                                       "runways.csv"};
// The real files are under 20 MB. Anything far larger is refused rather than read (at
// load) or kept (at download).
inline constexpr std::uintmax_t MAX_NAVDATA_FILE_BYTES = 64ull * 1024 * 1024;

// The folder "navdata" beside the executable.
std::filesystem::path ourairports_dir();
std::filesystem::path get_navdata_path(std::string_view file_name);

// The region a run cuts the list to unless told otherwise (--map-region).
inline constexpr double REGION_LAT = 53.3588, REGION_LON = -1.0108, REGION_RADIUS_NM = 300;

// Bounds that hold whatever the files hold. The real files keep about 60,000 waypoints of
// the whole world and a few thousand within any region; an ident is a few characters.
inline constexpr size_t MAX_LOADED_WAYPOINTS = 300'000;
inline constexpr size_t MAX_REGION_WAYPOINTS = 10'000;   // the nearest are kept
inline constexpr size_t MAX_IDENT_BYTES = 16;            // longer idents are bad rows

// Asked between blocks while files are read: true ends the load at once, with what was
// read so far (the program is closing, or the loader's owner is going away).
using LoadStop = std::function<bool()>;

// Great-circle distance in nautical miles (haversine).
double haversine_nm(double lat1, double lon1, double lat2, double lon2);

// Airports in file order, then VORs and NDBs in file order. Rows with a type that is not
// shown, an empty or "GB-" ident, an ident over MAX_IDENT_BYTES, unreadable coordinates, a
// latitude outside -90..90 or a longitude outside -180..180, or a missing column are
// dropped silently. Records over the CSV bounds are skipped and counted in one line; past
// MAX_LOADED_WAYPOINTS the rest of a file is left out with one line. A file that is
// missing, unreadable or larger than MAX_NAVDATA_FILE_BYTES contributes no waypoints and
// prints one "[NavData] " line saying so; the load goes on with the other. Files are read
// a block at a time, never whole, and never past MAX_NAVDATA_FILE_BYTES however much a file
// grows while it is read (one line says so; the rest of it is left out).
Waypoints load_waypoints(const std::filesystem::path& airports_path, const std::filesystem::path& navaids_path,
                         const LoadStop& stop = {});

// The waypoints within radius_nm of the centre (inclusive), in their order; when more
// than max_points lie within, the nearest max_points of them.
Waypoints filter_waypoints_to_region(const Waypoints& waypoints, double centre_lat, double centre_lon,
                                     double radius_nm = 300, size_t max_points = MAX_REGION_WAYPOINTS);

enum class WaypointKind : uint8_t { Airport, Vor, Ndb };
std::string_view kind_name(WaypointKind k);   // "AIRPORT", "VOR", "NDB"

// The whole world's waypoints kept compactly (an interned ident, a float pair and a kind
// byte each) under a one-degree grid, so that cutting a region reads only the cells it
// touches. Built once, then only read: cuts may run on any thread.
class WorldNavData {
 public:
  struct Point {
    float lat, lon;
    uint32_t name;        // offset of the NUL-terminated ident in the name store
    WaypointKind kind;
    uint8_t rank;
  };
  // Reads both files as load_waypoints does (same rules and console lines) into the grid.
  static WorldNavData load(const std::filesystem::path& airports_path, const std::filesystem::path& navaids_path,
                           const LoadStop& stop = {});
  static WorldNavData from(const Waypoints& list);

  // The waypoints within radius_nm of the centre (inclusive), airports first, at most
  // max_points (the nearest). The centre may lie anywhere, poles and the antimeridian
  // included; radius_nm is held to 1..EARTH_HALF_CIRCUMFERENCE.
  Waypoints cut(double lat, double lon, double radius_nm, size_t max_points = MAX_REGION_WAYPOINTS) const;

  size_t size() const { return points_.size(); }
  size_t bytes() const;   // heap memory held
  std::string_view name(const Point& p) const { return names_.data() + p.name; }

 private:
  class Builder;
  std::vector<Point> points_;          // grouped by cell
  std::vector<uint32_t> cell_start_;   // GRID_CELLS + 1 offsets into points_
  std::string names_;                  // every ident once, each followed by a NUL
};

// Set-up: the regional list from the nav data folder, with its console lines, cut around
// the centre given.
Waypoints load_regional_waypoints(double centre_lat = REGION_LAT, double centre_lon = REGION_LON,
                                  double radius_nm = REGION_RADIUS_NM, const LoadStop& stop = {});

// The regional list the map draws and the region it was cut to: owned by the frame loop's
// thread, replaced whole between frames.
Waypoints& regional_waypoints();
struct RegionBounds {
  double lat = REGION_LAT, lon = REGION_LON, radius_nm = REGION_RADIUS_NM;
  friend bool operator==(const RegionBounds&, const RegionBounds&) = default;
};
RegionBounds& regional_bounds();

}  // namespace pelion
