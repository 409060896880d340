// Frame time of the standby instrument's busy PFD page: flight director, every bug,
// trends, selected altitude, both deviation scales, messages, a bank and a pitch.
// Reported per frame and as a share of the 33.3 ms budget at 30 frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/text.hpp"
#include "standby/core/layout.hpp"
#include "standby/core/ostra.hpp"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;

// CPU time of this thread: on a machine shared with builds the wall time also counts the
// time the frame waited for a core, which the instrument on its own panel does not.
double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void make_busy(ostra::Ostra& m) {
  m.update(0, ostra::Value::parse(R"({
    "page": "PFD", "pitch": 7.5, "roll": -18, "ias": 118.6, "alt": 5480, "vsi": 850, "hdg": 273.4,
    "trk": 276, "gs": 131, "sel_alt": 6500, "sel_hdg": 290, "vs_ref": 700, "turn_rate": 2.4,
    "slip": 0.3, "fd_on": true, "fd_pitch": 9, "fd_roll": -12, "ap_on": true, "lat_active": "HDG",
    "lat_armed": "LOC", "vert_active": "VS", "vert_armed": "ALTS", "nav_src": "GPS1", "cdi": 0.8,
    "gsi": -1.2, "crs": 285, "messages": ["CHECK GPS"], "baro": 30.01})"));
  m._ias_smooth = m.ias;
  m._ias_trend = 14;
  m._alt_trend = 160;
}

void BM_PfdPage(benchmark::State& state) {
  plat::init_text();
  ostra::set_panel_size(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
  const auto dir = std::filesystem::temp_directory_path() / ("ostra-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    ostra::Ostra m(dir);
    make_busy(m);
    plat::Image canvas(ostra::OSTRA_W, ostra::OSTRA_H);
    m.draw(canvas);  // warm the text caches, as the running instrument has them
    double total_ms = 0, cpu_ms = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = thread_cpu_ms();
      m.draw(canvas);
      benchmark::DoNotOptimize(canvas.data());
      cpu_ms += thread_cpu_ms() - c0;
      total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["frame_ms"] = benchmark::Counter(total_ms, avg);
    state.counters["budget_share_%"] = benchmark::Counter(total_ms / kBudgetMs * 100.0, avg);
    state.counters["cpu_frame_ms"] = benchmark::Counter(cpu_ms, avg);
    state.counters["cpu_budget_share_%"] = benchmark::Counter(cpu_ms / kBudgetMs * 100.0, avg);
    state.SetLabel(std::to_string(ostra::OSTRA_W) + "x" + std::to_string(ostra::OSTRA_H) + " canvas");
  }
  std::filesystem::remove_all(dir);
  ostra::set_panel_size(480, 320);
}

BENCHMARK(BM_PfdPage)
    ->Args({480, 320})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
