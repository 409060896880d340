// The map's region: --map-region values, the world grid's cuts against a plain search,
// and the region following the aircraft on its background thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <random>

#include "navmap_support.hpp"
#include "portrait/navmap/nav_map.hpp"
#include "portrait/navmap/region.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

struct ParseCase {
  const char* text;
  std::optional<MapRegionSetting> expected;
};

using Mode = MapRegionSetting::Mode;

TEST(MapRegion, ParsedValues) {
  const ParseCase cases[] = {
      {"follow", MapRegionSetting{Mode::Follow, REGION_LAT, REGION_LON, 300}},
      {"follow,120", MapRegionSetting{Mode::Follow, REGION_LAT, REGION_LON, 120}},
      {"37.6,-122.4", MapRegionSetting{Mode::Fixed, 37.6, -122.4, 300}},
      {" -33.9 , 151.2 , 150.5 ", MapRegionSetting{Mode::Fixed, -33.9, 151.2, 150.5}},
      {"90,180,10", MapRegionSetting{Mode::Fixed, 90, 180, 10}},
      {"+1,-180,3000", MapRegionSetting{Mode::Fixed, 1, -180, 3000}},
      // Malformed: each refused, never read as something else.
      {"", std::nullopt},
      {"Follow", std::nullopt},
      {"follow,", std::nullopt},
      {"follow,300,1", std::nullopt},
      {"37.6", std::nullopt},
      {"37.6,", std::nullopt},
      {",-122.4", std::nullopt},
      {"37.6,-122.4,300,1", std::nullopt},
      {"90.01,0", std::nullopt},
      {"0,-180.5", std::nullopt},
      {"nan,0", std::nullopt},
      {"0,inf", std::nullopt},
      {"1e1,0", std::nullopt},
      {"0x10,0", std::nullopt},
      {"37.6,-122.4,0", std::nullopt},
      {"37.6,-122.4,9.9", std::nullopt},
      {"37.6,-122.4,3000.1", std::nullopt},
      {"37.6,-122.4,-50", std::nullopt},
      {"37,6;-122,4", std::nullopt},
      {"1..2,0", std::nullopt},
      {"-,0", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    std::string why;
    const auto got = parse_map_region(c.text, why);
    EXPECT_EQ(got, c.expected) << "\"" << c.text << "\"";
    if (!c.expected) {
      EXPECT_FALSE(why.empty()) << "\"" << c.text << "\"";
    }
  }
}

// Points on a lattice over the whole globe (poles and the antimeridian included), plus the
// committed excerpt of the real files.
Waypoints test_world() {
  Waypoints w;
  for (int lat = -90; lat <= 90; lat += 3)
    for (int lon = -180; lon <= 180; lon += 3) {
      const char* kind = (lat + lon) % 2 ? "VOR" : "AIRPORT";
      w.push_back({kind, "P" + std::to_string(lat) + "_" + std::to_string(lon), lat + 0.25, lon - 0.0});
    }
  CaptureStdout quiet;
  const Waypoints real = load_waypoints(FIXTURE_DIR / "airports.csv", FIXTURE_DIR / "navaids.csv");
  w.insert(w.end(), real.begin(), real.end());
  return w;
}

std::vector<std::string> sorted_names(const Waypoints& w) {
  std::vector<std::string> n;
  for (const auto& p : w) n.push_back(p.type + " " + p.name);
  std::sort(n.begin(), n.end());
  return n;
}

// The grid only narrows the search: every cut holds exactly what a plain search over the
// whole list finds, wherever the centre lies.
TEST(MapRegion, GridCutsMatchAPlainSearch) {
  Waypoints world = test_world();
  // The grid keeps positions as floats: compare against the same positions.
  for (Waypoint& p : world) p = {p.type, p.name, double(float(p.lat)), double(float(p.lon))};
  const WorldNavData grid = WorldNavData::from(world);
  ASSERT_EQ(grid.size(), world.size());
  struct Centre {
    double lat, lon, radius;
  };
  std::vector<Centre> centres = {{53.3588, -1.0108, 300}, {37.6, -122.4, 300}, {0, 180, 400},  {0, -180, 400},
                                 {12, 179.9, 250},        {-12, -179.9, 250},  {90, 0, 500},   {-90, 45, 500},
                                 {89.5, 170, 100},        {60, 0, 3000},       {0, 0, 10},     {-45.3, -0.2, 777}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> la(-90, 90), lo(-180, 180), ra(10, 1500);
  for (int i = 0; i < 40; ++i) centres.push_back({la(rng), lo(rng), ra(rng)});
  for (const Centre& c : centres) {
    const Waypoints expected = filter_waypoints_to_region(world, c.lat, c.lon, c.radius, world.size());
    const Waypoints got = grid.cut(c.lat, c.lon, c.radius, world.size());
    EXPECT_EQ(sorted_names(got), sorted_names(expected)) << c.lat << "," << c.lon << " r " << c.radius;
    // Airports first.
    EXPECT_TRUE(std::is_partitioned(got.begin(), got.end(), [](const Waypoint& w) { return w.type == "AIRPORT"; }));
  }
}

// However many lie within, a region keeps the nearest MAX_REGION_WAYPOINTS.
TEST(MapRegion, ADenseRegionKeepsTheNearest) {
  Waypoints dense;
  for (int i = 0; i < 30'000; ++i) dense.push_back({"AIRPORT", "A" + std::to_string(i), 50 + i * 1e-4, 1});
  const WorldNavData grid = WorldNavData::from(dense);
  const Waypoints cut = grid.cut(50, 1, 300);
  ASSERT_EQ(cut.size(), MAX_REGION_WAYPOINTS);
  for (const Waypoint& w : cut) EXPECT_LE(w.lat, 50 + (MAX_REGION_WAYPOINTS - 1) * 1e-4 + 1e-5) << w.name;
  EXPECT_EQ(filter_waypoints_to_region(dense, 50, 1, 300).size(), MAX_REGION_WAYPOINTS);
}

// The follower over a small world: what the frame thread receives as the aircraft goes.
class Follower {
 public:
  explicit Follower(double radius) : f_(radius, [] { return WorldNavData::from(test_world()); }) {}
  // One frame at a position, after the worker has done what it was asked.
  std::optional<Region> frame(double lat, double lon) {
    f_.wait_idle();      // the world loaded
    f_.poll(lat, lon);   // may ask for a cut
    f_.wait_idle();
    return f_.poll(lat, lon);
  }
  RegionFollower f_;
};

bool has(const Region& r, const std::string& name) {
  return std::any_of(r.waypoints.begin(), r.waypoints.end(), [&](const Waypoint& w) { return w.name == name; });
}

TEST(MapRegion, FollowsTheAircraft) {
  // Before any position the state holds the default one: the first region is the default.
  {
    Follower f(300);
    const auto first = f.frame(REGION_LAT, REGION_LON);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bounds, (RegionBounds{REGION_LAT, REGION_LON, 300}));
    EXPECT_TRUE(has(*first, "EGCC"));
    EXPECT_FALSE(has(*first, "SFO"));
    EXPECT_FALSE(f.frame(REGION_LAT, REGION_LON)) << "nothing new while the aircraft stays";
  }
  // A slow flight east: no cut until the aircraft is more than a third of the radius from
  // the centre, then one around the aircraft.
  {
    Follower f(90);
    ASSERT_TRUE(f.frame(53.0, 0.0));
    // 0.05 degrees of longitude at 53 N is 1.805 NM: 16 steps are 28.9 NM, 17 are 30.7.
    std::vector<int> cut_steps;
    for (int i = 1; i <= 40; ++i)
      if (auto r = f.frame(53.0, i * 0.05)) {
        cut_steps.push_back(i);
        EXPECT_EQ(r->bounds, (RegionBounds{53.0, i * 0.05, 90}));
      }
    EXPECT_EQ(cut_steps, (std::vector<int>{17, 34}));
  }
  // A jump across the world (a new flight loaded) is one new region around the new place.
  {
    Follower f(300);
    ASSERT_TRUE(f.frame(REGION_LAT, REGION_LON));
    const auto sf = f.frame(37.62, -122.38);
    ASSERT_TRUE(sf);
    EXPECT_TRUE(has(*sf, "KSFO"));
    EXPECT_TRUE(has(*sf, "SFO"));
    EXPECT_TRUE(has(*sf, "OAK"));
    EXPECT_FALSE(has(*sf, "EGCC"));
  }
  // On the antimeridian and at a pole: both sides of the line, every longitude.
  {
    Follower f(200);
    f.frame(REGION_LAT, REGION_LON);
    const auto am = f.frame(0.25, 180);
    ASSERT_TRUE(am);
    EXPECT_TRUE(has(*am, "P0_177"));
    EXPECT_TRUE(has(*am, "P0_-180"));
    EXPECT_TRUE(has(*am, "P0_-177"));
    const auto pole = f.frame(90, 0);
    ASSERT_TRUE(pole);
    EXPECT_TRUE(has(*pole, "P87_0"));
    EXPECT_TRUE(has(*pole, "P87_90"));
    EXPECT_TRUE(has(*pole, "P87_-177"));
    EXPECT_FALSE(has(*pole, "P84_0")) << "beyond 200 NM of the pole";
  }
  // Values that are not positions are ignored.
  {
    Follower f(300);
    ASSERT_TRUE(f.frame(REGION_LAT, REGION_LON));
    EXPECT_FALSE(f.frame(std::nan(""), 10));
    EXPECT_FALSE(f.frame(10, INFINITY));
  }
}

// The frame thread never waits for the load: until it ends the map has no region.
TEST(MapRegion, TheLoadDoesNotHoldTheFrame) {
  std::mutex gate;
  std::unique_lock hold(gate);
  RegionFollower f(300, [&] {
    std::lock_guard wait(gate);   // the load lasts until the test lets it end
    return WorldNavData::from(test_world());
  });
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.poll(37.6, -122.4));
  EXPECT_FALSE(f.loaded());
  hold.unlock();
  f.wait_idle();
  f.poll(37.6, -122.4);
  f.wait_idle();
  const auto r = f.poll(37.6, -122.4);
  ASSERT_TRUE(r);
  EXPECT_TRUE(has(*r, "KSFO"));
}

// A load that would never end (a nav data file growing without end) ends with the
// follower: the program closes whatever the loader is doing.
TEST(MapRegion, DestroyingTheFollowerEndsTheLoad) {
  std::atomic<bool> loading{false}, saw_stop{false};
  {
    RegionFollower f(300, [&](const LoadStop& stop) {
      loading = true;
      while (!stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      saw_stop = true;
      return WorldNavData::from({});
    });
    while (!loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(saw_stop);
}

// "NO NAVDATA HERE" whenever the aircraft is beyond the region, in every mode.
TEST(MapRegion, BeyondTheRegion) {
  std::string why;
  const auto fixed = parse_map_region("37.6,-122.4,100", why);
  ASSERT_TRUE(fixed);
  const RegionBounds sf{fixed->lat, fixed->lon, fixed->radius_nm};
  const RegionBounds def{};
  struct Case {
    RegionBounds region;
    double lat, lon;
    bool beyond;
  } cases[] = {
      {def, REGION_LAT, REGION_LON, false},   {def, 51.47, -0.45, false},  {def, 37.62, -122.38, true},
      {def, 53.3588 + 300.5 / 60.0, -1.0108, true}, {sf, 37.62, -122.38, false}, {sf, 53.0, -1.0, true},
      {sf, 37.6, -122.4 + 1.0, false},        {sf, 37.6 + 101.0 / 60, -122.4, true},
  };
  for (const Case& c : cases) EXPECT_EQ(beyond_region(c.region, c.lat, c.lon), c.beyond) << c.lat << "," << c.lon;
}

}  // namespace
