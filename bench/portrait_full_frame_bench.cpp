// Frame render time of the whole portrait display, both halves: a busy upper half and the
// lower half with every needle, the deviation bar, the vertical speed tape, bezel and
// hotkey column, alternating between the full rose and the arc view frame by frame.
// Reported as the median per frame and its share of the 16.7 ms budget at 60 fps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/text.hpp"
#include "portrait/core/frame.hpp"
#include "portrait/core/listener.hpp"

namespace {

using namespace pelion;

constexpr double BUDGET_MS = 1000.0 / FPS;

constexpr const char* BUSY_FULL_FRAME =
    "power_mode=1|pitch=4.5|roll=-12|pitch_cmd=7|roll_cmd=-5|to_from_state=1|cdi_norm=0.4|gs_norm=-1.3|"
    "current_ias=99.5|selected_ias=115|alt=2390|selected_alt=2500|minimums=1500|wind_direction=250|"
    "wind_spd=14|baro_hpa=1009|heading_deg=37|ap_heading_deg=75|course_deg=50|VOR1_RADIAL=62|VOR2_RADIAL=310|"
    "GPS1_RADIAL=20|centre_needle_mode=3|Left_Needle_Selected=2|Right_Needle_Selected=1|fpm_value=1350|"
    "LeftKnobMode=1|RightKnobMode=2|vor_distance=23.4|LeftNavTEXT=112.80";

void BM_PortraitFullFrameBothHalves(benchmark::State& bs) {
  plat::init_text();
  const Fonts fonts = load_fonts();
  const Layout layout = make_layout();
  StateStore store;
  store.set_state(parse_datagram(BUSY_FULL_FRAME).batch);
  LoopTimers timers;
  plat::Image canvas(WIDTH, HEIGHT);
  std::vector<double> ms;
  int frame = 0;
  for (auto _ : bs) {
    // Values move every frame as in flight, so rolling readouts and turned labels render.
    State s = store.get_state();
    const double t = frame % 100;
    s.value("roll") = StateValue(std::in_place_type<double>, -12.0 + t * 0.1);
    s.value("current_ias") = StateValue(std::in_place_type<double>, 99.0 + t * 0.01);
    s.value("alt") = StateValue(std::in_place_type<double>, 2380.0 + t * 0.2);
    s.value("heading_deg") = StateValue(std::in_place_type<double>, 37.0 + t * 0.05);
    s.value("fpm_value") = StateValue(std::in_place_type<double>, 1350.0 - t * 3);
    s.value("arc_mode") = StateValue(std::in_place_type<long long>, frame % 2);
    const auto t0 = std::chrono::steady_clock::now();
    timers.advance(s, 1.0 / FPS);
    timers.boot_timer = 20.0;
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
    Frame f{canvas, s, layout, hsi, fonts, timers};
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
BENCHMARK(BM_PortraitFullFrameBothHalves)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
