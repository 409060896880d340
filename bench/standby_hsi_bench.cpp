// Frame time of the busy HSI page (both bearing pointers, course needle with deviation,
// heading bug, messages, distance), alone and with the menu strip over it. Reported per
// frame and as a share of the 33.3 ms budget at 30 frames per second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "standby/core/layout.hpp"
#include "standby/core/ostra.hpp"
#include "standby/ui/ostra_ui.hpp"

namespace {

constexpr double kBudgetMs = 1000.0 / 30.0;

// This thread's CPU time: on a machine shared with builds the wall time also counts the
// time other programs had the core, so both are reported.
double thread_cpu_ms() {
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(ru.ru_utime) + ms(ru.ru_stime);
}

void make_busy_hsi(ostra::Ostra& m) {
  m.ui().feedback = nullptr;
  m.connected = true;
  m.page = "HSI";
  m.hdg = 47.3;
  m.trk = 52;
  m.sel_hdg = 75;
  m.crs = 30;
  m.cdi = -0.8;
  m.brg1 = "GPS1";
  m.brg1_deg = 110;
  m.brg2 = "VLOC2";
  m.brg2_deg = 320;
  m.dist = 18.4;
  m.gpss = true;
  m.messages = {"TRAFFIC"};
}

void BM_HsiPage(benchmark::State& state) {
  const bool menu = state.range(0) != 0;
  plat::init_text();
  ostra::set_panel_size(480, 320);
  const auto dir = std::filesystem::temp_directory_path() / ("ostra-hsi-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    ostra::Ostra m(dir);
    make_busy_hsi(m);
    if (menu) m.command("encoderpress");
    plat::Image canvas(ostra::OSTRA_W, ostra::OSTRA_H);
    m.draw(canvas);  // warm the text caches, as the running instrument has them
    double total_ms = 0, cpu_ms = 0;
    int frame = 0;
    for (auto _ : state) {
      // The rose turns a little every frame, as in a turn, so nothing is drawn twice alike.
      m.hdg = 47.3 + 0.37 * (frame++ % 100);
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
    state.SetLabel(std::string(menu ? "with menu strip, " : "") + std::to_string(ostra::OSTRA_W) + "x" +
                   std::to_string(ostra::OSTRA_H) + " canvas");
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_HsiPage)->ArgName("menu")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
