// Nav data and moving map figures: loading the complete real navaids file plus the
// airports extract and cutting the region (goal: under 100 ms), and the time the map layers
// add to a frame over the real region with every filter on at 160 nm (goal: at most 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"
#include "portrait/navmap/nav_map.hpp"

namespace {

using namespace pelion;
namespace fs = std::filesystem;

// The complete real OurAirports files beside the repository where this machine has them,
// else the excerpt committed with the tests (the same default region, fewer rows elsewhere).
struct NavDataFiles {
  fs::path airports, navaids;
};
const NavDataFiles& navdata_files() {
  static const NavDataFiles files = [] {
    const fs::path src = fs::path(__FILE__).parent_path() / "..";
    const fs::path full = src / ".." / "shared" / "navdata";
    std::error_code ec;
    if (fs::is_regular_file(full / "navaids.csv", ec) && fs::is_regular_file(full / "airports-gb.csv", ec))
      return NavDataFiles{full / "airports-gb.csv", full / "navaids.csv"};
    const fs::path fixture = src / "tests" / "fixtures" / "navdata";
    return NavDataFiles{fixture / "airports.csv", fixture / "navaids.csv"};
  }();
  return files;
}

// The loader's console lines would drown the report.
struct Quiet {
  std::ostringstream sink;
  std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
  ~Quiet() { std::cout.rdbuf(old); }
};

double median_ms(std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[ms.size() / 2];
}

void BM_NavDataLoadAndCut(benchmark::State& bs) {
  std::vector<double> ms;
  size_t kept = 0;
  for (auto _ : bs) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      Quiet q;
      const Waypoints all = load_waypoints(navdata_files().airports, navdata_files().navaids);
      kept = filter_waypoints_to_region(all, REGION_LAT, REGION_LON).size();
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  bs.counters["median_ms"] = median_ms(ms);
  bs.counters["regional"] = double(kept);
}
BENCHMARK(BM_NavDataLoadAndCut)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The three map layers as the frame draws them, on a canvas that already holds a frame.
void map_layers(benchmark::State& bs, bool arc) {
  plat::init_text();
  Waypoints region;
  {
    Quiet q;
    region = filter_waypoints_to_region(load_waypoints(navdata_files().airports, navdata_files().navaids),
                                        REGION_LAT, REGION_LON);
  }
  const Layout L = make_layout();
  const HsiGeometry g = hsi_geometry(L.hsi_rect, arc);
  const plat::Font small = load_font(FONT_PATH, HEIGHT * 0.009);
  const Route route = {{53.2, -0.6, "LIN"}, {53.45, -0.95, "GAM"}, {53.36, -2.27, "EGCC"}, {53.6, -2.9, "POL"}};
  plat::Image canvas(WIDTH, HEIGHT);
  canvas.fill(BG);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : bs) {
    // The aircraft turns and moves a little every frame, so every symbol moves.
    const double heading = (frame % 360) * 1.0, lat = REGION_LAT + (frame % 100) * 0.001;
    const auto t0 = std::chrono::steady_clock::now();
    draw_nav_map(canvas, g.rose_rect, g.roseradius, heading, lat, REGION_LON, 160, region, font_nav_map(),
                 L.screen_rect, true, true, true);
    draw_fms_route(canvas, g.rose_rect, g.roseradius, heading, lat, REGION_LON, 160, route, 1, small, L.screen_rect);
    draw_range_labels(canvas, g.rose_rect, 236, 160, L.screen_rect);
    cairo_surface_flush(canvas.surface());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frame;
  }
  bs.counters["median_ms"] = median_ms(ms);
  bs.counters["waypoints"] = double(region.size());
}

void BM_MapLayersFullRose160nm(benchmark::State& bs) { map_layers(bs, false); }
void BM_MapLayersArc160nm(benchmark::State& bs) { map_layers(bs, true); }
BENCHMARK(BM_MapLayersFullRose160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapLayersArc160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
