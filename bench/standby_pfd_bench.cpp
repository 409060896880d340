// Frame time of the standby instrument's busy PFD page: flight director, every bug,
// trends, selected altitude, both deviation scales, messages, a bank and a pitch.
// Reported per frame and as a share of the 33.3 ms budget at 30 frames per second.
#include "platform/text.hpp"
#include "standby_frame_timer.hpp"

namespace {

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

// A turn in progress: every moving part of the page moves a little each frame, so no
// smooth shape that moves is drawn twice alike.
void turn_on(ostra::Ostra& m, int frame) {
  const double t = frame % 200;
  m.pitch = 7.5 + t * 0.01;
  m.roll = -18 + t * 0.05;
  m.ias = 118.6 + t * 0.02;
  m._ias_smooth = m.ias;
  m.alt = 5480 + t * 0.4;
  m.hdg = 273.4 + t * 0.07;
}

void BM_PfdPage(benchmark::State& state) {
  plat::init_text();
  ostra::set_panel_size(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)));
  {
    standby_bench::TempConfigDir dir;
    ostra::Ostra m(dir.path);
    m.smooth = state.range(2) != 0;
    make_busy(m);
    if (state.range(3))
      standby_bench::time_frames(state, m, "turning, ", turn_on);
    else
      standby_bench::time_frames(state, m, "");
  }
  ostra::set_panel_size(480, 320);
}

// The third number: shapes anti-aliased (--smooth); the fourth: the aircraft turning, so
// that what moves differs in every frame.
BENCHMARK(BM_PfdPage)
    ->ArgNames({"w", "h", "smooth", "turning"})
    ->Args({480, 320, 0, 0})
    ->Args({480, 320, 1, 0})
    ->Args({480, 320, 0, 1})
    ->Args({480, 320, 1, 1})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
