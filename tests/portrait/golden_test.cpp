// Whole-frame reference pictures: one per boot phase and one of the running upper half.
#include <gtest/gtest.h>

#include "support/golden.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::render_frame;
using pelion::test::state_with;

// A busy state: bank and pitch, flight director, both deviation scales (one off scale),
// minimums near, readouts mid-roll.
inline constexpr const char* BUSY_STATE =
    "power_mode=1|pitch=4.5|roll=-12|pitch_cmd=7|roll_cmd=-5|to_from_state=1|cdi_norm=0.4|gs_norm=-1.3|"
    "current_ias=99.5|selected_ias=115|alt=2390|selected_alt=2500|minimums=1500|wind_direction=250|"
    "wind_spd=14|baro_hpa=1009|use_inhg=0|oat_c=-3";

TEST(Golden, BootPhases) {
  const State on = state_with("power_mode=1");
  const std::pair<double, const char*> phases[] = {{0.4, "portrait_boot_dark"},    {1.5, "portrait_boot_splash"},
                                                   {4.0, "portrait_boot_warning"}, {8.3, "portrait_boot_selftest"},
                                                   {13.3, "portrait_boot_align"},  {15.7, "portrait_boot_crosscheck"}};
  for (auto [t, name] : phases) golden::expect_matches(render_frame(on, t), name);
}

// Only the upper half is compared, so the picture stays valid as the lower half fills in.
TEST(Golden, RunningUpperHalf) {
  LoopTimers timers;
  timers.prev_ias = 99.0;
  timers.prev_alt = 2385;
  timers.baro_timer = 4.0;
  const plat::Image frame = render_frame(state_with(BUSY_STATE), 20.0, timers);
  plat::Image upper(WIDTH, HEIGHT / 2);
  upper.blit(frame, 0, 0, plat::Blend::Source);
  golden::expect_matches(upper, "portrait_running_upper");
}

// Every failure presentation at once: the red "ATT" cross, amber dashes in the airspeed,
// altitude, selected-value, air-data, heading, course and vertical-speed readouts, blank
// tapes, and the red "HDG" flag in place of the rose, its needles and the map.
TEST(Golden, UnusableValuesShowTheirFailures) {
  const std::string bad =
      std::string(BUSY_STATE) +
      "|pitch=nan|current_ias=x|alt=1e400|selected_alt=?|selected_ias=inf|heading_deg=NaN|course_deg=-|"
      "ap_heading_deg=x|fpm_value=up|tas=x|baro_hpa=x|wind_spd=x|gs_norm=x|pitch_cmd=x";
  golden::expect_matches(render_frame(state_with(bad)), "portrait_invalid");
}

// Past their limits the readouts and tapes hold there, the readouts in amber.
TEST(Golden, ReadoutsHeldAtTheirLimits) {
  LoopTimers timers;
  timers.prev_ias = 1200;
  timers.prev_alt = 120000;
  const std::string state = std::string(BUSY_STATE) + "|current_ias=1200|alt=120000|fpm_value=12000";
  golden::expect_matches(render_frame(state_with(state), 20.0, timers), "portrait_limits");
}
