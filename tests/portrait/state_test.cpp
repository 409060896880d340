// The state table, the typing rule and the listener, driven by datagrams.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <string>
#include <cmath>
#include <thread>

#include "platform/console.hpp"
#include "platform/udp.hpp"
#include "portrait/link/listener.hpp"
#include "portrait/model/state.hpp"

using namespace pelion;

namespace {

StateValue Int(long long v) { return StateValue(std::in_place_type<long long>, v); }
StateValue Real(double v) { return StateValue(std::in_place_type<double>, v); }
StateValue Text(const char* v) { return StateValue(std::in_place_type<std::string>, v); }

State apply(std::string_view datagram) {
  StateStore store;
  auto d = parse_datagram(datagram);
  EXPECT_FALSE(d.error) << *d.error;
  store.set_state(d.batch);
  return store.get_state();
}

}  // namespace

TEST(StateTable, KeysDefaultsAndOrder) {
  ASSERT_EQ(STATE_KEYS.size(), 62u);
  EXPECT_EQ(STATE_KEYS.front().name, "power_mode");
  EXPECT_EQ(STATE_KEYS.back().name, "menu_selected");
  for (auto k : INT_FIELDS) EXPECT_TRUE(key_index(k)) << k;
  const State s;
  EXPECT_EQ(s.value("alt"), Real(9800.0));
  EXPECT_EQ(s.value("baro_hpa"), Int(1013));
  EXPECT_EQ(s.value("use_inhg"), StateValue(true));
  EXPECT_EQ(s.value("LeftNavTEXT"), Text("112.80"));
  EXPECT_TRUE(std::holds_alternative<Route>(s.value("fms_waypoints")));
  EXPECT_FALSE(key_index("Alt"));   // keys are case-sensitive
}

struct DatagramCase {
  std::string datagram;
  const char* key;
  StateValue expected;
};

TEST(StateTable, TypingRuleOverDatagrams) {
  const DatagramCase cases[] = {
      {"alt=9800|current_ias=118.5|LeftKnobMode=1|vor_name=EGCN", "alt", Real(9800)},
      {"alt=9800|current_ias=118.5|LeftKnobMode=1|vor_name=EGCN", "current_ias", Real(118.5)},
      {"alt=9800|current_ias=118.5|LeftKnobMode=1|vor_name=EGCN", "LeftKnobMode", Int(1)},
      {"alt=9800|current_ias=118.5|LeftKnobMode=1|vor_name=EGCN", "vor_name", Text("EGCN")},
      {"menu_state=1.0", "menu_state", Text("1.0")},            // integer keys take no point
      {"menu_state=1e2", "menu_state", Text("1e2")},
      {"power_mode=+1", "power_mode", Int(1)},
      {"alt= 10000 ", "alt", Real(10000)},
      {"LeftKnobMode= 1", "LeftKnobMode", Int(1)},
      {" LeftKnobMode =2", "LeftKnobMode", Int(2)},              // key stripped too
      {"LeftNavTEXT=112.80", "LeftNavTEXT", Real(112.8)},        // text keys read as reals
      {"vor_name=", "vor_name", Text("")},
      {"alt=1=2", "alt", Text("1=2")},
      {"alt=  nan ", "alt", Text("nan")},                        // only decimal forms are numbers
      {"alt=inf", "alt", Text("inf")},
      {"alt=1e999", "alt", Text("1e999")},
      // Out of range is refused however written; too small reads as zero.
      {"alt=1" + std::string(400, '0'), "alt", Text(("1" + std::string(400, '0')).c_str())},
      {"alt=1" + std::string(320, '0') + "e-5", "alt", Text(("1" + std::string(320, '0') + "e-5").c_str())},
      {"alt=0." + std::string(400, '0') + "1e800", "alt", Text(("0." + std::string(400, '0') + "1e800").c_str())},
      {"alt=-1e99999999999999999999", "alt", Text("-1e99999999999999999999")},
      {"alt=1" + std::string(300, '0'), "alt", Real(1e300)},
      {"alt=1" + std::string(320, '0') + "e-25", "alt", Real(1e295)},
      {"alt=0." + std::string(400, '0') + "1", "alt", Real(0)},
      {"alt=1e-99999999999999999999", "alt", Real(0)},
      {"alt=-1e-400", "alt", Real(-0.0)},
      {"alt=-.5e1", "alt", Real(-5.0)},
      {"alt=100|alt=200", "alt", Real(200)},
      {"minimums=1.5e3", "minimums", Real(1500)},                // integer default, real key
      {"to_from_state=99999999999999999999", "to_from_state", Text("99999999999999999999")},
      {"||alt=5|junk|", "alt", Real(5)},
      {"fms_waypoints=3", "fms_waypoints", Real(3)},
  };
  for (const auto& c : cases) EXPECT_EQ(apply(c.datagram).value(c.key), c.expected) << c.datagram;
}

TEST(StateTable, UnknownKeysAndBarePiecesChangeNothing) {
  StateStore store;
  const State before = store.get_state();
  auto d = parse_datagram("nosuchkey=5|ALT=3|justtext");
  EXPECT_FALSE(d.error);
  store.set_state(d.batch);
  EXPECT_EQ(store.get_state().values(), before.values());
}

