// The bridge's datagrams, read by the instruments' own parsers.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "portrait/link/listener.hpp"
#include "portrait/model/state.hpp"
#include "standby/link/udp_source.hpp"
#include "standby/support/model_fixture.hpp"
#include "tools/sim_bridge/scenario.hpp"
#include "tools/sim_bridge/wire.hpp"

namespace simbridge {
namespace {

// The flight at a moment of each kind, from the ground to the glide path.
std::vector<Scenario> moments() {
  std::vector<Scenario> out;
  Scenario s;
  for (Phase p : {Phase::Boot, Phase::Takeoff, Phase::Turn, Phase::Cruise, Phase::Vor, Phase::Ils, Phase::Minimums}) {
    while (s.phase() != p) s.advance(0.5);
    s.advance(3.0);
    out.push_back(s);
  }
  return out;
}

// What the standby parser should have made of one value.
void expect_read(const ostra::Value& got, const Field& sent, const std::string& name) {
  if (const auto* d = std::get_if<double>(&sent)) {
    ASSERT_TRUE(got.is_number()) << name;
    EXPECT_NEAR(got.get<double>(), *d, 1e-9) << name;
  } else if (const auto* b = std::get_if<bool>(&sent)) {
    EXPECT_EQ(got, ostra::Value(*b)) << name;
  } else if (const auto* s = std::get_if<std::string>(&sent)) {
    EXPECT_EQ(got, ostra::Value(*s)) << name;
  } else if (const auto* i = std::get_if<int>(&sent)) {
    EXPECT_EQ(got.get<double>(), *i) << name;
  } else {
    EXPECT_EQ(got, std::get<nlohmann::ordered_json>(sent)) << name;
  }
}

TEST(Wire, StandbyDatagramsReadBackThroughTheInstrumentsParser) {
  for (auto& s : moments()) {
    SCOPED_TRACE(phase_name(s.phase()));
    const Values v = s.standby();
    for (bool json : {false, true}) {
      StandbyEncoder enc(json);
      ostra::Value fields = ostra::Value::object();
      for (const auto& d : enc.encode(v, {}, 0.0)) {
        ASSERT_LE(d.size(), 4096u);
        const ostra::Parsed p = ostra::_parse(d);
        EXPECT_TRUE(p.cmds.empty());
        fields.update(p.fields);
      }
      // Both forms deliver every value, the KEY=VALUE form with its JSON companion.
      for (const auto& [name, value] : v) {
        ASSERT_TRUE(fields.contains(name)) << name << (json ? " (JSON)" : " (KEY=VALUE)");
        expect_read(fields[name], value, name);
      }
    }
  }
}

TEST(Wire, KeyValueCompanionGoesOutWhenItChangesOrOnceASecond) {
  Scenario s;
  StandbyEncoder enc(false);
  const Values v = s.standby();
  EXPECT_EQ(enc.encode(v, {}, 0.0).size(), 2u);
  EXPECT_EQ(enc.encode(v, {}, 0.5).size(), 1u);
  EXPECT_EQ(enc.encode(v, {}, 1.0).size(), 2u);
  const Values page{{"page_udp", std::string("HSI")}};
  const auto with_event = enc.encode(v, page, 1.1);
  ASSERT_EQ(with_event.size(), 2u);
  EXPECT_EQ(ostra::_parse(with_event[1]).fields["page_udp"], "HSI");
  // An event with a key rides in the KEY=VALUE datagram itself.
  const auto brg = enc.encode(v, {{"brg1", std::string("GPS1")}}, 1.2);
  EXPECT_EQ(ostra::_parse(brg[0]).fields["brg1"], "GPS1");
}

class WireModel : public ostra::testing::ModelTest {};

TEST_F(WireModel, JsonDatagramSetsTheModelFields) {
  Scenario s;
  while (s.phase() != Phase::Vor) s.advance(0.5);
  const ostra::Parsed p = ostra::_parse(StandbyEncoder(true).encode(s.standby(), s.take_events(), 0.0)[0]);
  m().update(0.1, p.fields);
  const Values v = s.standby();
  EXPECT_DOUBLE_EQ(m().ias, std::get<double>(v[3].second));
  ASSERT_FALSE(m().vspeeds.empty());
  EXPECT_EQ(m().vspeeds.front(), std::make_pair(std::string("VSO"), 50.0));
  EXPECT_EQ(m().backlight, 100);
  EXPECT_EQ(m().nav_src, "VLOC1");
  EXPECT_TRUE(m().obs.has_value());
  EXPECT_TRUE(m().sel_alt.has_value());
  EXPECT_EQ(m().page, "HSI");   // asked for with page_udp on entering the VOR approach
}

std::set<std::string> standby_names(const std::vector<std::string>& datagrams) {
  std::set<std::string> out;
  for (const auto& d : datagrams) {
    const ostra::Parsed p = ostra::_parse(d);
    for (const auto& [k, _] : p.fields.items()) out.insert(k);
  }
  return out;
}

TEST(Wire, EveryKeyEitherInstrumentReadsGetsAValueOverTheLoop) {
  Scenario s;
  StandbyEncoder enc(false);
  std::set<std::string> standby, portrait;
  std::set<std::string> pages;
  double t = 0;
  bool left_off = false;
  while (!(left_off && s.phase() == Phase::Off) && t < 3000.0) {
    left_off = left_off || s.phase() != Phase::Off;
    s.advance(0.5);
    t += 0.5;
    const Values events = s.take_events();
    for (const auto& [k, v] : events)
      if (k == "page" || k == "page_udp") pages.insert(std::get<std::string>(v));
    const auto names = standby_names(enc.encode(s.standby(), events, t));
    standby.insert(names.begin(), names.end());
    const auto parsed = pelion::parse_datagram(portrait_form(s.portrait()));
    ASSERT_FALSE(parsed.error) << *parsed.error;
    for (const auto& [k, _] : parsed.batch) portrait.insert(k);
  }
  for (const auto& e : ostra::KEYMAP) EXPECT_TRUE(standby.count(e.field)) << e.key;
  for (const char* f : {"att_valid", "air_valid", "gpss", "messages", "backlight", "vspeeds", "vspeed_bugs", "page_udp"})
    EXPECT_TRUE(standby.count(f)) << f;
  EXPECT_EQ(pages, (std::set<std::string>{"PFD", "HSI"}));
  // A datagram cannot carry the flight plan; every other state key is sent.
  for (const auto& k : pelion::STATE_KEYS) {
    if (k.name == "fms_waypoints") continue;
    EXPECT_TRUE(portrait.count(std::string(k.name))) << k.name;
  }
}

TEST(Wire, PortraitValuesAreTypedAsSent) {
  for (auto& s : moments()) {
    SCOPED_TRACE(phase_name(s.phase()));
    const Values v = s.portrait();
    const std::string form = portrait_form(v);
    ASSERT_LE(form.size(), pelion::MAX_DATAGRAM);
    const auto parsed = pelion::parse_datagram(form);
    ASSERT_FALSE(parsed.error) << *parsed.error;
    ASSERT_EQ(parsed.batch.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const auto& [key, sent] = v[i];
      const pelion::StateValue& got = parsed.batch[i].second;
      ASSERT_EQ(parsed.batch[i].first, key);
      if (pelion::is_int_field(key)) {
        ASSERT_TRUE(std::holds_alternative<long long>(got)) << key;
        EXPECT_EQ(std::get<long long>(got), std::get<int>(sent)) << key;
      } else if (const auto* t = std::get_if<std::string>(&sent); t && !std::isdigit((*t)[0])) {
        EXPECT_EQ(got, pelion::StateValue(*t)) << key;
      } else {
        // Flags and frequencies alike arrive as real numbers, as the display reads them.
        ASSERT_TRUE(std::holds_alternative<double>(got)) << key;
      }
    }
  }
}

TEST(Wire, WholeNumberKeysNeverCarryAPoint) {
  // A real that lands in a whole-number key is rounded, or the display would keep text.
  const std::string form = portrait_form({{"menu_state", 1.0}, {"map_range_index", 2.6}, {"alt", 1500.0}});
  EXPECT_EQ(form, "menu_state=1|map_range_index=3|alt=1500");
}

TEST(Wire, NumbersInShortestPlainForm) {
  const std::pair<double, const char*> cases[] = {
      {3000.0, "3000"}, {118.5, "118.5"}, {-0.25, "-0.25"}, {-0.0000001, "0"}, {53.358812, "53.358812"}, {1e7, "10000000"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(format_number(x), want) << x;
}

}  // namespace
}  // namespace simbridge
