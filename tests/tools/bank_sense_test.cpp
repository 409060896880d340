// The same right bank, from every source of the bridge, shows a right bank on both
// instruments' pictures: the horizon's right end stands higher than its left end.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "portrait/support/render.hpp"
#include "standby/layout/layout.hpp"
#include "standby/link/udp_source.hpp"
#include "standby/support/model_fixture.hpp"
#include "tools/sim_bridge/flightgear.hpp"
#include "tools/sim_bridge/scenario.hpp"
#include "tools/sim_bridge/sim_state.hpp"
#include "tools/sim_bridge/wire.hpp"
#include "tools/sim_bridge/xplane.hpp"

namespace simbridge {
namespace {

// The first row, scanning down a column between y0 and y1, that shows ground (brown: more
// red than blue) below sky (more blue than red); -1 when there is none. Symbols and scale
// lines are white, yellow or grey and are stepped over.
int horizon_row(const plat::Image& img, int x, int y0, int y1) {
  bool sky = false;
  for (int y = y0; y < y1; ++y) {
    const plat::Color c = img.pixel(x, y);
    if (c.b > c.r + 40 && c.b > c.g) sky = true;
    else if (sky && c.r > c.b + 40 && c.g > c.b && c.r < 230) return y;
  }
  return -1;
}

struct Pictures {
  std::string standby, portrait;   // one datagram each, as the bridge sends them
};

// A right bank of about 20 degrees from each source, at level pitch where the source lets
// the test choose it.
Pictures from_demo() {
  Scenario s;
  StandbyEncoder enc(false);
  for (double t = 0; t < 3000; t += 0.5) {
    s.advance(0.5);
    for (const auto& [k, v] : s.standby())
      if (k == "roll" && std::get<double>(v) > 15 && s.phase() != Phase::Off)
        return {enc.encode(s.standby(), {}, t).front(), portrait_form(s.portrait())};
  }
  ADD_FAILURE() << "the demo never banks right";
  return {};
}

Pictures from_state(const SimState& s) { return {standby_kv(standby_values(s)), portrait_form(portrait_values(s))}; }

Pictures from_flightgear() {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/fixtures/flightgear_ils.lines");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> values;
  for (size_t at = 0; at != std::string::npos;) {
    const size_t comma = line.find(',', at);
    values.push_back(line.substr(at, comma == std::string::npos ? comma : comma - at));
    at = comma == std::string::npos ? comma : comma + 1;
  }
  const auto fields = fg::output_fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].qty == Qty::Roll) values[i] = "20";
    if (fields[i].qty == Qty::Pitch) values[i] = "0";
  }
  std::string edited;
  for (const auto& v : values) edited += (edited.empty() ? "" : ",") + v;
  SimState s;
  EXPECT_TRUE(fg::parse_line(edited, s));
  return from_state(s);
}

Pictures from_xplane() {
  SimState s;
  xp::Raw raw;
  std::vector<xp::Answer> answers;
  const auto refs = xp::datarefs();
  for (size_t i = 0; i < refs.size(); ++i) {
    const std::string path = refs[i].path;
    if (path == "sim/flightmodel/position/phi") answers.push_back({int32_t(i), 20.0f});
    if (path == "sim/flightmodel/position/theta") answers.push_back({int32_t(i), 0.0f});
    if (path == "sim/cockpit2/gauges/indicators/airspeed_kts_pilot") answers.push_back({int32_t(i), 110.0f});
  }
  EXPECT_EQ(answers.size(), 3u);
  xp::apply(answers, raw, s);
  return from_state(s);
}

class BankSense : public ostra::testing::ModelTest {
 protected:
  // Left and right horizon rows of the standby's PFD page for one datagram.
  std::pair<int, int> standby_horizon(const std::string& datagram) {
    make_model();
    m().booting = false;
    const ostra::Parsed p = ostra::parse_datagram(datagram);
    m().update(0, p.fields);
    m().update(0, ostra::Value::parse(R"({"page_udp": "PFD"})"));
    plat::Image canvas(ostra::OSTRA_W, ostra::OSTRA_H);
    m().draw(canvas);
    const int dx = ostra::S(35), cx = ostra::S(ostra::ADI_CX);
    const int y0 = ostra::S(30), y1 = ostra::S(200);
    return {horizon_row(canvas, cx - dx, y0, y1), horizon_row(canvas, cx + dx, y0, y1)};
  }
};

std::pair<int, int> portrait_horizon(const std::string& datagram) {
  const pelion::State s = pelion::test::state_with(datagram);
  const plat::Image img = pelion::test::render_frame(s);
  const pelion::Rect att = pelion::make_layout().att_rect;
  const int dx = att.w / 4;
  return {horizon_row(img, att.centerx() - dx, att.y, att.bottom()),
          horizon_row(img, att.centerx() + dx, att.y, att.bottom())};
}

TEST_F(BankSense, ARightBankFromEverySourceIsARightBankOnBothInstruments) {
  const std::pair<const char*, std::function<Pictures()>> sources[] = {
      {"demo", from_demo}, {"flightgear", from_flightgear}, {"xplane", from_xplane}};
  for (const auto& [name, make] : sources) {
    SCOPED_TRACE(name);
    const Pictures p = make();
    ASSERT_FALSE(p.standby.empty());
    const auto [sl, sr] = standby_horizon(p.standby);
    const auto [pl, pr] = portrait_horizon(p.portrait);
    ASSERT_GE(sl, 0);
    ASSERT_GE(sr, 0);
    ASSERT_GE(pl, 0);
    ASSERT_GE(pr, 0);
    // Right wing down: the horizon rises towards the right on both pictures.
    EXPECT_LT(sr + 4, sl) << "standby rows " << sl << " -> " << sr;
    EXPECT_LT(pr + 4, pl) << "portrait rows " << pl << " -> " << pr;
  }
}

}  // namespace
}  // namespace simbridge
