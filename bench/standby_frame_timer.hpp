#pragma once
// Shared by the standby instrument's page benchmarks: draws a model's frame once per
// iteration and reports the time per frame, wall and CPU, and its share of the 33.3 ms
// budget at 30 frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/canvas.hpp"
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"

namespace standby_bench {

inline constexpr double kBudgetMs = 1000.0 / 30.0;

// CPU time of this thread: on a machine shared with builds the wall time also counts the
// time the frame waited for a core, which the instrument on its own panel does not.
inline double thread_cpu_ms() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A configuration folder of the benchmark's own, removed afterwards.
struct TempConfigDir {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ostra-bench-" + std::to_string(::getpid()));
  TempConfigDir() { std::filesystem::create_directories(path); }
  ~TempConfigDir() { std::filesystem::remove_all(path); }
};

// `before_frame` may move the picture on a little between frames (not timed).
inline void time_frames(benchmark::State& state, ostra::Ostra& m, const std::string& label,
                        const std::function<void(ostra::Ostra&, int frame)>& before_frame = {}) {
  plat::Image canvas(ostra::OSTRA_W, ostra::OSTRA_H);
  m.draw(canvas);  // warm the text caches, as the running instrument has them
  double total_ms = 0, cpu_ms = 0;
  int frame = 0;
  for (auto _ : state) {
    if (before_frame) before_frame(m, frame++);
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
  state.SetLabel(label + std::to_string(ostra::OSTRA_W) + "x" + std::to_string(ostra::OSTRA_H) + " canvas");
}

}  // namespace standby_bench
