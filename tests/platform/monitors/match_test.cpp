// Finding the panel among fake monitor lists: every identification form and fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/monitors/match.hpp"

namespace {

using plat::MonitorRecord;

MonitorRecord mon(std::string adapter, std::string hw_id, std::string instance, std::string serial, int w, int h,
                  std::string description = "Generic PnP Monitor") {
  MonitorRecord m;
  m.adapter = std::move(adapter);
  m.hw_id = hw_id;
  m.instance = std::move(instance);
  m.serial = std::move(serial);
  m.device_id = hw_id.empty() ? "" : "MONITOR\\" + hw_id + "\\{4d36e96e-e325-11ce-bfc1-08002be10318}\\0001";
  m.device_string = std::move(description);
  m.w = w;
  m.h = h;
  return m;
}

// A desktop monitor and two identical panels of different sizes, so the size rule is
// told apart from a text match.
const std::vector<MonitorRecord> DESK = {
    mon("\\\\.\\DISPLAY1", "DEL2009", "5&1a&0&UID1", "CX2TG8A50E6B", 1920, 1080, "Dell E2219HN"),
    mon("\\\\.\\DISPLAY2", "OSY0001", "5&2b&0&UID2", "", 800, 600),
    mon("\\\\.\\DISPLAY3", "OSY0001", "5&3c&0&UID3", "PNL-0042", 480, 320),
};

// Each form with the rule that chose the monitor: only a real match counts as matched,
// so the start-up message can say when the size rule stood in.
TEST(MatchMonitor, IdentificationFormsAndTheRuleThatChose) {
  using R = plat::MatchRule;
  // As X11 reports the desk monitor: no description, the make and model from the EDID.
  std::vector<MonitorRecord> desk = DESK;
  desk[0].device_string.clear();
  desk[0].make = "Dell";
  desk[0].model = "E2219HN";
  struct Case {
    const char* id;
    const char* adapter;
    R rule;
  } cases[] = {
      {"OSY0001", "\\\\.\\DISPLAY2", R::Text},          // first of two identical panels
      {"osy0001#2", "\\\\.\\DISPLAY3", R::Text},        // the second of them
      {"OSY0001# +2 ", "\\\\.\\DISPLAY3", R::Text},     // sign and blanks around the count
      {"OSY0001#0", "\\\\.\\DISPLAY2", R::Text},        // counts below 1 become 1
      {"OSY0001#-4", "\\\\.\\DISPLAY2", R::Text},
      {"OSY0001#3", "\\\\.\\DISPLAY3", R::Text},        // no third match: the third of the list is one
      {"OSY0001#99999999999999999999", "\\\\.\\DISPLAY3", R::Size},
      {"OSY0001#x", "\\\\.\\DISPLAY3", R::Size},        // "osy0001#x" is text and matches nothing
      {"pnl-0042", "\\\\.\\DISPLAY3", R::Text},         // serial
      {"Generic PnP", "\\\\.\\DISPLAY2", R::Text},      // description
      {"{4d36e96e", "\\\\.\\DISPLAY1", R::Text},        // device ID
      {"5&3C&0&UID3#7", "\\\\.\\DISPLAY3", R::Text},    // an equal instance wins whatever the count
      {"uid", "\\\\.\\DISPLAY1", R::Text},              // part of an instance is only text
      {"dell", "\\\\.\\DISPLAY1", R::Text},             // the make, as the listing prints it
      {"Dell E2219HN", "\\\\.\\DISPLAY1", R::Text},     // make and model as one
      {"CX2TG8A50E6B", "\\\\.\\DISPLAY1", R::Text},     // the listing's hint
      {"#3", "\\\\.\\DISPLAY3", R::Place},              // the listing's number alone
      {" #2", "\\\\.\\DISPLAY2", R::Place},
      {"#4", "\\\\.\\DISPLAY3", R::Size},               // no fourth
      {"PNL-0042#3", "\\\\.\\DISPLAY3", R::Text},       // a serial and the listing's number
      {"CX2TG8A50E6B#3", "\\\\.\\DISPLAY3", R::Size},   // number 3 is another monitor
      {"adapter:\\\\.\\display2", "\\\\.\\DISPLAY2", R::Adapter},
      {"ADAPTER:  \\\\.\\DISPLAY1 ", "\\\\.\\DISPLAY1", R::Adapter},
      {"adapter:\\\\.\\DISPLAY9", "\\\\.\\DISPLAY3", R::Size},   // no such output
      {"mistyped", "\\\\.\\DISPLAY3", R::Size},
      {"NOPE", "\\\\.\\DISPLAY3", R::Size},
      {"", "\\\\.\\DISPLAY3", R::Size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto m = plat::find_monitor(desk, c.id, 480, 320);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->monitor.adapter, c.adapter);
    EXPECT_EQ(m->rule, c.rule);
  }
}

TEST(MatchMonitor, FallsBackToTheDisplayListThenNothing) {
  // The small panel was unplugged: nothing by text, nothing by size among the records.
  const std::vector<MonitorRecord> unplugged(DESK.begin(), DESK.begin() + 2);
  int asked = 0;
  auto displays = [&] {
    ++asked;
    return std::vector<MonitorRecord>{mon("HDMI-A-1", "", "", "", 1920, 1080), mon("DP-2", "", "", "", 480, 320)};
  };
  const auto m = plat::find_monitor(unplugged, "5&3c&0&UID3", 480, 320, displays);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->monitor.adapter, "DP-2");
  EXPECT_EQ(m->rule, plat::MatchRule::DisplaySize);
  EXPECT_EQ(asked, 1);

  EXPECT_FALSE(plat::match_monitor(unplugged, "5&3c&0&UID3", 480, 320, [] { return std::vector<MonitorRecord>{}; }));
  EXPECT_FALSE(plat::match_monitor({}, "OSY0001", 480, 320));
  // The display list is not asked when a record already matched.
  asked = 0;
  EXPECT_TRUE(plat::match_monitor(unplugged, "OSY0001", 480, 320, displays));
  EXPECT_EQ(asked, 0);
}

TEST(MatchMonitor, StoredIdentificationFindsTheSameMonitorAgain) {
  MonitorRecord bare = mon("\\\\.\\DISPLAY4", "", "", "", 640, 480, "");
  const std::vector<MonitorRecord> all = {DESK[0], DESK[1], DESK[2], bare};
  const std::string expected[] = {"CX2TG8A50E6B", "5&2b&0&UID2", "PNL-0042", "ADAPTER:\\\\.\\DISPLAY4"};
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string id = plat::monitor_identification(all[i]);
    EXPECT_EQ(id, expected[i]);
    const auto again = plat::match_monitor(all, id, 1, 1);
    ASSERT_TRUE(again.has_value()) << id;
    EXPECT_EQ(again->adapter, all[i].adapter);
  }
  MonitorRecord named = bare;
  named.edid_name = "PANEL";
  named.hw_id = "OSY0001";
  EXPECT_EQ(plat::monitor_identification(named), "PANEL");
  named.edid_name.clear();
  EXPECT_EQ(plat::monitor_identification(named), "OSY0001");
}

}  // namespace
