#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/console.hpp"
#include "platform/paths.hpp"
#include "platform/settings_file.hpp"
#include "standby/layout/layout.hpp"
#include "support/model_fixture.hpp"
#include "support/console_capture.hpp"

namespace ostra {
namespace {

using testing::ModelTest;
using testing::Sent;

Value obj(std::initializer_list<std::pair<const char*, Value>> members) {
  Value v = Value::object();
  for (const auto& [k, x] : members) v[k] = x;
  return v;
}

// Only flight data ends the waiting screen: names of no field, nulls, or settings alone
// would show a level attitude and zeros as if a bridge had sent them.
TEST_F(ModelTest, FirstFlightDataConnectsAndReportsThePage) {
  const Value quiet[] = {Value::object(), obj({{"no_such_field", 1}}), obj({{"ias", nullptr}, {"alt", nullptr}}),
                         obj({{"page", "PFD"}, {"backlight", 50}, {"power", true}, {"baro_units", "HPA"}}),
                         obj({{"connected", true}})};
  for (const Value& v : quiet) {
    m().update(0.033, v);
    EXPECT_FALSE(m().connected) << v.dump();
  }
  EXPECT_TRUE(sent_.empty());
  m().update(0.033, obj({{"no_such_field", 1}, {"hdg", 90}}));
  EXPECT_TRUE(m().connected);
  EXPECT_EQ(sent_, (Sent{{"MODE", "PFD"}}));
  sent_.clear();
  m().update(0.033, obj({{"page", "HSI"}}));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(ModelTest, AnUnusableValueIsFlightDataToo) {
  m().update(0.033, obj({{"ias", "fast"}}));
  EXPECT_TRUE(m().connected);
  EXPECT_TRUE(m().invalid("ias"));
}

// A number field that receives NaN, an infinity, text or a list is marked invalid until a
// usable value arrives; blanks change nothing; other fields of the update still apply.
TEST_F(ModelTest, UnusableNumbersMarkTheirFieldInvalid) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* field;
    Value value;
    bool invalid_after;
  };
  const Case cases[] = {
      {"ias", std::nan(""), true},   {"ias", 95, false},         {"ias", "fast", true},
      {"ias", "-", true},            {"ias", " None ", true},    {"ias", 96.5, false},
      {"ias", Value::array(), true}, {"ias", obj({}), true},     {"ias", true, false},
      {"sel_alt", inf, true},        {"sel_alt", 3000, false},   {"pitch", -inf, true},
      {"pitch", 2, false},           {"hdg", "nan", true},       {"gsi", "x", true},
  };
  for (const Case& c : cases) {
    m().update(0, obj({{c.field, c.value}, {"oat", 21}}));
    EXPECT_EQ(m().invalid(c.field), c.invalid_after) << c.field << " <- " << c.value.dump();
    EXPECT_EQ(m().oat, 21.0);
    m().oat = 0;
  }
  EXPECT_DOUBLE_EQ(m().ias, 1.0);      // true reads as 1; the unusable values left it alone
  EXPECT_EQ(m().sel_alt, 3000.0);
  EXPECT_TRUE(m().invalid("hdg"));
  EXPECT_FALSE(m().invalid("alt"));    // never touched

