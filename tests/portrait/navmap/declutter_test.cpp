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

#include <climits>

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

Rect with_halo(Rect r) {
  return {r.x - MAP_LABEL_HALO, r.y - MAP_LABEL_HALO, r.w + 2 * MAP_LABEL_HALO, r.h + 2 * MAP_LABEL_HALO};
}

// Around Heathrow and Gatwick, the busiest part of the data, at every long range and a few
// headings: no two kept labels (with their halos) overlap; up to 40 nm every symbol the
// projection puts in the map area is drawn, beyond it no two symbols overlap and each one
// left out lies against a drawn one at least as important.
TEST(MapDeclutter, NoLabelOverlapsAnotherNearLondon) {
  const double lat = 51.3, lon = -0.3;
  for (double range : {40.0, 80.0, 160.0})
    for (double heading : {0.0, 135.0, 290.0}) {
      SCOPED_TRACE(::testing::Message() << range << " nm, heading " << heading);
      const auto plan = plan_nav_map(ROSE, 236, heading, lat, lon, range, fixture(), label_font(), SCREEN_RECT,
                                     true, true, true);
      std::vector<const Waypoint*> in_area;
      for (const Waypoint& w : fixture())
        if (contains(map_test_area(SCREEN_RECT), latlon_to_hsi_xy(lat, lon, w.lat, w.lon, heading, ROSE, 236, range)))
          in_area.push_back(&w);
      size_t kept = 0;
      for (size_t i = 0; i < plan.size(); ++i) {
        if (plan[i].labelled) ++kept;
        for (size_t j = i + 1; j < plan.size(); ++j) {
          if (plan[i].labelled && plan[j].labelled) {
            EXPECT_FALSE(overlap(with_halo(plan[i].label), with_halo(plan[j].label)))
                << *plan[i].name << " and " << *plan[j].name;
          }
          if (range >= MAP_THIN_FROM_NM) {
            const Rect a = map_symbol_box(plan[i].kind, plan[i].p.x, plan[i].p.y);
            const Rect b = map_symbol_box(plan[j].kind, plan[j].p.x, plan[j].p.y);
            EXPECT_GE(std::hypot(a.centerx() - b.centerx(), a.centery() - b.centery()), (a.w + b.w) / 2 - 1)
                << "symbols " << *plan[i].name << " and " << *plan[j].name << " overlap";
          }
        }
      }
      EXPECT_GT(kept, 5u);
      if (range < MAP_THIN_FROM_NM) {
        EXPECT_EQ(plan.size(), in_area.size());
        continue;
      }
      EXPECT_LT(plan.size(), in_area.size()) << "the busy area must need thinning";
      for (const Waypoint* w : in_area) {
        const auto drawn = std::find_if(plan.begin(), plan.end(), [&](const MapItem& m) { return m.name == &w->name; });
        if (drawn != plan.end()) continue;
        const WaypointKind kind = w->type == "AIRPORT" ? WaypointKind::Airport
                                  : w->type == "VOR"   ? WaypointKind::Vor
                                                       : WaypointKind::Ndb;
        const PixelPoint p = latlon_to_hsi_xy(lat, lon, w->lat, w->lon, heading, ROSE, 236, range);
        const bool beside_a_peer = std::any_of(plan.begin(), plan.end(), [&](const MapItem& m) {
          return map_importance(m.kind, m.rank) <= map_importance(kind, w->rank) &&
                 std::hypot(m.p.x - p.x, m.p.y - p.y) < 50;
        });
        EXPECT_TRUE(beside_a_peer) << w->name << " left out with nothing as important beside it";
      }
    }
}

// Positions by pixels right of and above the aircraft (heading 0, 40 nm, centre 360,960).
Waypoint at_px(const char* type, std::string name, double right, double up, uint8_t rank = 0) {
  const double nm_per_px = 40.0 / 236;
  return Waypoint{type, std::move(name), 53.0 + up * nm_per_px / 60.0,
                  -1.0 + right * nm_per_px / (60.0 * std::cos(53.0 * M_PI / 180)), rank};
}

