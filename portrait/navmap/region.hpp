#pragma once
// Which part of the world the map serves: the default region, a fixed one elsewhere, or
// one that follows the aircraft, cut from the whole world's list on a background thread.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "portrait/navmap/navdata.hpp"

namespace pelion {

struct MapRegionSetting {
  enum class Mode { Default, Fixed, Follow };
  Mode mode = Mode::Default;
  double lat = REGION_LAT, lon = REGION_LON, radius_nm = REGION_RADIUS_NM;
  friend bool operator==(const MapRegionSetting&, const MapRegionSetting&) = default;
};

// The radius a region may be given, in nautical miles.
inline constexpr double MIN_REGION_RADIUS_NM = 10, MAX_REGION_RADIUS_NM = 3000;

// "follow", "follow,NM" or "LAT,LON[,NM]" (plain decimals: latitude -90..90, longitude
// -180..180, radius MIN..MAX_REGION_RADIUS_NM, 300 when left out). Anything else gives
// nothing and says why in error.
std::optional<MapRegionSetting> parse_map_region(std::string_view text, std::string& error);

// A region cut and the list it holds.
struct Region {
  RegionBounds bounds;
  Waypoints waypoints;
};

// Whether a region around `current` must be cut again for an aircraft at (lat, lon): none
// yet, or the aircraft is more than a third of the radius from its centre (a slow flight
// crossing that distance, or a jump to a new flight anywhere).
bool needs_new_region(const std::optional<RegionBounds>& current, double lat, double lon);

// Loads the world once and cuts regions around the aircraft, both off the frame thread.
// The frame thread calls poll() once a frame: it never waits for a load or a cut and gets
// each new region whole, to swap in between two frames.
class RegionFollower {
 public:
  // The loader is handed a stop check that turns true once the follower is being
  // destroyed, so a load of any length ends soon after.
  using Loader = std::function<WorldNavData(const LoadStop& stop)>;
  RegionFollower(double radius_nm, Loader load);
  RegionFollower(double radius_nm, std::function<WorldNavData()> load);
  ~RegionFollower();   // stops the worker, which may still be loading or cutting
  RegionFollower(const RegionFollower&) = delete;
  RegionFollower& operator=(const RegionFollower&) = delete;

  // The aircraft's position this frame (not finite: ignored). A region newly cut for it,
  // when one is ready.
  std::optional<Region> poll(double lat, double lon);
  // Blocks until the worker has nothing to do (for tests and benchmarks).
  void wait_idle();
  bool loaded() const;

 private:
  void run(Loader load);
  const double radius_;
  std::optional<RegionBounds> asked_;   // frame thread only: the centre last asked for
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool loaded_ = false, stop_ = false, busy_ = true;
  std::optional<RegionBounds> request_;
  std::optional<Region> ready_;
  std::atomic<bool> abort_{false};   // read by the loader without the lock
  std::thread worker_;
};

}  // namespace pelion
