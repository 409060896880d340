// Hostile but possible datagrams, each through the real parser and state table, with a
// frame drawn after each on the same persistent canvas the program keeps: the expected
// outcome (dropped whole, applied, drawn), and then ordinary data must show as usual.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "support/render.hpp"

namespace pelion {
namespace {

using test::same_rgb;

struct Hostile {
  const char* what;
  std::string datagram;
  bool dropped;
  std::function<void(const State&)> expect;   // for a datagram applied
};

std::string huge_everywhere() {
  std::string d = "power_mode=1";
  for (const auto& k : STATE_KEYS)
    if (k.name != "power_mode" && !is_int_field(k.name)) d += "|" + std::string(k.name) + "=-1.7e308";
  return d + "|roll=1.7e308|heading_deg=1.7e308|pitch_cmd=5|roll_cmd=-5";
}

std::string distinct_unknown_keys() {
  std::string d = "power_mode=1";
  for (int i = 0; d.size() < MAX_DATAGRAM - 16; ++i) d += "|u" + std::to_string(i) + "=" + std::to_string(i);
  return d;
}

const Hostile CASES[] = {
    {"roll beyond any transform", "power_mode=1|roll=5.73e307", false,
     [](const State& s) { EXPECT_EQ(s.num("roll"), 5.73e307); }},
    {"the largest roll", "power_mode=1|roll=-1.7976931348623157e308|pitch=1e308", false, nullptr},
    {"huge values in every real key", huge_everywhere(), false, nullptr},
    {"a datagram of distinct unknown keys", distinct_unknown_keys(), false,
     [](const State& s) { EXPECT_EQ(s.whole("power_mode"), 1); }},
    {"one byte over the limit", "power_mode=1|vor_name=" + std::string(MAX_DATAGRAM - 21, 'x'), true, nullptr},
    {"bytes that are not UTF-8", "power_mode=1|roll=\xff", true, nullptr},
    {"long texts in every text box",
     "power_mode=1|vor_name=" + std::string(1300, 'V') + "|LeftNavTEXT=" + std::string(1300, 'L') +
         "|RightNavTEXT=" + std::string(1300, 'R'),
     false, [](const State& s) { EXPECT_EQ(s.text("vor_name").size(), 1300u); }},
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.what; }

class HostileInput : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, OutcomeThenOrdinaryDataShows) {
  const Hostile& c = GetParam();
  static const Layout layout = make_layout();
  StateStore store;
  plat::Image canvas(WIDTH, HEIGHT);   // one canvas for every frame, as the program keeps it
  LoopTimers timers;
  timers.boot_timer = 20.0;
  auto frame = [&] {
    const State s = store.get_state();
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
    Frame f{canvas, s, layout, hsi, test::fonts(), timers};
    draw_frame(f);
  };

  const ParsedDatagram d = parse_datagram(c.datagram);
  EXPECT_EQ(d.error.has_value(), c.dropped);
  if (!d.error) store.set_state(d.batch);
  if (c.expect) c.expect(store.get_state());
  frame();
  frame();

  store.set_state(parse_datagram("power_mode=1|pitch=0|roll=0|heading_deg=0").batch);
  frame();
  EXPECT_TRUE(same_rgb(canvas.pixel(250, 200), {2, 85, 165}));     // sky
  EXPECT_TRUE(same_rgb(canvas.pixel(250, 450), {176, 51, 20}));    // ground
  EXPECT_TRUE(same_rgb(canvas.pixel(150, 297), {240, 240, 240}));  // horizon at zero pitch
}

INSTANTIATE_TEST_SUITE_P(Portrait, HostileInput, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Hostile>& info) {
                           std::string n;
                           for (const char* p = info.param.what; *p; ++p)
                             n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return std::to_string(info.index) + "_" + n;
                         });

}  // namespace
}  // namespace pelion
