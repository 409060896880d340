// A legible map: labels never overlap, the important ones stay, and nothing of the map
// lies over the boxes, rose labels and bezel drawn on top of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../support/render.hpp"
#include "navmap_support.hpp"
#include "portrait/hsi/bezel.hpp"
#include "portrait/hsi/menu.hpp"
#include "portrait/hsi/needles.hpp"
#include "portrait/hsi/rose.hpp"
#include "portrait/hsi/vsi.hpp"
#include "portrait/navmap/nav_map.hpp"

using namespace pelion;

namespace {

constexpr Rect ROSE{0, 640, 720, 640};   // full rose: centre (360, 960), radius 236

const plat::Font& label_font() {
  test::fonts();
  return font_nav_map();
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

const Waypoints& fixture() {
  static const Waypoints all = [] {
    test::CaptureStdout quiet;
    return load_waypoints(test::FIXTURE_DIR / "airports.csv", test::FIXTURE_DIR / "navaids.csv");
  }();
  return all;
}

// Around Heathrow and Gatwick, the busiest part of the data, at every long range and a few
// headings: no two kept labels overlap, and every symbol the projection puts in the map
// area is still drawn.
TEST(MapDeclutter, NoLabelOverlapsAnotherNearLondon) {
  const double lat = 51.3, lon = -0.3;
  for (double range : {40.0, 80.0, 160.0})
    for (double heading : {0.0, 135.0, 290.0}) {
      const auto plan = plan_nav_map(ROSE, 236, heading, lat, lon, range, fixture(), label_font(), SCREEN_RECT,
                                     true, true, true);
      size_t in_area = 0;
      for (const Waypoint& w : fixture())
        in_area += contains(map_test_area(SCREEN_RECT), latlon_to_hsi_xy(lat, lon, w.lat, w.lon, heading, ROSE, 236, range));
      EXPECT_EQ(plan.size(), in_area) << range << " nm";
      size_t kept = 0;
      for (size_t i = 0; i < plan.size(); ++i) {
        if (!plan[i].labelled) continue;
        ++kept;
        for (size_t j = i + 1; j < plan.size(); ++j) {
          if (!plan[j].labelled) continue;
          EXPECT_FALSE(overlap(plan[i].label, plan[j].label))
              << *plan[i].name << " and " << *plan[j].name << " at " << range << " nm, heading " << heading;
        }
      }
      EXPECT_GT(kept, 5u) << range;
      if (range >= 80) {
        EXPECT_LT(kept, plan.size()) << "the busy area must need decluttering at " << range;
      }
    }
}

// Which label stays when two would overlap: the route's, then airports, VORs, NDBs, and
// within a kind the nearer one. Symbols all stay.
TEST(MapDeclutter, WhatMattersKeepsItsLabel) {
  // Positions by pixels right of and above the aircraft (heading 0, 40 nm, centre 360,960).
  const double nm_per_px = 40.0 / 236;
  const auto at = [&](const char* type, const char* name, double right, double up) {
    return Waypoint{type, name, 53.0 + up * nm_per_px / 60.0, -1.0 + right * nm_per_px / (60.0 * std::cos(53.0 * M_PI / 180))};
  };
  struct Case {
    const char* what;
    Waypoints list;
    std::vector<Rect> route_labels;
    std::vector<std::string> labelled;
  } cases[] = {
      {"airport over VOR", {at("VOR", "VVV", 0, 100), at("AIRPORT", "AAAA", 0, 120)}, {}, {"AAAA"}},
      {"VOR over NDB", {at("NDB", "NNN", 0, 100), at("VOR", "VVV", -80, 80)}, {}, {"VVV"}},
      {"nearer VOR", {at("VOR", "FAR", 0, 104), at("VOR", "NEAR", 0, 100)}, {}, {"NEAR"}},
      {"apart: both", {at("VOR", "ONE", 0, 100), at("VOR", "TWO", 0, -150)}, {}, {"ONE", "TWO"}},
      {"route first", {at("AIRPORT", "AAAA", 0, 100)}, {{380, 840, 200, 40}}, {}},
  };
  for (const Case& c : cases) {
    MapKeepOut keep;
    keep.labels = c.route_labels;
    const auto plan =
        plan_nav_map(ROSE, 236, 0, 53.0, -1.0, 40, c.list, label_font(), SCREEN_RECT, true, true, true, keep);
    EXPECT_EQ(plan.size(), c.list.size()) << c.what;
    std::vector<std::string> got;
    for (const MapItem& m : plan)
      if (m.labelled) got.push_back(*m.name);
    EXPECT_EQ(got, c.labelled) << c.what;
  }
}

// However dense the data, a frame draws at most MAX_MAP_SYMBOLS symbols of a kind, the
// nearest.
TEST(MapDeclutter, DensityIsBounded) {
  Waypoints dense;
  for (int i = 0; i < 20'000; ++i)
    dense.push_back({i % 4 ? "NDB" : "AIRPORT", "X" + std::to_string(i), 53.0 + (i % 141 - 70) * 0.01,
                     -1.0 + (i / 141 - 70) * 0.016});
  const auto plan = plan_nav_map(ROSE, 236, 0, 53.0, -1.0, 40, dense, label_font(), SCREEN_RECT, true, true, true);
  ASSERT_EQ(plan.size(), 2 * MAX_MAP_SYMBOLS);
  for (size_t i = 0; i < plan.size(); ++i)
    EXPECT_EQ(plan[i].kind, i < MAX_MAP_SYMBOLS ? WaypointKind::Airport : WaypointKind::Ndb) << i;
  const auto d = [](const MapItem& m) { return std::hypot(m.p.x - 360, m.p.y - 960); };
  for (size_t i = 1; i < MAX_MAP_SYMBOLS; ++i) EXPECT_LE(d(plan[i - 1]), d(plan[i]) + 1e-9) << i;
  plat::Image img(WIDTH, HEIGHT);
  draw_nav_map(img, ROSE, 236, 0, 53.0, -1.0, 40, dense, label_font(), SCREEN_RECT, true, true, true);
  EXPECT_LE(map_label_cache_bytes(label_font()), MAP_LABEL_CACHE_BYTES);
}

// Through the running frame, with symbols everywhere: the map changes no pixel inside the
// boxes, the rose labels, the hotkey column or the bezel, in both presentations.
TEST(MapDeclutter, NothingOverTheBoxesRoseLabelsAndBezel) {
  Waypoints everywhere;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      everywhere.push_back({(i + j) % 3 == 0 ? "AIRPORT" : (i + j) % 3 == 1 ? "VOR" : "NDB",
                            "W" + std::to_string(i * 60 + j), 52.3 + i * 0.04, -2.6 + j * 0.06});
  for (const char* arc : {"0", "1"}) {
    const std::string data = std::string("power_mode=1|menu_state=0|decltr_level=3|map_range_index=3|heading_deg=33|"
                                         "aircraft_lat=53.5|aircraft_lon=-1.0|centre_needle_mode=3|arc_mode=") +
                             arc;
    const State s = test::state_with(data);
    regional_waypoints().clear();
    const plat::Image bare = test::render_frame(s);
    regional_waypoints() = everywhere;
    const plat::Image busy = test::render_frame(s);
    regional_waypoints().clear();

    const Layout L = make_layout();
    const Rect hsi = L.hsi_rect;
    std::vector<std::pair<std::string, Rect>> keep = {{"heading box", heading_box_geometry(hsi).box},
                                                      {"CRS box", crs_box_rect(hsi)},
                                                      {"HDG box", ap_hdg_box_rect(hsi)},
                                                      {"hotkeys", hotkey_geometry(hsi).column}};
    if (arc[0] == '0') {
      keep.push_back({"FPM box", fpm_box_rect(hsi)});
      keep.push_back({"VS tape", vspeed_tape_rect(hsi)});
      keep.push_back({"nav source box", nav_source_box_geometry(hsi, 3).box});
    }
    double bar_top = HEIGHT;
    for (const PointF& p : bottom_bar_corners(SCREEN_RECT, BEZEL_RATIO)) bar_top = std::min(bar_top, p.y);
    keep.push_back({"bezel", {0, int(bar_top), WIDTH, HEIGHT - int(bar_top)}});
    const HsiGeometry g = hsi_geometry(hsi, arc[0] == '1');
    const PointF c{double(g.rose_rect.centerx()), double(g.rose_rect.centery())};
    for (const RoseLabel& l : rose_labels(c, 33, g.roseradius))
      keep.push_back({"rose label " + l.text, {int(l.at.x) - 8, int(l.at.y) - 8, 16, 16}});
    int changed = 0;
    for (const auto& [what, r] : keep) {
      int n = 0;
      for (int y = std::max(r.y, 0); y < std::min(r.bottom(), HEIGHT); ++y)
        for (int x = std::max(r.x, 0); x < std::min(r.right(), WIDTH); ++x) n += !test::same_rgb(bare.pixel(x, y), busy.pixel(x, y));
      EXPECT_EQ(n, 0) << what << " (arc " << arc << ")";
    }
    for (int y = HEIGHT / 2; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) changed += !test::same_rgb(bare.pixel(x, y), busy.pixel(x, y));
    EXPECT_GT(changed, 5000) << "the map must still show symbols (arc " << arc << ")";
  }
}

}  // namespace
