// How monitors are named to the pilot and the bridge: label, report line, console table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/monitors/match.hpp"
#include "standby/monitors/monitor_text.hpp"

namespace ostra {
namespace {

// A value in the quotes this system's shells take: single on POSIX, double on Windows
// (where cmd.exe and PowerShell both keep & and # inside them).
#ifdef _WIN32
constexpr bool WINDOWS = true;
std::string q(const std::string& s) { return "\"" + s + "\""; }
#else
constexpr bool WINDOWS = false;
std::string q(const std::string& s) { return "'" + s + "'"; }
#endif

MonitorRecord geometry(int x, int y, int w, int h) {
  MonitorRecord m;
  m.x = x;
  m.y = y;
  m.w = w;
  m.h = h;
  return m;
}

TEST(MonitorLabel, NameRules) {
  struct Case {
    const char *make, *model, *edid_name, *hw_id, *adapter;
    int width;
    const char* label;
  } cases[] = {
      {"Sharp", "SHARP HDMI", "", "", "", 22, "Sharp HDMI 1280x720"},   // make not repeated
      {"OSY", "0001", "", "", "", 22, "OSY 0001 1280x720"},
      {"Dell", "", "", "DEL2009", "", 22, "Dell 1280x720"},
      {"", "", "PANEL 5", "OSY0001", "", 22, "PANEL 5 1280x720"},
      {"", "", "", "OSY0001", "\\\\.\\DISPLAY2", 22, "OSY0001 1280x720"},
      {"", "", "", "", "\\\\.\\DISPLAY2", 22, "DISPLAY2 1280x720"},
      {"", "", "", "", "HDMI-1", 22, "HDMI-1 1280x720"},
      {"Samsung", "SyncMaster Wide Extra Long", "", "", "", 22, "Samsung SyncMaster Wid 1280x720"},
      {"Samsung", "S24", "", "", "", 5, "Samsu 1280x720"},
  };
  for (const auto& c : cases) {
    MonitorRecord m = geometry(0, 0, 1280, 720);
    m.make = c.make;
    m.model = c.model;
    m.edid_name = c.edid_name;
    m.hw_id = c.hw_id;
    m.adapter = c.adapter;
    EXPECT_EQ(monitor_label(m, c.width), c.label);
  }
}

TEST(MonitorReport, FieldsDashesAndUnsafeText) {
  MonitorRecord m = geometry(-480, 200, 480, 320);
  m.make = "OSY";
  m.model = "0001";
  m.hw_id = "OSY0001";
  m.serial = "PNL-0042";
  m.edid_name = "OSTRA PANEL";
  m.instance = "5&3c&0&UID3";
  m.adapter = "\\\\.\\DISPLAY3";
  EXPECT_EQ(monitor_report(m),
            "MONITOR=OSY 0001 480x320;MAKE=OSY;MODEL=0001;HWID=OSY0001;SERIAL=PNL-0042;EDID=OSTRA PANEL;"
            "INSTANCE=5&3c&0&UID3;ADAPTER=\\\\.\\DISPLAY3;X=-480;Y=200;W=480;H=320");

  MonitorRecord bare = geometry(0, 0, 1024, 768);
  bare.adapter = "screen";
  EXPECT_EQ(monitor_report(bare),
            "MONITOR=screen 1024x768;MAKE=-;MODEL=-;HWID=;SERIAL=-;EDID=-;INSTANCE=-;ADAPTER=screen;X=0;Y=0;W=1024;H=768");

  // A name holding the separators would add fields the bridge never sent for.
  bare.edid_name = "A;X=9\nB";
  EXPECT_NE(monitor_report(bare).find(";EDID=A_X_9_B;"), std::string::npos);
}

TEST(MonitorTable, LinesAsPrinted) {
  EXPECT_EQ(monitor_table({}), std::vector<std::string>{std::string("[Ostra] ") + NO_MONITORS_TEXT});

  MonitorRecord panel = geometry(1920, 0, 480, 320);
  panel.adapter = "\\\\.\\DISPLAY2";
  panel.make = "OSY";
  panel.model = "0001";
  panel.hw_id = "OSY0001";
  panel.instance = "5&2b&0&UID2";
  MonitorRecord desk = geometry(0, 0, 1920, 1080);
  desk.adapter = "\\\\.\\DISPLAY1";
  desk.make = "Samsung";
  desk.model = "SyncMaster Wide Extra Long";
  desk.hw_id = "SAM0A1B2C3";
  desk.serial = "H4ZR123456789012";
  const std::vector<std::string> want = {
      "ADAPTER        MAKE / MODEL           HW ID      SERIAL         GEOMETRY",
      "\\\\.\\DISPLAY2   OSY 0001               OSY0001    -              480x320 @ 1920,0",
      "               instance: 5&2b&0&UID2",
      "               --monitor " + q("5&2b&0&UID2") + "   (or --monitor " + q("#1") + ", its place in this list)",
      "\\\\.\\DISPLAY1   Samsung SyncMaster Wid SAM0A1B2C3 H4ZR1234567890 1920x1080 @ 0,0",
      "               --monitor H4ZR123456789012   (or --monitor " + q("#2") + ", its place in this list)",
  };
  EXPECT_EQ(monitor_table({panel, desk}), want);

  // Twin panels without serial or instance: the second is told apart by its count, and
  // every hint, pasted back, finds the monitor it was printed for.
  MonitorRecord twin = panel, bare = geometry(0, 0, 640, 480);
  panel.instance.clear();
  twin.instance.clear();
  twin.adapter = "\\\\.\\DISPLAY3";
  bare.adapter = "\\\\.\\DISPLAY4";
  const std::vector<MonitorRecord> set = {panel, desk, twin, bare};
  const auto lines = monitor_table(set);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "               --monitor " + (WINDOWS ? q("OSY0001#2") : "OSY0001#2") +
                          "   (or --monitor " + q("#3") + ", its place in this list)"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "               --monitor " + q("#4")), lines.end());
  size_t at = 0;
  for (const auto& line : lines) {
    const auto hint = line.find("--monitor ");
    if (hint == std::string::npos) continue;
    for (auto pos = hint; pos != std::string::npos; pos = line.find("--monitor ", pos + 1)) {
      std::string text = line.substr(pos + 10);
      const char quote = text[0] == '\'' || text[0] == '"' ? text[0] : ' ';
      text = text.substr(0, quote != ' ' ? text.find(quote, 1) + 1 : text.find(' '));
      if (quote != ' ') text = text.substr(1, text.size() - 2);
      const auto got = plat::find_monitor(set, text, 480, 320);
      ASSERT_TRUE(got) << text;
      EXPECT_TRUE(plat::matched(got->rule)) << text;
      EXPECT_EQ(got->monitor.adapter, set[at].adapter) << text;
    }
    ++at;
  }
  EXPECT_EQ(at, set.size());
}

}  // namespace
}  // namespace ostra
