// Frame time of the busy HSI page (both bearing pointers, course needle with deviation,
// heading bug, messages, distance), alone and with the menu strip over it. Reported per
// frame and as a share of the 33.3 ms budget at 30 frames per second.
#include "platform/text.hpp"
#include "standby/ui/ostra_ui.hpp"
#include "standby_frame_timer.hpp"

namespace {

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
  standby_bench::TempConfigDir dir;
  ostra::Ostra m(dir.path);
  make_busy_hsi(m);
  if (menu) m.command("encoderpress");
  // The rose turns a little every frame, as in a turn, so nothing is drawn twice alike.
  standby_bench::time_frames(state, m, menu ? "with menu strip, " : "",
                             [](ostra::Ostra& o, int frame) { o.hdg = 47.3 + 0.37 * (frame % 100); });
}

BENCHMARK(BM_HsiPage)->ArgName("menu")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
