// Nav data and moving map figures: loading the complete real navaids file plus the
// airports extract and cutting the region (goal: under 100 ms); the map following the
// aircraft: loading the whole world into the grid, off the frame thread, and cutting a
// region from it (goal: under 20 ms); and the time the map layers add to a frame with
// every filter on at 160 nm (goal: at most 1 ms), however dense the data.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/text.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/layout/layout.hpp"
#include "portrait/link/listener.hpp"
#include "portrait/navmap/nav_map.hpp"
#include "portrait/navmap/navdata.hpp"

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
    const fs::path src = PROJECT_SOURCE_DIR;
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

// A file of the whole world's size in the airports file's own layout: 84,000 rows (about
// what the published file holds), two in three of a kind the map shows, spread over the
// inhabited latitudes, written once per run. The project's machines keep only an extract
// of the real airports file.
const fs::path& world_sized_airports() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / ("pelion-bench-world-airports-" + std::to_string(::getpid()) + ".csv");
    std::ofstream out(p, std::ios::binary);
    out << "\"id\",\"ident\",\"type\",\"name\",\"latitude_deg\",\"longitude_deg\",\"elevation_ft\",\"continent\","
           "\"iso_country\",\"iso_region\",\"municipality\",\"scheduled_service\",\"icao_code\",\"iata_code\","
           "\"gps_code\",\"local_code\",\"home_link\",\"wikipedia_link\",\"keywords\"\n";
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> lat(-55, 70), lon(-180, 180);
    const char* types[] = {"small_airport", "heliport", "small_airport", "closed", "medium_airport", "small_airport"};
    for (int i = 0; i < 84'000; ++i) {
      char ident[16];
      std::snprintf(ident, sizeof ident, "W%05d", i);
      out << 100000 + i << ",\"" << ident << "\",\"" << types[i % 6] << "\",\"Field number " << i << "\","
          << lat(rng) << "," << lon(rng) << ",100,\"NA\",\"US\",\"US-CA\",\"Town\",\"no\",,,\"" << ident << "\",,,,\n";
    }
    return p;
  }();
  static const struct Remove {
    ~Remove() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } remove_at_exit;
  return path;
}

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Follow mode's load of the whole world into the compact grid, from the real files and
// from a world-sized airports file: time, the grid's bytes and the resident memory it adds.
void world_load(benchmark::State& bs, bool world_sized) {
  std::vector<double> ms;
  size_t points = 0, bytes = 0;
  long added_kb = 0;
  const fs::path airports = world_sized ? world_sized_airports() : navdata_files().airports;
  for (auto _ : bs) {
    const long before = resident_kb();
    const auto t0 = std::chrono::steady_clock::now();
    Quiet q;
    const WorldNavData world = WorldNavData::load(airports, navdata_files().navaids);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    points = world.size();
    bytes = world.bytes();
    added_kb = std::max(added_kb, resident_kb() - before);
  }
  bs.counters["median_ms"] = median_ms(ms);
  bs.counters["points"] = double(points);
  bs.counters["grid_kB"] = double(bytes) / 1024;
  bs.counters["rss_added_kB"] = double(added_kb);
}
void BM_WorldLoadRealFiles(benchmark::State& bs) { world_load(bs, false); }
void BM_WorldLoadWorldSizedAirports(benchmark::State& bs) { world_load(bs, true); }
BENCHMARK(BM_WorldLoadRealFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WorldLoadWorldSizedAirports)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One region cut (300 NM) from the world-sized grid, at centres all over the globe.
void BM_RegionCut300nm(benchmark::State& bs) {
  WorldNavData world;
  {
    Quiet q;
    world = WorldNavData::load(world_sized_airports(), navdata_files().navaids);
  }
  const std::pair<double, double> centres[] = {{53.36, -1.01}, {37.6, -122.4}, {0, 180}, {89.9, 0}, {-33.9, 151.2}, {50.0, 8.6}};
  std::vector<double> ms;
  size_t kept = 0, i = 0;
  for (auto _ : bs) {
    const auto [lat, lon] = centres[i++ % std::size(centres)];
    const auto t0 = std::chrono::steady_clock::now();
    const Waypoints cut = world.cut(lat, lon, 300);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    kept = std::max(kept, cut.size());
    benchmark::DoNotOptimize(cut.data());
  }
  bs.counters["median_ms"] = median_ms(ms);
  bs.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
  bs.counters["most_kept"] = double(kept);
}
BENCHMARK(BM_RegionCut300nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The three map layers as the frame draws them, on a canvas that already holds a frame,
// around a centre at 160 nm: the default region, the busiest part of the data (London) and
// the most a region can hold (MAX_REGION_WAYPOINTS airports within the map).
enum class Area { Default, London, Densest };
void map_layers(benchmark::State& bs, bool arc, Area area) {
  plat::init_text();
  const double clat = area == Area::London ? 51.4 : REGION_LAT, clon = area == Area::London ? -0.3 : REGION_LON;
  Waypoints region;
  if (area == Area::Densest) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> dlat(-2.5, 2.5), dlon(-4, 4);
    for (size_t i = 0; i < MAX_REGION_WAYPOINTS; ++i)
      region.push_back({"AIRPORT", "D" + std::to_string(i), clat + dlat(rng), clon + dlon(rng)});
  } else {
    Quiet q;
    region = filter_waypoints_to_region(load_waypoints(navdata_files().airports, navdata_files().navaids), clat, clon);
  }
  const Layout L = make_layout();
  const HsiGeometry g = hsi_geometry(L.hsi_rect, arc);
  const plat::Font small = load_font(FONT_PATH, HEIGHT * 0.009);
  const Route route = {{53.2, -0.6, "LIN"}, {53.45, -0.95, "GAM"}, {53.36, -2.27, "EGCC"}, {53.6, -2.9, "POL"}};
  plat::Image canvas(WIDTH, HEIGHT);
  canvas.fill(BG);
  std::vector<double> ms;
  size_t drawn = 0, labelled = 0;
  int frame = 0;
  MapMemory memory;   // the labels held from frame to frame, as the frame loop keeps them
  for (auto _ : bs) {
    // The aircraft turns and moves a little every frame, so every symbol moves.
    const double heading = (frame % 360) * 1.0, lat = clat + (frame % 100) * 0.001;
    const auto t0 = std::chrono::steady_clock::now();
    MapKeepOut keep;
    keep.labels = route_label_boxes(g.rose_rect, g.roseradius, heading, lat, clon, 160, route, small, L.screen_rect);
    draw_nav_map(canvas, g.rose_rect, g.roseradius, heading, lat, clon, 160, region, font_nav_map(), L.screen_rect,
                 true, true, true, keep, &memory);
    draw_fms_route(canvas, g.rose_rect, g.roseradius, heading, lat, clon, 160, route, 1, small, L.screen_rect);
    draw_range_labels(canvas, g.rose_rect, 236, 160, L.screen_rect);
    cairo_surface_flush(canvas.surface());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (frame == 0) {
      const auto plan = plan_nav_map(g.rose_rect, g.roseradius, heading, lat, clon, 160, region, font_nav_map(),
                                     L.screen_rect, true, true, true, keep);
      drawn = plan.size();
      labelled = size_t(std::count_if(plan.begin(), plan.end(), [](const MapItem& m) { return m.labelled; }));
    }
    ++frame;
  }
  bs.counters["median_ms"] = median_ms(ms);
  bs.counters["waypoints"] = double(region.size());
  bs.counters["symbols"] = double(drawn);
  bs.counters["labels"] = double(labelled);
  bs.counters["label_cache_kB"] = double(map_label_cache_bytes(font_nav_map())) / 1024;
}

