// Where the portrait frame's time goes: the busy both-halves frame drawn step by step, each
// composition step's median time reported as a counter (microseconds), the background
// fill under the instruments as "background"; smooth 1 with shapes anti-aliased.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/link/listener.hpp"
#include "portrait/navmap/nav_map.hpp"

namespace {

using namespace pelion;
using Clock = std::chrono::steady_clock;

double us_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void set_real(State& s, const char* key, double v) { s.value(key) = StateValue(std::in_place_type<double>, v); }

void BM_PortraitSteps(benchmark::State& bs) {
  plat::init_text();
  const Fonts fonts = load_fonts();
  const Layout layout = make_layout();
  StateStore store;
  store.set_state(parse_datagram("power_mode=1|pitch=4.5|roll=-12|pitch_cmd=7|roll_cmd=-5|to_from_state=1|"
                                 "cdi_norm=0.4|gs_norm=-1.3|current_ias=99.5|selected_ias=115|alt=2390|"
                                 "selected_alt=2500|minimums=1500|wind_direction=250|wind_spd=14|baro_hpa=1009|"
                                 "heading_deg=37|ap_heading_deg=75|course_deg=50|VOR1_RADIAL=62|"
                                 "centre_needle_mode=3|Left_Needle_Selected=2|Right_Needle_Selected=1|"
                                 "fpm_value=1350|vor_distance=23.4|LeftNavTEXT=112.80")
                      .batch);
  LoopTimers timers;
  MapMemory map_memory;
  plat::Image canvas(WIDTH, HEIGHT);
  canvas.set_antialias(bs.range(0) != 0);
  std::map<std::string, std::vector<double>> times;
  int frame = 0;
  for (auto _ : bs) {
    State s = store.get_state();
    const double t = frame++ % 100;
    set_real(s, "roll", -12.0 + t * 0.1);
    set_real(s, "current_ias", 99.0 + t * 0.01);
    set_real(s, "alt", 2380.0 + t * 0.2);
    set_real(s, "heading_deg", 37.0 + t * 0.05);
    timers.advance(s, 1.0 / FPS);
    timers.boot_timer = 20.0;
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, false);
    Frame f{canvas, s, layout, hsi, fonts, timers, &map_memory};
    auto t0 = Clock::now();
    canvas.fill(BG);
    cairo_surface_flush(canvas.surface());
    times["background"].push_back(us_since(t0));
    for (const auto& step : composition()) {
      if (!step.draw || !step.condition(f)) continue;
      t0 = Clock::now();
      step.draw(f);
      cairo_surface_flush(canvas.surface());
      times[std::string(step.name)].push_back(us_since(t0));
    }
  }
  for (auto& [name, v] : times) {
    std::sort(v.begin(), v.end());
    bs.counters[name] = v[v.size() / 2];
  }
}
BENCHMARK(BM_PortraitSteps)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