  m().update(0, obj({{"roll", std::nan("")}}));
  EXPECT_FALSE(m().attitude_ok());
  m().update(0, obj({{"roll", 5}}));
  EXPECT_TRUE(m().attitude_ok());
  m().update(0, obj({{"att_valid", false}}));
  EXPECT_FALSE(m().attitude_ok());
  m().update(0, obj({{"att_valid", true}, {"vsi", "x"}}));
  EXPECT_TRUE(m().attitude_ok());
  EXPECT_FALSE(m().air_ok("vsi"));
  EXPECT_TRUE(m().air_ok("alt"));
}

// Every number is held to its field's range before a filter sees it, and a filter that
// ever holds a value that is not finite starts afresh with the next valid sample.
TEST_F(ModelTest, FiltersRecoverFromHugeAndUnusableSamples) {
  const double dt = 1.0 / 30;
  m().update(dt, obj({{"ias", 1e308}, {"alt", 1e308}}));
  m().update(dt, obj({{"ias", -1e308}, {"alt", -1e308}}));
  EXPECT_EQ(m().ias, -2000.0);
  for (int i = 0; i < 20 * 30; ++i) m().update(dt, obj({{"ias", 100}, {"alt", 3000}}));
  EXPECT_NEAR(*m()._ias_smooth, 100, 1e-6);
  EXPECT_NEAR(m()._ias_trend, 0, 1e-3);
  EXPECT_NEAR(m()._alt_trend, 0, 1e-3);

  // A filter found holding something not finite (by any way in) restarts at once.
  m()._ias_smooth = std::nan("");
  m()._ias_trend = std::numeric_limits<double>::infinity();
  m()._alt_trend = std::nan("");
  m().update(dt, obj({{"ias", 110}, {"alt", 3100}}));
  EXPECT_EQ(*m()._ias_smooth, 110.0);
  EXPECT_EQ(m()._ias_trend, 0.0);
  EXPECT_EQ(m()._alt_trend, 0.0);

  // While the input is invalid the filter holds; the next valid sample restarts it, so
  // the gap does not read as a jump.
  for (int i = 0; i < 10; ++i) m().update(dt, obj({{"ias", "nan"}, {"alt", "nan"}}));
  EXPECT_EQ(*m()._ias_smooth, 110.0);
  m().update(dt, obj({{"ias", 60}, {"alt", 9000}}));
  EXPECT_EQ(*m()._ias_smooth, 60.0);
  EXPECT_EQ(m()._ias_trend, 0.0);
  EXPECT_EQ(m()._alt_trend, 0.0);
}

TEST_F(ModelTest, AfcsDemoEndsWithAnyAfcsKeyEvenNull) {
  m().update(0, obj({{"ias", 90}}));
  EXPECT_TRUE(m().afcs_demo);
  m().update(0, obj({{"nav_src", nullptr}}));
  EXPECT_FALSE(m().afcs_demo);
  EXPECT_EQ(m().nav_src, "GPS1");  // the null itself is skipped
}

TEST_F(ModelTest, PowerFlagsAndManualOff) {
  m().update(0, obj({{"power", false}}));
  EXPECT_FALSE(m().power_on);
  m().update(0, obj({{"power", true}}));
  EXPECT_TRUE(m().power_on);
  EXPECT_FALSE(m().booting);  // switching on by flag does not boot
  m().command("powerhold");
  EXPECT_FALSE(m().power_on);
  m().update(0, obj({{"power", true}}));
  EXPECT_TRUE(m().power);
  EXPECT_FALSE(m().power_on);
  m().command("  PowerButton ");
  EXPECT_TRUE(m().power_on);
}

TEST_F(ModelTest, PageInputs) {
  m().update(0, obj({{"page_udp", "pfd"}}));
  EXPECT_EQ(m().page, "PFD");
  m().update(0, obj({{"page", "hsi"}}));
  EXPECT_EQ(m().page, "hsi");  // stored as sent: not "HSI", so the PFD page draws
  m()._page_overridden = true;
  m().update(0, obj({{"page_udp", "hsi"}}));
  EXPECT_EQ(m().page, "hsi");
  m().update(0, obj({{"page", "HSI"}}));
  EXPECT_EQ(m().page, "HSI");
}

TEST_F(ModelTest, FiltersAndTrends) {
  m().update(0, obj({{"ias", 100}, {"alt", 1000}}));
  EXPECT_FALSE(m()._ias_smooth.has_value());  // untimed updates do not filter
  m().update(0.1, Value::object());
  EXPECT_DOUBLE_EQ(*m()._ias_smooth, 100);
  // Rates against the zero start: 1000 kt/s and 10000 ft/s, filtered by 0.2.
  EXPECT_DOUBLE_EQ(m()._ias_trend, 100.0 / 0.1 * 6 * 0.2);
  EXPECT_DOUBLE_EQ(m()._alt_trend, 1000.0 / 0.1 * 6 * 0.2);
  m().update(0.1, obj({{"ias", 110}}));
  EXPECT_DOUBLE_EQ(*m()._ias_smooth, 100 + 10 * 0.6);
  m().update(1.0, obj({{"ias", 120}}));
  EXPECT_DOUBLE_EQ(*m()._ias_smooth, 120);  // gain limited to 1
  EXPECT_DOUBLE_EQ(m()._ias_trend, 10 * 6.0);
  EXPECT_DOUBLE_EQ(m()._alt_trend, 0.0);
}

TEST_F(ModelTest, BootTimerWhenBootIsNotSkipped) {
  SKIP_BOOT = false;
  m().reboot();
  SKIP_BOOT = true;
  EXPECT_TRUE(m().booting);
  m().update(5.0);
  EXPECT_TRUE(m().booting);
  m().update(std::nan(""));   // not a time: would hold the boot for good
  m().update(-1.0);
  EXPECT_NEAR(m().boot_t, 5.0, 1e-9);
  m().update(3.4);
  EXPECT_TRUE(m().booting);
  m().update(0.1);
  EXPECT_FALSE(m().booting);
  EXPECT_NEAR(m().boot_t, 8.5, 1e-9);
}

// Values of the wrong kind reaching a field by name: converted where sensible, else ignored.
TEST_F(ModelTest, FieldValuesOfEveryKind) {
  struct Case {
    const char* field;
    Value value;
    bool taken;
  };
  const Case cases[] = {
      {"ias", 95, true},          {"ias", 95.5, true},      {"ias", "fast", false},
      {"ias", Value::array(), false},                        {"fd_on", 1, true},
      {"fd_on", "yes", false},    {"nav_src", 5, false},    {"nav_src", "VLOC1", true},
      {"backlight", 55.7, true},  {"backlight", "x", false}, {"sel_alt", 3000, true},
      {"vspeeds", "x", false},    {"messages", 7, false},   {"no_such", 1, false},
      {"pending_monitor", "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.value.dump());
    EXPECT_EQ(m().set_field(c.field, c.value), c.taken);
  }
  EXPECT_DOUBLE_EQ(m().ias, 95.5);
  EXPECT_TRUE(m().fd_on);
  EXPECT_EQ(m().nav_src, "VLOC1");
  EXPECT_EQ(m().backlight, 55);
  EXPECT_EQ(m().sel_alt, 3000.0);

  m().update(0, Value::parse(R"({"vspeeds": {"VNE": 160, "bad": "x"}, "messages": ["CHECK", 3, "GPS"],
                                "pending_monitor": {"hw_id": "OSY0001", "x": 1920, "w": 480, "h": 320}})"));
  EXPECT_EQ(m().vspeeds, (SpeedMap{{"VNE", 160}}));
  EXPECT_EQ(m().messages, (std::vector<std::string>{"CHECK", "GPS"}));
  ASSERT_TRUE(m().pending_monitor);
  EXPECT_EQ(m().pending_monitor->hw_id, "OSY0001");
  EXPECT_EQ(m().pending_monitor->x, 1920);
  EXPECT_EQ(m().pending_monitor->h, 320);
}

TEST_F(ModelTest, BaroDisplay) {
  auto in = m().baro_display();
  EXPECT_EQ(in.unit, "IN");
  EXPECT_EQ(in.decimals, 2);
  EXPECT_DOUBLE_EQ(in.value, 29.92);
  m().baro_units = "HPA";
  auto hpa = m().baro_display();
  EXPECT_EQ(hpa.unit, "HPA");
  EXPECT_EQ(hpa.decimals, 0);
  EXPECT_EQ(static_cast<int>(std::lround(hpa.value)), 1013);
}

// --- The unit configuration file ------------------------------------------------------------

void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ModelTest, ConfigRoundTripInFileOrder) {
  m().page = "PFD";
  m()._page_overridden = true;
  m().baro_units = "HPA";
  m().brg1 = "GPS1";
  m().brg2 = "VLOC2";
  m().monitor_pref = "Écran OSY0001";
  ASSERT_TRUE(m()._save_config());
  EXPECT_EQ(read_file(config_file()),
            "{\n  \"page\": \"PFD\",\n  \"page_overridden\": true,\n  \"baro_units\": \"HPA\",\n"
            "  \"brg1\": \"GPS1\",\n  \"brg2\": \"VLOC2\",\n  \"unit\": \"A\",\n"
            "  \"monitor\": \"\\u00c9cran OSY0001\"\n}");
  make_model();
  EXPECT_EQ(m().page, "PFD");
  EXPECT_TRUE(m()._page_overridden);
  EXPECT_EQ(m().baro_units, "HPA");
  EXPECT_EQ(m().brg1, "GPS1");
  EXPECT_EQ(m().brg2, "VLOC2");
  EXPECT_EQ(m().monitor_pref, "Écran OSY0001");
  // Only the target file is left: the temporary one was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(ModelTest, ConfigThatIsMissingCorruptOrNotAnObjectKeepsDefaults) {
  for (const char* text : {"", "{\"page\": \"PFD\"", "[\"PFD\"]", "42", "{\"page\": 7, \"brg1\": null}"}) {
    SCOPED_TRACE(text);
    write_file(config_file(), text);
    make_model();
    EXPECT_EQ(m().page, "HSI");
    EXPECT_EQ(m().brg1, "None");
  }
  std::filesystem::remove(config_file());
  make_model();
  EXPECT_EQ(m().page, "HSI");
}

// Files no unit ever writes: too deep, far too large, or no regular file at all (a FIFO
// would block the start for good). Each leaves the defaults and is named on the console.
TEST_F(ModelTest, ConfigThatIsHostileKeepsDefaultsWithoutBlocking) {
  const std::string deep = "{\"page\": \"PFD\", \"x\": " + std::string(10000, '[') + std::string(10000, ']') + "}";
  const std::string large = "{\"page\": \"PFD\", \"x\": \"" + std::string(plat::MAX_SETTINGS_BYTES, 'x') + "\"}";
  const std::pair<const std::string&, const char*> cases[] = {{deep, "nested deeper"}, {large, "larger than"}};
  for (const auto& [text, says] : cases) {
    write_file(config_file(), text);
    ::testing::internal::CaptureStdout();
    make_model();
    const std::string out = test_support::captured_console();
    EXPECT_EQ(m().page, "HSI");
    EXPECT_NE(out.find("[Ostra] config problem: " + plat::utf8(config_file()) + ": " + says), std::string::npos) << out;
  }
  std::filesystem::remove(config_file());
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(config_file().c_str(), 0600), 0);
  make_model();   // a blocking open would hang here
  EXPECT_EQ(m().page, "HSI");
  std::filesystem::remove(config_file());
#endif
  std::filesystem::create_directory(config_file());
  make_model();
  EXPECT_EQ(m().page, "HSI");
}