// Who keeps the one free place when labels compete for it: the route's labels first, then
// by importance (airports, VORs, NDBs; a medium airport after a VOR with DME). Here three
// facilities share a spot and only the band to its right is free; symbols all stay.
TEST(MapDeclutter, WhatMattersKeepsItsLabel) {
  const int cx = 360, cy = 860;   // 100 px above the rose centre
  std::vector<Rect> only_right = {{0, 640, cx - 30, 640}, {0, 640, WIDTH, cy - 24 - 640}, {0, cy + 24, WIDTH, 400}};
  struct Case {
    const char* what;
    Waypoints list;
    const char* labelled;
  } cases[] = {
      {"airport over VOR", {at_px("VOR", "VVV", 0, 100), at_px("AIRPORT", "AAAA", 0, 100)}, "AAAA"},
      {"VOR over NDB", {at_px("NDB", "NNN", 0, 100), at_px("VOR", "VVV", 0, 100)}, "VVV"},
      {"VOR with DME over a medium airport", {at_px("AIRPORT", "MEDM", 0, 100, 1), at_px("VOR", "VVV", 0, 100)}, "VVV"},
      {"large airport over all", {at_px("NDB", "NNN", 0, 100), at_px("AIRPORT", "LARG", 0, 100),
                                  at_px("VOR", "VVV", 0, 100)}, "LARG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapKeepOut keep;
    keep.labels = only_right;
    const auto plan =
        plan_nav_map(ROSE, 236, 0, 53.0, -1.0, 40, c.list, label_font(), SCREEN_RECT, true, true, true, keep);
    ASSERT_EQ(plan.size(), c.list.size());
    std::vector<std::string> named;
    for (const MapItem& m : plan)
      if (m.labelled) named.push_back(*m.name);
    EXPECT_EQ(named, std::vector<std::string>{c.labelled});
  }
  MapKeepOut keep;   // a route label where the airport's label would go
  keep.labels = only_right;
  keep.labels.push_back({cx + 20, cy - 20, 200, 40});
  const auto routed = plan_nav_map(ROSE, 236, 0, 53.0, -1.0, 40, {at_px("AIRPORT", "AAAA", 0, 100)}, label_font(),
                                   SCREEN_RECT, true, true, true, keep);
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_FALSE(routed[0].labelled);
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

// The bounding box of the pixels in an area that a predicate picks (the text drawn there),
// grown by 1 pixel for the anti-aliased edges; empty when there are none.
template <class Pred>
Rect ink_box(const plat::Image& img, Rect area, Pred&& pick) {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
  for (int y = std::max(area.y, 0); y < std::min(area.bottom(), img.height()); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.right(), img.width()); ++x)
      if (pick(img.pixel(x, y))) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  if (x1 < x0) return {};
  return {x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3};
}
// The nav texts' and station lines' green and its blends with the background; not the
// brighter green of the (plain, unblended) course needle and its dots.
bool greenish(Color c) { return c.g > 60 && c.g <= 210 && c.g > c.r + 40 && c.g > c.b + 40; }
bool whitish(Color c) { return c.r > 150 && c.g > 150 && c.b > 150; }

int changed_in(const plat::Image& a, const plat::Image& b, Rect r) {
  int n = 0;
  for (int y = std::max(r.y, 0); y < std::min(r.bottom(), HEIGHT); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.right(), WIDTH); ++x) n += !test::same_rgb(a.pixel(x, y), b.pixel(x, y));
  return n;
}

// The instrument's boxes and texts in the lower half, found from the geometry of each
// element and, for the texts, from their ink in the frame without the map.
std::vector<std::pair<std::string, Rect>> instrument_texts(const plat::Image& bare, const State& s) {
  const Layout L = make_layout();
  const Rect hsi = L.hsi_rect;
  const bool arc = s.whole("arc_mode") == 1, menu = s.whole("menu_state") == 1;
  std::vector<std::pair<std::string, Rect>> keep = {
      {"range label", range_label_box(236, map_range_nm(s.whole("map_range_index")), SCREEN_RECT)}};
  if (menu) {
    for (const Rect& r : menu_geometry(SCREEN_RECT).rows) keep.push_back({"menu row", r});
    return keep;
  }
  keep.insert(keep.end(), {{"heading box", heading_box_geometry(hsi).box},
                           {"CRS box", crs_box_rect(hsi)},
                           {"HDG box", ap_hdg_box_rect(hsi)},
                           {"hotkeys", hotkey_geometry(hsi).column}});
  double bar_top = HEIGHT;
  for (const PointF& p : bottom_bar_corners(SCREEN_RECT, BEZEL_RATIO)) bar_top = std::min(bar_top, p.y);
  keep.push_back({"bezel", {0, int(bar_top), WIDTH, HEIGHT - int(bar_top)}});
  const int row = needle_row_top(SCREEN_RECT);
  keep.push_back({"left nav text", ink_box(bare, {0, row - 50, WIDTH / 2, 50}, greenish)});
  keep.push_back({"right nav text", ink_box(bare, {WIDTH / 2, row - 50, WIDTH / 2 - 30, 50}, greenish)});
  if (!arc) {
    const Rect nav = nav_source_box_geometry(hsi, s.whole("centre_needle_mode")).box;
    keep.push_back({"FPM box", fpm_box_rect(hsi)});
    keep.push_back({"nav source box", nav});
    // Left of the course box, whose green value would count too.
    keep.push_back({"station lines", ink_box(bare, {0, nav.bottom() + 1, crs_box_rect(hsi).x, 90}, greenish)});
    const Rect tape = vspeed_tape_rect(hsi);
    keep.push_back({"VS tape", tape});
    keep.push_back({"VS figures", ink_box(bare, {tape.right() + 1, tape.y - 20, 22, tape.h + 40}, whitish)});
  }
  const HsiGeometry g = hsi_geometry(hsi, arc);
  const PointF c{double(g.rose_rect.centerx()), double(g.rose_rect.centery())};
  for (const RoseLabel& l : rose_labels(c, s.num("heading_deg"), g.roseradius))
    keep.push_back({"rose label " + l.text, {int(l.at.x) - 8, int(l.at.y) - 8, 16, 16}});
  return keep;
}

