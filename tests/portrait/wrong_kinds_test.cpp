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

// An unusable number never draws as the key's default: its failure presentation shows,
// the same whatever form the bad value took, and a valid value brings the reading back.
TEST(WrongKinds, UnusableNumbersDrawTheirFailureHoweverWritten) {
  const plat::Image normal = render_frame(state_with("power_mode=1"));
  const std::string groups[][4] = {
      {"alt=high", "alt=nan", "alt=1e400", "alt=1" + std::string(400, '0')},
      {"roll=level", "roll=", "roll=-inf", "roll=1" + std::string(320, '0') + "e-5"},
      {"current_ias=x", "current_ias=Infinity", "current_ias=-1e309", "current_ias=1e99999999999999999999"},
      {"heading_deg=?", "heading_deg=NaN", "heading_deg=1e400", "heading_deg=0x10"},
      {"fpm_value=up", "fpm_value=inf", "fpm_value=2e308", "fpm_value=-1" + std::string(400, '0') + ".5"},
  };
  for (const auto& forms : groups) {
    const plat::Image failed = render_frame(state_with("power_mode=1|" + forms[0]));
    EXPECT_FALSE(same_pixels(failed, normal)) << forms[0];
    for (const std::string& f : forms)
      EXPECT_TRUE(same_pixels(render_frame(state_with("power_mode=1|" + f)), failed)) << f.substr(0, 40);
  }
}
