// Reference pictures of the running display with the lower half in both presentations
// (the map left out, so that only the HSI, bezel and hotkey column are pictured here).
#include <gtest/gtest.h>

#include "hsi_support.hpp"
#include "support/golden.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

// Every needle, a deviation with a TO flag, GPS course source with its badges, a climb
// beyond the tape and the left knob freshly changed.
constexpr const char* BUSY_HSI =
    "power_mode=1|pitch=2|roll=8|heading_deg=37.4|ap_heading_deg=75|course_deg=50|VOR1_RADIAL=62|"
    "VOR2_RADIAL=310|GPS1_RADIAL=20|centre_needle_mode=3|Left_Needle_Selected=2|Right_Needle_Selected=1|"
    "to_from_state=1|cdi_norm=-0.45|fpm_value=2350|LeftKnobMode=1|RightKnobMode=1|vor_name=EGNX|"
    "vor_bearing=128.7|vor_distance=23.45|LeftNavTEXT=112.80|RightNavTEXT=EGCN|hotkey_index=3";

}  // namespace

TEST(HsiGolden, FullRoseAndArcView) {
  LoopTimers timers;
  timers.left_knob_mode_timer = 6.0;
  const State rose = state_with(BUSY_HSI);
  golden::expect_matches(render_without_map(rose, timers), "portrait_hsi_rose");
  const State arc = state_with(std::string(BUSY_HSI) + "|arc_mode=1|fpm_value=-640|to_from_state=2");
  golden::expect_matches(render_without_map(arc, timers), "portrait_hsi_arc");
}

// The whole display with anti-aliased shapes: the horizon, pitch marks, bank scale, roll
// pointer, flight director, needles, rose ticks and bezel edges smooth, texts as ever.
TEST(HsiGolden, SmoothShapes) {
  LoopTimers timers;
  timers.left_knob_mode_timer = 6.0;
  const State s = state_with(std::string(BUSY_HSI) + "|roll=-17|pitch=4|pitch_cmd=7|roll_cmd=-5|gs_norm=0.4");
  golden::expect_matches(render_without_map(s, timers, true), "portrait_smooth");
}