// The whole frame with both halves busy over the busiest part of the data (London, 160 nm,
// every filter on) while turning: the busy frame with the map as the program draws it,
// labels held from frame to frame.
void BM_PortraitFrameLondonMap160nm(benchmark::State& bs) {
  plat::init_text();
  const Fonts fonts = load_fonts();
  const Layout layout = make_layout();
  {
    Quiet q;
    regional_waypoints() =
        filter_waypoints_to_region(load_waypoints(navdata_files().airports, navdata_files().navaids), 51.4, -0.3);
  }
  StateStore store;
  store.set_state(parse_datagram("power_mode=1|pitch=4.5|roll=-12|pitch_cmd=7|roll_cmd=-5|to_from_state=1|"
                                 "cdi_norm=0.4|gs_norm=-1.3|current_ias=99.5|selected_ias=115|alt=2390|"
                                 "selected_alt=2500|minimums=1500|wind_direction=250|wind_spd=14|baro_hpa=1009|"
                                 "heading_deg=37|ap_heading_deg=75|course_deg=50|VOR1_RADIAL=62|VOR2_RADIAL=310|"
                                 "GPS1_RADIAL=20|centre_needle_mode=3|Left_Needle_Selected=2|"
                                 "Right_Needle_Selected=1|fpm_value=1350|vor_name=LON|vor_distance=23.4|"
                                 "LeftNavTEXT=112.80|RightNavTEXT=EGLL|map_range_index=4|decltr_level=3|"
                                 "aircraft_lat=51.4|aircraft_lon=-0.3")
                      .batch);
  LoopTimers timers;
  MapMemory memory;
  plat::Image canvas(WIDTH, HEIGHT);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : bs) {
    State s = store.get_state();
    const double t = frame++ % 360;
    s.value("heading_deg") = StateValue(std::in_place_type<double>, t);
    s.value("roll") = StateValue(std::in_place_type<double>, -12.0 + (frame % 100) * 0.1);
    s.value("alt") = StateValue(std::in_place_type<double>, 2380.0 + (frame % 100) * 0.2);
    s.value("arc_mode") = StateValue(std::in_place_type<long long>, (frame / 2) % 2);
    const auto t0 = std::chrono::steady_clock::now();
    timers.advance(s, 1.0 / FPS);
    timers.boot_timer = 20.0;
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
    Frame f{canvas, s, layout, hsi, fonts, timers, &memory};
    draw_frame(f);
    cairo_surface_flush(canvas.surface());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  regional_waypoints().clear();
  bs.counters["median_ms"] = median_ms(ms);
  bs.counters["budget_share_pct"] = 100.0 * median_ms(ms) / (1000.0 / FPS);
}
BENCHMARK(BM_PortraitFrameLondonMap160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MapLayersFullRose160nm(benchmark::State& bs) { map_layers(bs, false, Area::Default); }
void BM_MapLayersArc160nm(benchmark::State& bs) { map_layers(bs, true, Area::Default); }
void BM_MapLayersLondonFullRose160nm(benchmark::State& bs) { map_layers(bs, false, Area::London); }
void BM_MapLayersLondonArc160nm(benchmark::State& bs) { map_layers(bs, true, Area::London); }
void BM_MapLayersDensestRegion160nm(benchmark::State& bs) { map_layers(bs, false, Area::Densest); }
BENCHMARK(BM_MapLayersFullRose160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapLayersArc160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapLayersLondonFullRose160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapLayersLondonArc160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_MapLayersDensestRegion160nm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