// Many distinct keys (a full datagram of unknown ones) with repeats of a few: each key
// keeps its first position and takes its last value.
TEST(StateTable, ManyKeysMergeInFirstSeenOrder) {
  std::string datagram = "alt=1|";
  for (int i = 0; datagram.size() < 4000; ++i) datagram += "k" + std::to_string(i) + "=" + std::to_string(i) + "|";
  datagram += "k7=x|alt=2";
  const auto d = parse_datagram(datagram);
  ASSERT_FALSE(d.error);
  ASSERT_GT(d.batch.size(), 400u);
  EXPECT_EQ(d.batch[0], (std::pair<std::string, StateValue>("alt", Real(2))));
  EXPECT_EQ(d.batch[8], (std::pair<std::string, StateValue>("k7", Text("x"))));
  EXPECT_EQ(d.batch.back().first, "k" + std::to_string(d.batch.size() - 2));
}

TEST(StateTable, BadDatagramsAreRefusedWhole) {
  EXPECT_TRUE(parse_datagram("alt=5|vor_name=\xff\xfe").error);
  EXPECT_TRUE(parse_datagram("vor_name=\xc0\xaf").error);         // overlong form
  EXPECT_TRUE(parse_datagram("vor_name=\xed\xa0\x80").error);     // surrogate
  EXPECT_TRUE(parse_datagram(std::string(4097, 'a')).error);
  EXPECT_FALSE(parse_datagram("vor_name=\xc3\xa9").error);        // é
  EXPECT_FALSE(parse_datagram(std::string(4096, 'a')).error);
}

TEST(StateTable, NumberTextForm) {
  const std::pair<double, const char*> cases[] = {
      {112.8, "112.8"}, {113.0, "113.0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {1e16, "1e+16"},
      {1234567890123456.0, "1234567890123456.0"}, {0.0001, "0.0001"}, {1e-5, "1e-05"},
      {100000.0, "100000.0"}, {1.0 / 3, "0.3333333333333333"}};
  for (auto [v, t] : cases) EXPECT_EQ(number_text(v), t) << v;
  EXPECT_EQ(apply("LeftNavTEXT=112.80").text("LeftNavTEXT"), "112.8");
  EXPECT_EQ(apply("LeftNavTEXT=113").text("LeftNavTEXT"), "113.0");
  EXPECT_EQ(State().text("hotkey_index"), "2");
}

TEST(StateTable, ReadersNeverFailOnWrongKinds) {
  State s = apply("alt=high|MINS_enabled=on|pitch_cmd=|power_mode=0.0|vor_name=7|fms_waypoints=x");
  EXPECT_EQ(s.num("alt"), 9800.0);          // text in a numeric key reads as the default
  EXPECT_EQ(s.whole("pitch_cmd"), 0);
  EXPECT_TRUE(s.flag("MINS_enabled"));      // non-empty text is a set flag
  EXPECT_FALSE(s.flag("pitch_cmd"));        // empty text is clear
  EXPECT_TRUE(s.flag("power_mode"));        // the text "0.0" is not zero
  EXPECT_EQ(s.num("power_mode"), 0.0);      // ... while as a number it is the default
  EXPECT_EQ(s.text("vor_name"), "7.0");
  EXPECT_TRUE(s.route("fms_waypoints").empty());
  s.value("roll") = Real(std::nan(""));
  EXPECT_EQ(s.num("roll"), 0.0);
  s.value("alt") = Real(1e300);
  EXPECT_EQ(s.whole("alt"), 1000000000);
  EXPECT_EQ(s.num("use_inhg"), 1.0);
}

TEST(StateTable, SnapshotNeverHoldsHalfABatch) {
  StateStore store;
  store.set_state({{"alt", Real(-1)}, {"pitch", Real(-1)}, {"roll", Real(-1)}});
  std::atomic<bool> done{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; !done; ++i) {
        const double v = w * 1000000 + i;
        store.set_state({{"alt", Real(v)}, {"pitch", Real(v)}, {"roll", Real(v)}});
      }
    });
  }
  for (int i = 0; i < 20000; ++i) {
    const State s = store.get_state();
    ASSERT_EQ(s.num("alt"), s.num("pitch"));
    ASSERT_EQ(s.num("alt"), s.num("roll"));
  }
  done = true;
  for (auto& t : writers) t.join();
}

TEST(Listener, AppliesDatagramsAndSkipsBadOnes) {
  StateStore store;
  Listener listener(0, store);
  ASSERT_TRUE(listener.start());
  plat::UdpSocket tx;
  plat::console_flush();   // the start's own lines (the receive queue) come before
  testing::internal::CaptureStdout();
  ASSERT_TRUE(tx.send_to("127.0.0.1", listener.port(), "vor_name=\xff|alt=1"));
  ASSERT_TRUE(tx.send_to("127.0.0.1", listener.port(), "alt=1234|LeftKnobMode=1"));
  State s;
  for (int i = 0; i < 200 && s.num("alt") != 1234; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    s = store.get_state();
  }
  listener.stop();
  plat::console_flush();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(s.num("alt"), 1234);
  EXPECT_EQ(s.value("LeftKnobMode"), Int(1));
  EXPECT_EQ(s.value("vor_name"), Text("BHX"));
  EXPECT_EQ(out.rfind("[UDP] Error: ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}
