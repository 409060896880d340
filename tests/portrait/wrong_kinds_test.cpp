// Values of the wrong kind, or far out of range, in any key never break a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/render.hpp"

using namespace pelion;
using pelion::test::render_frame;
using pelion::test::same_pixels;
using pelion::test::state_with;

namespace {

// Every key but power_mode set to v; power on and past the boot.
State everything(const StateValue& v) {
  StateStore store;
  StateBatch b;
  for (const auto& k : STATE_KEYS) b.emplace_back(std::string(k.name), v);
  b.emplace_back("power_mode", 1LL);
  store.set_state(b);
  return store.get_state();
}

}  // namespace

TEST(WrongKinds, AnyValueInAnyKeyDrawsAFrame) {
  const double inf = std::numeric_limits<double>::infinity();
  const StateValue values[] = {
      StateValue(std::in_place_type<std::string>, "garbage"),
      StateValue(std::in_place_type<std::string>, ""),
      StateValue(std::in_place_type<double>, 1e308),
      StateValue(std::in_place_type<double>, -1e308),
      StateValue(std::in_place_type<double>, inf),
      StateValue(std::in_place_type<double>, std::nan("")),
      StateValue(std::in_place_type<long long>, std::numeric_limits<long long>::min()),
      StateValue(std::in_place_type<long long>, std::numeric_limits<long long>::max()),
      StateValue(std::in_place_type<bool>, true),
  };
  for (const auto& v : values) {
    const plat::Image img = render_frame(everything(v));
    EXPECT_EQ(img.width(), WIDTH);
  }
  StateValue route(std::in_place_type<Route>);
  std::get<Route>(route).push_back({53.0, -1.0, "WPT"});
  EXPECT_EQ(render_frame(everything(route)).width(), WIDTH);
}

TEST(WrongKinds, TextInANumericKeyDrawsAsItsDefault) {
  const plat::Image reference = render_frame(state_with("power_mode=1"));
  for (const char* d : {"power_mode=1|alt=high", "power_mode=1|roll=level|pitch=", "power_mode=1|tas=n/a|VNE=x"})
    EXPECT_TRUE(same_pixels(render_frame(state_with(d)), reference)) << d;
}