// Through the running frame, with symbols everywhere and a route across the readouts: the
// map changes no pixel inside the boxes, the station lines, the nav texts, the rose
// labels, the range label, the hotkey column, the bezel or the menu rows, in both
// presentations and under the menu.
TEST(MapDeclutter, NothingOverTheInstrumentsBoxesAndTexts) {
  Waypoints everywhere;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 60; ++j)
      everywhere.push_back({(i + j) % 3 == 0 ? "AIRPORT" : (i + j) % 3 == 1 ? "VOR" : "NDB",
                            "W" + std::to_string(i * 60 + j), 52.3 + i * 0.04, -2.6 + j * 0.06});
  const Route route = {{53.2, -2.4, "WEST"}, {53.9, -1.0, "NORTH"}, {53.2, 0.4, "EAST"}, {52.8, -1.0, "SOUTH"}};
  const std::string common = "power_mode=1|decltr_level=3|heading_deg=33|aircraft_lat=53.5|aircraft_lon=-1.0|"
                             "centre_needle_mode=3|vor_name=DAP|vor_bearing=240|vor_distance=4.2|fpm_value=1350|"
                             "Left_Needle_Selected=1|LeftNavTEXT=112.80|Right_Needle_Selected=2|RightNavTEXT=EGCN|";
  for (const char* variant : {"menu_state=0|arc_mode=0|map_range_index=3", "menu_state=0|arc_mode=1|map_range_index=3",
                              "menu_state=0|arc_mode=0|map_range_index=0", "menu_state=1|arc_mode=0|map_range_index=2"}) {
    SCOPED_TRACE(variant);
    State s = test::state_with(common + variant);
    s.value("fms_waypoints") = StateValue(std::in_place_type<Route>, route);
    regional_waypoints().clear();
    const plat::Image bare = test::render_frame(s);
    regional_waypoints() = everywhere;
    const plat::Image busy = test::render_frame(s);
    regional_waypoints().clear();
    for (const auto& [what, r] : instrument_texts(bare, s)) {
      EXPECT_GT(r.w * r.h, 0) << what << " not found";
      EXPECT_EQ(changed_in(bare, busy, r), 0) << what;
    }
    EXPECT_GT(changed_in(bare, busy, {0, HEIGHT / 2, WIDTH, HEIGHT / 2}), 2000) << "the map must still show";
  }
}

// The needles and the heading bug over the map keep off the texts and the bezel too: in
// the arc view they reach the range label, the nav texts and the bezel strip (the
// deviation bar at full scale stands in its recesses).
TEST(MapDeclutter, NeedlesKeepOffTheTextsAndTheBezel) {
  const auto render = [](const State& s, bool needles) {
    static const Layout layout = make_layout();
    plat::Image canvas(WIDTH, HEIGHT);
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
    LoopTimers timers;
    timers.boot_timer = 20;
    Frame f{canvas, s, layout, hsi, test::fonts(), timers};
    canvas.fill(BG);
    for (const auto& step : composition()) {
      const std::string_view n = step.name;
      const bool needle = n == "draw_solid_needle" || n == "draw_outlined_needle" ||
                          n == "draw_hsi_course_needle" || n == "draw_hdg_bug";
      if (step.draw && (needles || !needle) && step.condition(f)) step.draw(f);
    }
    return canvas;
  };
  const std::string common = "power_mode=1|arc_mode=1|heading_deg=0|Left_Needle_Selected=1|LeftNavTEXT=112.80|"
                             "Right_Needle_Selected=2|RightNavTEXT=EGCN|to_from_state=1|ap_heading_deg=180|";
  for (const char* variant : {"centre_needle_mode=1|VOR1_RADIAL=265|VOR2_RADIAL=100|cdi_norm=0.3",
                              "centre_needle_mode=1|VOR1_RADIAL=0|VOR2_RADIAL=80|cdi_norm=1",
                              "centre_needle_mode=2|VOR1_RADIAL=280|VOR2_RADIAL=0|cdi_norm=-1"}) {
    SCOPED_TRACE(variant);
    const State s = test::state_with(common + variant);
    const plat::Image without = render(s, false), with = render(s, true);
    for (const auto& [what, r] : instrument_texts(without, s)) {
      if (what.rfind("rose label", 0) == 0) continue;   // the needles cross the dial, as on any HSI
      EXPECT_EQ(changed_in(without, with, r), 0) << what;
    }
    EXPECT_GT(changed_in(without, with, {0, HEIGHT / 2, WIDTH, HEIGHT / 2}), 2000) << "the needles must still show";
  }
}

}  // namespace