// A unit file with a typo is the only copy of the user's settings: it is named with its
// line (or key), shown on the messages page, read as far as it can be, and never saved
// over, whatever the pilot changes and whatever the bridge sends as messages.
TEST_F(ModelTest, AConfigWithATypoIsNamedShownAndNeverSavedOver) {
  struct Case {
    const char* text;
    const char* says;       // on the console after the file's name
    const char* page;       // what the model took from it
  };
  const Case cases[] = {
      {R"({"listen": "127.0.0.31", "allow": ["127.0.0.32"], "feedback_to": "127.0.0.32:54053", })",
       " line 1, column 86: syntax error", "HSI"},
      {"{\"page\": \"PFD\",\n \"smooth\": \"yes\"}", ": key \"smooth\" must be true or false, not a text", "PFD"},
      {R"({"page": "PFD", "monitor": 7})", ": key \"monitor\" must be a text in quotes, not a number", "PFD"},
      {R"({"page": "PFD", "allow": [1]})", ": key \"allow\" must be a text in quotes or a list of them", "PFD"},
      {"[1]", ": holds a list, not an object", "HSI"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    write_file(config_file(), c.text);
    ::testing::internal::CaptureStdout();
    make_model();
    m().update(0.033, obj({{"messages", Value::array({"FUEL LOW"})}}));
    m().brg1 = "GPS1";
    EXPECT_FALSE(m()._save_config());
    const std::string out = test_support::captured_console();
    EXPECT_NE(out.find("[Ostra] config problem: " + plat::utf8(config_file()) + c.says), std::string::npos) << out;
    EXPECT_NE(out.find("nothing is saved over it"), std::string::npos) << out;
    EXPECT_EQ(read_file(config_file()), c.text);
    EXPECT_EQ(m().page, c.page);
    EXPECT_FALSE(m().smooth);
    ASSERT_GE(m().messages.size(), 3u);
    EXPECT_EQ(m().messages.back(), "FUEL LOW");
    EXPECT_EQ(m().messages[0].find("VantrelOstra_A.json"), 0u) << m().messages[0];   // by its name on screen
    for (const auto& line : m().messages) EXPECT_LE(line.size(), MSG_NOTE_CHARS);
  }
}

// The save never writes through a link planted where a temporary might go, and leaves
// nothing beside the file.
TEST_F(ModelTest, SaveNeverWritesThroughAPlantedLink) {
  const auto victim = dir_ / "victim";
  write_file(victim, "untouched");
  for (const char* name : {"VantrelOstra_A.json.tmp", ".VantrelOstra_A.json.tmp"}) {
    std::error_code ec;
    std::filesystem::create_symlink(victim, dir_ / name, ec);
#ifdef _WIN32
    if (ec) GTEST_SKIP() << "no symbolic link can be made here (Windows asks for developer mode or administrator rights)";
#endif
    ASSERT_FALSE(ec) << ec.message();
  }
  m().brg1 = "GPS1";
  ASSERT_TRUE(m()._save_config());
  EXPECT_EQ(read_file(victim), "untouched");
  EXPECT_NE(read_file(config_file()).find("GPS1"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(config_file())));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 4);
}

TEST_F(ModelTest, FailedSaveSaysSoAndKeepsValues) {
  std::filesystem::remove_all(dir_);
  write_file(dir_, "a file where the folder should be");
  m().brg1 = "GPS1";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(m()._save_config());
  const std::string out = test_support::captured_console();
  EXPECT_EQ(out.rfind("[Ostra] config save failed: ", 0), 0u) << out;
  EXPECT_EQ(m().brg1, "GPS1");
  std::filesystem::remove(dir_);
}

TEST_F(ModelTest, UnitSelectsTheFile) {
  UNIT_ID = "B";
  EXPECT_EQ(m()._config_path().filename(), "VantrelOstra_B.json");
  UNIT_ID = "A";
  EXPECT_EQ(m()._config_path().filename(), "VantrelOstra_A.json");
}

}  // namespace
}  // namespace ostra
