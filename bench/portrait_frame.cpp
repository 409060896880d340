// Frame render time of the portrait display at 720 x 1280: the running frame with a busy
// upper half (flight director, deviation scales, minimums, bank and pitch), the same with
// both halves busy, and a boot screen; reported as the median per frame and its share of
// the 16.7 ms budget at 60 fps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/text.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/link/listener.hpp"
#include "portrait/navmap/nav_map.hpp"

namespace {

using namespace pelion;

constexpr double BUDGET_MS = 1000.0 / FPS;

// Values move every frame as in flight, so rolling readouts and turned labels render.
using FrameMoves = void (*)(State& s, int frame);

void run_frames(benchmark::State& bs, const char* datagram, FrameMoves moves, bool smooth = false) {
  plat::init_text();
  const Fonts fonts = load_fonts();
  const Layout layout = make_layout();
  StateStore store;
  store.set_state(parse_datagram(datagram).batch);
  LoopTimers timers;
  timers.boot_timer = 20.0;
  MapMemory map_memory;
  plat::Image canvas(WIDTH, HEIGHT);
  canvas.set_antialias(smooth);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : bs) {
    State s = store.get_state();
    moves(s, frame);
    const auto t0 = std::chrono::steady_clock::now();
    timers.advance(s, 1.0 / FPS);
    timers.boot_timer = 20.0;
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
    Frame f{canvas, s, layout, hsi, fonts, timers, &map_memory};
    draw_frame(f);
    cairo_surface_flush(canvas.surface());
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++frame;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms.empty() ? 0 : ms[ms.size() / 2];
  bs.counters["median_ms"] = median;
  bs.counters["budget_share_pct"] = 100.0 * median / BUDGET_MS;
}

void set_real(State& s, const char* key, double v) { s.value(key) = StateValue(std::in_place_type<double>, v); }

void BM_PortraitRunningFrameBusy(benchmark::State& bs) {
  run_frames(bs,
             "power_mode=1|pitch=4.5|roll=-12|pitch_cmd=7|roll_cmd=-5|to_from_state=1|cdi_norm=0.4|gs_norm=-1.3|"
             "current_ias=99.5|selected_ias=115|alt=2390|selected_alt=2500|minimums=1500|wind_direction=250|"
             "wind_spd=14|baro_hpa=1009",
             [](State& s, int frame) {
               set_real(s, "roll", -12.0 + (frame % 50) * 0.1);
               set_real(s, "current_ias", 99.0 + (frame % 100) * 0.01);
               set_real(s, "alt", 2380.0 + (frame % 100) * 0.2);
             });
}
BENCHMARK(BM_PortraitRunningFrameBusy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both halves busy: every needle, the deviation bar, the vertical speed tape, bezel and
// hotkey column, alternating between the full rose and the arc view frame by frame.
void BM_PortraitFullFrameBothHalves(benchmark::State& bs) {
  run_frames(bs,
             "power_mode=1|pitch=4.5|roll=-12|pitch_cmd=7|roll_cmd=-5|to_from_state=1|cdi_norm=0.4|gs_norm=-1.3|"
             "current_ias=99.5|selected_ias=115|alt=2390|selected_alt=2500|minimums=1500|wind_direction=250|"
             "wind_spd=14|baro_hpa=1009|heading_deg=37|ap_heading_deg=75|course_deg=50|VOR1_RADIAL=62|"
             "VOR2_RADIAL=310|GPS1_RADIAL=20|centre_needle_mode=3|Left_Needle_Selected=2|Right_Needle_Selected=1|"
             "fpm_value=1350|LeftKnobMode=1|RightKnobMode=2|vor_distance=23.4|LeftNavTEXT=112.80",
             [](State& s, int frame) {
               const double t = frame % 100;
               set_real(s, "roll", -12.0 + t * 0.1);
               set_real(s, "current_ias", 99.0 + t * 0.01);
               set_real(s, "alt", 2380.0 + t * 0.2);
               set_real(s, "heading_deg", 37.0 + t * 0.05);
               set_real(s, "fpm_value", 1350.0 - t * 3);
               s.value("arc_mode") = StateValue(std::in_place_type<long long>, frame % 2);
             },
             bs.range(0) != 0);
}
// smooth 1: shapes anti-aliased (--smooth).
BENCHMARK(BM_PortraitFullFrameBothHalves)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PortraitBootSelfTest(benchmark::State& bs) {
  plat::init_text();
  const Fonts fonts = load_fonts();
  const Layout layout = make_layout();
  const State s;
  LoopTimers timers;
  timers.boot_timer = 8.3;
  plat::Image canvas(WIDTH, HEIGHT);
  const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, false);
  for (auto _ : bs) {
    Frame f{canvas, s, layout, hsi, fonts, timers};
    draw_frame(f);
  }
}
BENCHMARK(BM_PortraitBootSelfTest)->Unit(benchmark::kMillisecond);

}  // namespace
