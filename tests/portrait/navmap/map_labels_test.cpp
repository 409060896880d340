// Map labels a pilot can trust: each stands beside its own symbol, on the map, never on
// another symbol's centre, and holds its place from frame to frame while its symbol stays
// in view.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../support/render.hpp"
#include "navmap_support.hpp"
#include "portrait/navmap/nav_map.hpp"

using namespace pelion;

namespace {

const Waypoints& nav_fixture() {
  static const Waypoints all = [] {
    test::CaptureStdout quiet;
    return load_waypoints(test::FIXTURE_DIR / "airports.csv", test::FIXTURE_DIR / "navaids.csv");
  }();
  return all;
}

const plat::Font& map_font() {
  test::fonts();
  return font_nav_map();
}

// Distance from a point to the nearest pixel of a box.
double distance_to(const Rect& r, PixelPoint p) {
  const double dx = std::max({r.x - p.x, 0, p.x - (r.right() - 1)});
  const double dy = std::max({r.y - p.y, 0, p.y - (r.bottom() - 1)});
  return std::hypot(dx, dy);
}

struct View {
  const char* what;
  double lat, lon, heading, range;
  bool arc;
};

std::vector<MapItem> plan_for(const View& v, const MapMemory* last = nullptr) {
  const HsiGeometry g = hsi_geometry(make_layout().hsi_rect, v.arc);
  return plan_nav_map(g.rose_rect, g.roseradius, v.heading, v.lat, v.lon, v.range, nav_fixture(), map_font(),
                      SCREEN_RECT, true, true, true, {}, last);
}

}  // namespace

// The fault seen: default region, 40 nm, "EGGP" (Liverpool, its centre off the map) was
// printed against the Manchester symbol and "EGCC" dropped.
TEST(MapLabels, ManchesterIsNamedAndLiverpoolOffTheMapIsNot) {
  const auto plan = plan_for({"default", REGION_LAT, REGION_LON, 0, 40, false});
  const auto find = [&](const char* name) {
    return std::find_if(plan.begin(), plan.end(), [&](const MapItem& m) { return *m.name == name; });
  };
  const auto egcc = find("EGCC"), eggp = find("EGGP");
  ASSERT_NE(egcc, plan.end());
  EXPECT_TRUE(egcc->labelled);
  EXPECT_LE(distance_to(egcc->label, egcc->p), 28);
  if (eggp != plan.end()) {
    EXPECT_FALSE(contains(map_area(SCREEN_RECT), eggp->p));
    EXPECT_FALSE(eggp->labelled);
  }
}

// On the default region and around London, in both presentations: every label belongs to
// a symbol whose centre is on the map, lies wholly on the map, beside its own symbol (no
// farther than the usual places put it), covers no other symbol's centre and stands
// nearer its own symbol than any other.
TEST(MapLabels, EveryLabelBesideItsOwnSymbol) {
  const View views[] = {
      {"default 40 nm", REGION_LAT, REGION_LON, 0, 40, false},
      {"default 20 nm turning", 53.48, -1.0, 250, 20, false},
      {"default 80 nm", REGION_LAT, REGION_LON, 300, 80, false},
      {"default 160 nm arc", REGION_LAT, REGION_LON, 120, 160, true},
      {"London 40 nm", 51.4, -0.3, 45, 40, false},
      {"London 160 nm", 51.4, -0.3, 0, 160, false},
      {"London 160 nm arc", 51.4, -0.3, 200, 160, true},
  };
  const Rect area = map_area(SCREEN_RECT);
  for (const View& v : views) {
    SCOPED_TRACE(v.what);
    const auto plan = plan_for(v);
    int labelled = 0;
    for (const MapItem& m : plan) {
      if (!m.labelled) continue;
      ++labelled;
      const Rect halo{m.label.x - MAP_LABEL_HALO, m.label.y - MAP_LABEL_HALO, m.label.w + 2 * MAP_LABEL_HALO,
                      m.label.h + 2 * MAP_LABEL_HALO};
      EXPECT_TRUE(contains(area, m.p)) << *m.name;
      EXPECT_TRUE(halo.x >= area.x && halo.y >= area.y && halo.right() <= area.right() &&
                  halo.bottom() <= area.bottom())
          << *m.name << " runs off the map";
      const Rect own = map_symbol_box(m.kind, m.p.x, m.p.y);
      EXPECT_LE(distance_to(m.label, m.p), own.w / 2 + 15) << *m.name;
      // No other symbol's centre under it, and none (but one on the same spot) nearer.
      for (const MapItem& o : plan)
        if (&o != &m) {
          EXPECT_GT(distance_to(halo, o.p), 6) << *m.name << " covers " << *o.name;
          if (std::hypot(o.p.x - m.p.x, o.p.y - m.p.y) > 12) {
            EXPECT_GT(distance_to(m.label, o.p), distance_to(m.label, m.p)) << *m.name << " stands nearer " << *o.name;
          }
        }
    }
    EXPECT_GT(labelled, 5);
  }
}

// The demo's cruise turn at 40 nm, frames 0.3 s apart at the standard rate (0.9 degrees a
// frame) while flying on: with the map's memory no label leaves for a frame and comes
// back while its symbol stays on the map, and fewer labels are lost on the way. Without
// the memory the same turn flickers.
TEST(MapLabels, LabelsHoldTheirPlaceThroughATurn) {
  struct Count {
    int flickers = 0, losses = 0;
  };
  const auto turn = [](bool with_memory) {
    MapMemory memory;
    std::vector<std::set<uint64_t>> labelled, on_map;
    for (int i = 0; i < 120; ++i) {
      const double heading = std::fmod(250.0 + 0.9 * i, 360.0);
      const double lat = 53.45 + 0.0001 * i, lon = -1.05 - 0.0005 * i;
      const auto plan = plan_for({"turn", lat, lon, heading, 40, false}, with_memory ? &memory : nullptr);
      remember(memory, plan);
      std::set<uint64_t> named, shown;
      for (const MapItem& m : plan) {
        if (!contains(map_area(SCREEN_RECT), m.p)) continue;
        shown.insert(m.key);
        if (m.labelled) named.insert(m.key);
      }
      labelled.push_back(named);
      on_map.push_back(shown);
    }
    Count n;
    for (size_t i = 1; i < labelled.size(); ++i)
      for (uint64_t key : labelled[i - 1]) {
        if (!on_map[i].count(key) || labelled[i].count(key)) continue;
        ++n.losses;
        n.flickers += i + 1 < labelled.size() && labelled[i + 1].count(key);
      }
    return n;
  };
  const Count held = turn(true), fresh = turn(false);
  EXPECT_EQ(held.flickers, 0);
  EXPECT_GT(fresh.flickers, 0) << "the turn must test the hold";
  EXPECT_LT(held.losses, fresh.losses);
}

// Through the running frame: the frame loop's memory fills from the frame drawn, and the
// next frame with the same inputs draws the same picture.
TEST(MapLabels, TheFrameKeepsItsMemory) {
  regional_waypoints() = filter_waypoints_to_region(nav_fixture(), REGION_LAT, REGION_LON);
  const State s = test::state_with("power_mode=1|decltr_level=3|map_range_index=2|heading_deg=10");
  MapMemory memory;
  const plat::Image first = test::render_frame(s, 20.0, {}, &memory);
  EXPECT_GT(memory.labels.size(), 5u);
  const MapMemory kept = memory;
  const plat::Image second = test::render_frame(s, 20.0, {}, &memory);
  regional_waypoints().clear();
  EXPECT_TRUE(test::same_pixels(first, second));
  EXPECT_EQ(memory.labels, kept.labels);
}
