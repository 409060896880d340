// Values of the wrong kind, or far out of range, in any key never break a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "portrait/attitude/deviation.hpp"
#include "portrait/attitude/flight_director.hpp"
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

// Every needle, bar and pointer whose input fails is left out, with a red flag where it
// stood: a failed value is never drawn as a believable one (a centred deviation bar, a
// level director).
TEST(WrongKinds, FailedInputsRemoveTheirSymbolAndRaiseAFlag) {
  using pelion::test::count_colour;
  const Layout L = make_layout();
  const HsiGeometry hsi = hsi_geometry(L.hsi_rect, false);
  // The needles' disc, without the boxes and bezel keys around it.
  const int reach = trunc_int(hsi.hsiradius * 0.85);
  const Rect rose{hsi.rose_rect.centerx() - reach, hsi.rose_rect.centery() - reach, 2 * reach, 2 * reach};
  const std::string base =
      "power_mode=1|to_from_state=1|cdi_norm=0.3|gs_norm=0.2|pitch_cmd=2|roll_cmd=5|centre_needle_mode=1|"
      "Left_Needle_Selected=2|Right_Needle_Selected=0|ap_heading_deg=45|heading_deg=45|VOR2_RADIAL=135|"
      "aircraft_lat=off";  // no map under the needles
  struct Case {
    const char* key;
    Rect area;
    Color ink;
    bool all_gone;   // every pixel of the ink leaves the area, not only the failed part
    Rect flag_area;
  };
  auto around = [](Rect r) { return Rect{r.x - 40, r.y - 40, r.w + 80, r.h + 80}; };
  const Case cases[] = {
      {"cdi_norm", cdi_geometry(L.att_rect, 0).box, DIAMOND_GREEN, true, around(cdi_geometry(L.att_rect, 0).box)},
      {"cdi_norm", rose, GREEN, false, rose},   // the needle stays; its bar and dots go
      {"gs_norm", glideslope_geometry(L.att_rect, 0).box, DIAMOND_GREEN, true,
       around(glideslope_geometry(L.att_rect, 0).box)},
      {"pitch_cmd", L.att_rect, FD_BRIGHT, true, L.att_rect},
      {"roll_cmd", L.att_rect, FD_BRIGHT, true, L.att_rect},
      {"VOR1_RADIAL", rose, GREEN, true, rose},
      {"VOR2_RADIAL", rose, CYAN, false, rose},   // the heading bug stays cyan
  };
  const plat::Image good = render_frame(state_with(base));
  for (const Case& c : cases) {
    const int before = count_colour(good, c.area, c.ink);
    ASSERT_GT(before, 0) << c.key;
    for (const char* bad : {"nan", "inf", "failed", ""}) {
      SCOPED_TRACE(std::string(c.key) + "=" + bad);
      const plat::Image img = render_frame(state_with(base + "|" + c.key + "=" + bad));
      const int after = count_colour(img, c.area, c.ink);
      if (c.all_gone) EXPECT_EQ(after, 0);
      else EXPECT_LT(after, before);
      EXPECT_GT(count_colour(img, c.flag_area, FAIL_RED), 0);
      // The aircraft at the rose centre stays whatever failed.
      const Rect centre{rose.centerx() - 10, rose.centery() - 10, 20, 20};
      EXPECT_GT(count_colour(img, centre, WHITE), 0);
    }
  }
}

// The loop's stale flag (set after --stale-after seconds without a datagram) raises an
// amber "NO DATA" over the attitude; the frame inputs tell the two pictures apart, so the
// flag is drawn even when no value changed.
TEST(WrongKinds, AStaleBridgeRaisesNoData) {
  using pelion::test::count_colour;
  const State s = state_with("power_mode=1");
  LoopTimers stale;
  stale.stale = true;
  const Rect att = make_layout().att_rect;
  EXPECT_EQ(count_colour(render_frame(s), att, AMBER), 0);
  EXPECT_GT(count_colour(render_frame(s, 20.0, stale), att, AMBER), 0);
  stale.boot_timer = 20.0;
  LoopTimers fresh = stale;
  fresh.stale = false;
  EXPECT_FALSE(FrameInputs::of(s, stale) == FrameInputs::of(s, fresh));
}
