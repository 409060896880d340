// Reference pictures of the map layers over the real region: the full rose at 40 nm and
// the arc view at 160 nm, each with a flight plan whose second point is active.
#include <gtest/gtest.h>

#include "../support/render.hpp"
#include "navmap_support.hpp"
#include "portrait/navmap/nav_map.hpp"
#include "portrait/navmap/region.hpp"
#include "support/golden.hpp"

using namespace pelion;

namespace {

const Waypoints& real_region() {
  static const Waypoints region = [] {
    test::CaptureStdout quiet;
    return filter_waypoints_to_region(
        load_waypoints(test::FIXTURE_DIR / "airports.csv", test::FIXTURE_DIR / "navaids.csv"), REGION_LAT,
        REGION_LON);
  }();
  return region;
}

// Near Doncaster, heading north-west, with a route from the south-east towards Manchester.
plat::Image map_layers(bool arc, double range_nm) {
  const Layout L = make_layout();
  const HsiGeometry g = hsi_geometry(L.hsi_rect, arc);
  const double lat = 53.48, lon = -1.0, heading = 300;
  const Route route = {{53.2, -0.6, "LIN"}, {53.45, -0.95, "GAM"}, {53.36, -2.27, "EGCC"}, {53.6, -2.9, "POL"}};
  plat::Image img(WIDTH, HEIGHT);
  img.fill(BG);
  MapKeepOut keep;   // the route's labels come first
  keep.labels = route_label_boxes(g.rose_rect, g.roseradius, heading, lat, lon, range_nm, route,
                                  test::fonts().font_small, L.screen_rect);
  draw_nav_map(img, g.rose_rect, g.roseradius, heading, lat, lon, range_nm, real_region(), font_nav_map(),
               L.screen_rect, true, true, true, keep);
  draw_fms_route(img, g.rose_rect, g.roseradius, heading, lat, lon, range_nm, route, 1, test::fonts().font_small,
                 L.screen_rect);
  draw_range_labels(img, g.rose_rect, 236, range_nm, L.screen_rect);
  return img;
}

}  // namespace

TEST(MapGolden, RealRegionInBothPresentations) {
  golden::expect_matches(map_layers(false, 40), "portrait_map_rose");
  golden::expect_matches(map_layers(true, 160), "portrait_map_arc");
}

// Following the aircraft near San Francisco: the whole excerpt loaded into the grid on the
// follower's thread, the region cut there around the aircraft and handed over whole.
TEST(MapGolden, FollowModeNearSanFrancisco) {
  RegionFollower follower(300, [] {
    test::CaptureStdout quiet;
    return WorldNavData::load(test::FIXTURE_DIR / "airports.csv", test::FIXTURE_DIR / "navaids.csv");
  });
  const double lat = 37.55, lon = -122.2, heading = 300;
  follower.wait_idle();
  follower.poll(lat, lon);
  follower.wait_idle();
  const auto region = follower.poll(lat, lon);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->bounds, (RegionBounds{lat, lon, 300}));
  const Layout L = make_layout();
  const HsiGeometry g = hsi_geometry(L.hsi_rect, false);
  const Route route = {{37.62, -122.37, "KSFO"}, {37.72, -122.22, "OAK"}, {38.05, -122.0, "CCR"}};
  plat::Image img(WIDTH, HEIGHT);
  img.fill(BG);
  MapKeepOut keep;
  keep.labels = route_label_boxes(g.rose_rect, g.roseradius, heading, lat, lon, 40, route, test::fonts().font_small,
                                  L.screen_rect);
  draw_nav_map(img, g.rose_rect, g.roseradius, heading, lat, lon, 40, region->waypoints, font_nav_map(),
               L.screen_rect, true, true, true, keep);
  draw_fms_route(img, g.rose_rect, g.roseradius, heading, lat, lon, 40, route, 1, test::fonts().font_small,
                 L.screen_rect);
  draw_range_labels(img, g.rose_rect, 236, 40, L.screen_rect);
  golden::expect_matches(img, "portrait_map_follow_sf");
}

// Whole frames with the map as a pilot sees it: the default region at 40 nm with the
// station readout and both nav texts, and the busiest part of the data (London) at 160 nm
// in the arc view. Labels with their halos, beside their symbols, off every readout.
TEST(MapGolden, FramesOverTheDefaultRegionAndLondon) {
  const Waypoints all = [] {
    test::CaptureStdout quiet;
    return load_waypoints(test::FIXTURE_DIR / "airports.csv", test::FIXTURE_DIR / "navaids.csv");
  }();
  const std::string readouts = "power_mode=1|decltr_level=3|centre_needle_mode=1|VOR1_RADIAL=240|to_from_state=1|"
                               "cdi_norm=0.4|vor_name=DAP|vor_bearing=240|vor_distance=4.2|Left_Needle_Selected=1|"
                               "LeftNavTEXT=112.80|Right_Needle_Selected=2|VOR2_RADIAL=120|RightNavTEXT=EGCN|";
  struct Case {
    const char* name;
    double lat, lon;
    std::string state;
  } cases[] = {
      {"portrait_map_frame_default", REGION_LAT, REGION_LON, readouts + "map_range_index=2|heading_deg=0"},
      {"portrait_map_frame_london_arc", 51.4, -0.3,
       readouts + "map_range_index=4|heading_deg=200|arc_mode=1|aircraft_lat=51.4|aircraft_lon=-0.3"},
  };
  for (const Case& c : cases) {
    regional_waypoints() = filter_waypoints_to_region(all, c.lat, c.lon);
    regional_bounds() = {c.lat, c.lon, 300};
    golden::expect_matches(test::render_frame(test::state_with(c.state)), c.name);
  }
  regional_waypoints().clear();
  regional_bounds() = {};
}
