#include "platform/quiet_timer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace plat {

TEST(QuietTimer, StaleAfterItsLimitWithoutDataAndNeverWithoutALimit) {
  QuietTimer off, on;
  on.set_limit(1.0);
  for (int i = 0; i < 3; ++i) {
    off.advance(0.25, false);
    on.advance(0.25, false);
  }
  EXPECT_FALSE(on.stale());
  // Steps that are not times (NaN, negative, infinite) count for nothing.
  for (double bad : {std::nan(""), -5.0, double(INFINITY)}) on.advance(bad, false);
  EXPECT_FALSE(on.stale());
  on.advance(0.25, false);
  off.advance(1e6, false);
  EXPECT_TRUE(on.stale());
  EXPECT_FALSE(off.stale());
  on.advance(0.0, true);
  EXPECT_FALSE(on.stale());
  for (double s : {0.5, 60.0, 3600.0}) EXPECT_TRUE(stale_after_ok(s)) << s;
  for (double s : {0.0, 0.4, -1.0, 3601.0, std::nan("")}) EXPECT_FALSE(stale_after_ok(s)) << s;
}

}  // namespace plat
