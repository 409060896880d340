// Which frames may be skipped: equal inputs must mean an equal picture, and every change
// the picture shows must change the inputs.
#include <gtest/gtest.h>

#include "portrait/frame/frame.hpp"
#include "support/render.hpp"

using namespace pelion;
using pelion::test::state_with;

namespace {

// Advances the timers by one 60 fps frame and returns that frame's inputs.
FrameInputs next(LoopTimers& t, const State& s, double dt = 1.0 / 60) {
  t.advance(s, dt);
  return FrameInputs::of(s, t);
}

}  // namespace

TEST(FrameInputs, SteadyFlightRepeatsAndEveryVisibleChangeBreaksTheRun) {
  LoopTimers t;
  const State steady = state_with("power_mode=1|alt=1200|current_ias=95");
  next(t, steady, 20.0);   // past the boot
  FrameInputs last = next(t, steady);
  EXPECT_EQ(next(t, steady), last);

  // A new value, and the frame after it while the drums still roll from the old one.
  const State climbing = state_with("power_mode=1|alt=1201|current_ias=95");
  EXPECT_NE(next(t, climbing), last);
  last = next(t, climbing);
  EXPECT_EQ(next(t, climbing), last);

  // A knob change lights its label: lit frames repeat, the end of the light does not.
  const State knob = state_with("power_mode=1|alt=1201|current_ias=95|RightKnobMode=1");
  EXPECT_NE(next(t, knob), last);
  last = next(t, knob);
  EXPECT_EQ(next(t, knob, 5.0), last);
  EXPECT_NE(next(t, knob, 5.0), last);
}

TEST(FrameInputs, BootFramesNeverRepeatAndOffFramesAlwaysDo) {
  LoopTimers t;
  const State on = state_with("power_mode=1");
  FrameInputs last = next(t, on);
  for (int i = 0; i < 5; ++i) {
    const FrameInputs in = next(t, on);
    EXPECT_NE(in, last);
    last = in;
  }
  // Black whatever else arrives while the power is off.
  const FrameInputs off = next(t, state_with("power_mode=0|alt=500"));
  EXPECT_EQ(next(t, state_with("power_mode=0|alt=900|RightKnobMode=2")), off);
}
