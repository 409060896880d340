// The knob state machine driven through sequences of command words, timer ticks and
// model changes, each checked for the final state, model fields and feedback sent.
#include "standby/ui/ostra_ui.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "standby/link/feedback.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
void PrintTo(UIMode m, std::ostream* os) {
  static const char* names[] = {"PAGE", "MENU", "EDIT", "SETUP", "SETUP_EDIT", "LIGHT", "MSG"};
  *os << names[static_cast<int>(m)];
}
}  // namespace ostra

namespace {

using namespace ostra;
using ostra::testing::ModelTest;
using ostra::testing::Sent;
using Poke = std::function<void(Ostra&)>;

// A command word (or its short name below), a timer tick in seconds through the model's
// update, or a change of the model between words (as a datagram would make).
using Step = std::variant<std::string, double, Poke>;

std::string word_of(const std::string& s) {
  static const std::map<std::string, std::string> alias = {
      {"L", "encoderleft"}, {"R", "encoderright"}, {"P", "encoderpress"},
      {"H", "encoderhold"}, {"PB", "powerbutton"}, {"PH", "powerhold"}};
  auto it = alias.find(s);
  return it == alias.end() ? s : it->second;
}

std::vector<Step> times(int n, const std::string& w) { return std::vector<Step>(n, Step{w}); }

std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Default model: connected, HSI page, GPS1 source, no OBS: menu Back, Heading, Altitude,
// PFD, Setup. Before the steps the current mode has been reported and the log cleared,
// as on a running instrument.
struct Case {
  const char* name;
  Poke given;
  std::vector<Step> steps;
  UIMode mode;
  int cursor;
  int scroll;
  Sent sent;
  Poke then = nullptr;
};

// Steps into the setup page from the default five-item menu (Setup is item 4).
const std::vector<Step> TO_SETUP = {"P", "R", "R", "R", "R", "P"};

const Case CASES[] = {
    // --- Pages: the knob adjusts nothing ------------------------------------------------
    {"turn on HSI page sends nothing", nullptr, {"R", "L", "R"}, UIMode::PAGE, 0, 0, {}},
    {"turn on PFD page sends nothing", [](Ostra& m) { m.page = "PFD"; }, {"L", "R"},
     UIMode::PAGE, 0, 0, {}},
    {"unknown words are ignored", nullptr, {"bogus", "", "encoder"}, UIMode::PAGE, 0, 0, {}},

    // --- Menu cursor and scroll ---------------------------------------------------------
    {"press opens menu and reports once", nullptr, {"P", "R", "R"}, UIMode::MENU, 2, 0,
     {{"MODE", "MENU"}}},
    {"menu open resets a stale cursor",
     [](Ostra& m) { m.ui().cursor = 3; m.ui().scroll = 2; }, {"P"}, UIMode::MENU, 0, 0,
     {{"MODE", "MENU"}}},
    {"menu cursor stops at the first item", nullptr, {"P", "L", "L"}, UIMode::MENU, 0, 0,
     {{"MODE", "MENU"}}},
    {"menu cursor stops at the last item", nullptr, join({{"P"}, times(9, "R")}), UIMode::MENU,
     4, 1, {{"MODE", "MENU"}}},
    {"scroll follows the cursor back", nullptr, join({{"P"}, times(4, "R"), times(4, "L")}),
     UIMode::MENU, 0, 0, {{"MODE", "MENU"}}},
    {"seven items on HSI with VLOC and OBS; Setup scrolls to 4..7",
     [](Ostra& m) { m.nav_src = "VLOC1"; m.obs = 90.0; },
     join({{"P"}, times(6, "R")}), UIMode::MENU, 6, 3, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.ui().items()[6].id, "setup"); }},
    {"back item returns to the page", nullptr, {"P", "P"}, UIMode::PAGE, 0, 0,
     {{"MODE", "MENU"}, {"MODE", "HSI"}}},

    // --- Page choice --------------------------------------------------------------------
    {"PFD item switches page and overrides the bridge", nullptr, {"P", "R", "R", "R", "P"},
     UIMode::PAGE, 3, 0, {{"MODE", "MENU"}, {"MODE", "PFD"}},
     [](Ostra& m) {
       EXPECT_EQ(m.page, "PFD");
       EXPECT_TRUE(m._page_overridden);
     }},
    {"HSI item switches back from PFD", [](Ostra& m) { m.page = "PFD"; },
     {"P", "R", "R", "R", "P"}, UIMode::PAGE, 3, 0, {{"MODE", "MENU"}, {"MODE", "HSI"}},
     [](Ostra& m) { EXPECT_EQ(m.page, "HSI"); }},

    // --- Altitude edit ------------------------------------------------------------------
    {"altitude from absent at 2450 gives 2500", [](Ostra& m) { m.alt = 2450; },
     {"P", "R", "R", "P", "R"}, UIMode::EDIT, 2, 0, {{"MODE", "MENU"}, {"SELALT", "2500"}},
     [](Ostra& m) {
       EXPECT_EQ(m.ui().edit_id, "alt");
       EXPECT_EQ(m.sel_alt, 2500.0);
       EXPECT_EQ(m.ui().value_of({"alt", "Altitude", "edit"}), "2500'");
     }},
    {"altitude from absent at 2550 gives 2700", [](Ostra& m) { m.alt = 2550; },
     {"P", "R", "R", "P", "R"}, UIMode::EDIT, 2, 0, {{"MODE", "MENU"}, {"SELALT", "2700"}}},
    {"altitude at 30000 sends 30000 again", [](Ostra& m) { m.sel_alt = 30000; },
     {"P", "R", "R", "P", "R", "R"}, UIMode::EDIT, 2, 0,
     {{"MODE", "MENU"}, {"SELALT", "30000"}, {"SELALT", "30000"}}},
    {"altitude stops at -1000", [](Ostra& m) { m.sel_alt = -950; },
     {"P", "R", "R", "P", "L", "L"}, UIMode::EDIT, 2, 0,
     {{"MODE", "MENU"}, {"SELALT", "-1000"}, {"SELALT", "-1000"}}},
    {"two altitude steps from 5000", [](Ostra& m) { m.sel_alt = 5000; },
     {"P", "R", "R", "P", "R", "R"}, UIMode::EDIT, 2, 0,
     {{"MODE", "MENU"}, {"SELALT", "5100"}, {"SELALT", "5200"}}},

    // --- Heading, course and OBS edits --------------------------------------------------
    {"heading from absent at 123.4 gives 124.4", [](Ostra& m) { m.hdg = 123.4; },
     {"P", "R", "P", "R"}, UIMode::EDIT, 1, 0, {{"MODE", "MENU"}, {"SELHDG", "124.4"}},
     [](Ostra& m) { EXPECT_EQ(m.ui().value_of(m.ui().items()[1]), "124\u00B0"); }},
    {"heading 359 plus one wraps to 0.0", [](Ostra& m) { m.sel_hdg = 359; },
     {"P", "R", "P", "R"}, UIMode::EDIT, 1, 0, {{"MODE", "MENU"}, {"SELHDG", "0.0"}},
     [](Ostra& m) { EXPECT_EQ(m.sel_hdg, 0.0); }},
    {"heading below zero stays non-negative with its fraction",
     [](Ostra& m) { m.sel_hdg = 0.5; }, {"P", "R", "P", "L"}, UIMode::EDIT, 1, 0,
     {{"MODE", "MENU"}, {"SELHDG", "359.5"}}},
    {"heading that would round to 360.0 goes out as 0.0", [](Ostra& m) { m.sel_hdg = 358.96; },
     {"P", "R", "P", "R"}, UIMode::EDIT, 1, 0, {{"MODE", "MENU"}, {"SELHDG", "0.0"}}},
    {"heading stepping down to 359.96 goes out as 0.0", [](Ostra& m) { m.sel_hdg = 0.96; },
     {"P", "R", "P", "L"}, UIMode::EDIT, 1, 0, {{"MODE", "MENU"}, {"SELHDG", "0.0"}}},
    {"course that would round to 360.0 goes out as 0.0", [](Ostra& m) { m.nav_src = "VLOC1"; m.crs = 358.97; },
     join({{"P"}, times(4, "R"), {"P", "R"}}), UIMode::EDIT, 4, 1, {{"MODE", "MENU"}, {"CRS", "0.0"}}},
    {"track mode still starts from the heading",
     [](Ostra& m) { m.hdg_mode = "TRK"; m.hdg = 10; m.trk = 50; }, {"P", "R", "P", "R"},
     UIMode::EDIT, 1, 0, {{"MODE", "MENU"}, {"SELHDG", "11.0"}}},
    {"course wraps past 360", [](Ostra& m) { m.nav_src = "VLOC1"; m.crs = 359.5; },
     join({{"P"}, times(4, "R"), {"P", "R"}}), UIMode::EDIT, 4, 1,
     {{"MODE", "MENU"}, {"CRS", "0.5"}}},
    {"OBS wraps below 0", [](Ostra& m) { m.obs = 0.3; },
     join({{"P"}, times(4, "R"), {"P", "L"}}), UIMode::EDIT, 4, 1,
     {{"MODE", "MENU"}, {"OBS", "359.3"}}, [](Ostra& m) { EXPECT_NEAR(*m.obs, 359.3, 1e-9); }},
    {"press ends the edit on the same item", [](Ostra& m) { m.hdg = 90; },
     {"P", "R", "P", "R", "P", "R"}, UIMode::MENU, 2, 0,
     {{"MODE", "MENU"}, {"SELHDG", "91.0"}},
     [](Ostra& m) { EXPECT_FALSE(m.ui().edit_id.has_value()); }},

    // --- Holds --------------------------------------------------------------------------
    {"hold on HSI page syncs the bug, halves to even", [](Ostra& m) { m.hdg = 359.6; }, {"H"},
     UIMode::PAGE, 0, 0, {}, [](Ostra& m) { EXPECT_EQ(m.sel_hdg, 360.0); }},
    {"hold on HSI page in track mode uses the track",
     [](Ostra& m) { m.hdg_mode = "TRK"; m.hdg = 100; m.trk = 12.5; }, {"H"}, UIMode::PAGE, 0, 0,
     {}, [](Ostra& m) { EXPECT_EQ(m.sel_hdg, 12.0); }},
    {"hold on PFD page does nothing", [](Ostra& m) { m.page = "PFD"; m.hdg = 45; }, {"H"},
     UIMode::PAGE, 0, 0, {}, [](Ostra& m) { EXPECT_FALSE(m.sel_hdg.has_value()); }},
    {"hold on the altitude item", [](Ostra& m) { m.alt = 2450; m.sel_alt = 9000; },
     {"P", "R", "R", "H"}, UIMode::MENU, 2, 0, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.sel_alt, 2400.0); }},
    {"hold on the course item uses the heading",
     [](Ostra& m) { m.nav_src = "VLOC2"; m.hdg = 88.5; m.trk = 10; m.crs = 5; },
     join({{"P"}, times(4, "R"), {"H"}}), UIMode::MENU, 4, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.crs, 88.0); }},
    {"hold while editing the heading", [](Ostra& m) { m.hdg = 200.4; m.sel_hdg = 10; },
     {"P", "R", "P", "H"}, UIMode::EDIT, 1, 0, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.sel_hdg, 200.0); }},
    {"hold on the OBS item does nothing", [](Ostra& m) { m.obs = 33; m.hdg = 100; },
     join({{"P"}, times(4, "R"), {"H"}}), UIMode::MENU, 4, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.obs, 33.0); }},
    {"hold in setup does nothing", [](Ostra& m) { m.hdg = 77; }, join({TO_SETUP, {"H"}}),
     UIMode::SETUP, 0, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_FALSE(m.sel_hdg.has_value()); }},

    // --- Setup page ---------------------------------------------------------------------
    {"setup back returns to menu start", [](Ostra& m) { m.nav_src = "VLOC1"; m.obs = 1.0; },
     join({{"P"}, times(6, "R"), {"P"}, times(5, "R"), {"P"}}), UIMode::MENU, 0, 0,
     {{"MODE", "MENU"}}},
    {"setup cursor stays within six rows", nullptr, join({TO_SETUP, times(9, "R")}),
     UIMode::SETUP, 5, 1, {{"MODE", "MENU"}}},
    {"setup cursor stops at the first row", nullptr, join({TO_SETUP, {"L", "L"}}),
     UIMode::SETUP, 0, 1, {{"MODE", "MENU"}}},
    {"monitor select requests the picker and stays", nullptr,
     join({TO_SETUP, times(4, "R"), {"P"}}), UIMode::SETUP, 4, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_TRUE(m.mouse_select); }},
    {"option steps without wrapping, saved by the next frame", nullptr,
     join({TO_SETUP, {"P", "R", "R", "R", 0.0}}), UIMode::SETUP_EDIT, 0, 1, {{"MODE", "MENU"}},
     [](Ostra& m) {
       EXPECT_EQ(m.brg1, "VLOC1");
       std::ifstream in(m._config_path());
       ASSERT_TRUE(in.good());
       EXPECT_EQ(nlohmann::json::parse(in).value("brg1", ""), "VLOC1");
     }},
    {"unchanged option at its limit is saved again", nullptr,
     join({TO_SETUP, {"P", "L", 0.0, Poke([](Ostra& m) { std::filesystem::remove(m._config_path()); }),
                      "L"}}),
     UIMode::SETUP_EDIT, 0, 1, {{"MODE", "MENU"}},
     [](Ostra& m) {
       EXPECT_EQ(m.brg1, "None");
       EXPECT_TRUE(std::filesystem::exists(m._config_path()));
     }},
    {"a frame's steps write the file once, the later ones with the next frame", nullptr,
     join({TO_SETUP,
           {"P", 0.0, "R", Poke([](Ostra& m) { std::filesystem::remove(m._config_path()); }), "R", "R",
            Poke([](Ostra& m) { EXPECT_FALSE(std::filesystem::exists(m._config_path())); }), 0.0}}),
     UIMode::SETUP_EDIT, 0, 1, {{"MODE", "MENU"}},
     [](Ostra& m) {
       std::ifstream in(m._config_path());
       ASSERT_TRUE(in.good());
       EXPECT_EQ(nlohmann::json::parse(in).value("brg1", ""), m.brg1);
     }},
    {"press leaves the option edit", nullptr, join({TO_SETUP, {"R", "P", "R", "P"}}),
     UIMode::SETUP, 1, 1, {{"MODE", "MENU"}}, [](Ostra& m) { EXPECT_EQ(m.brg2, "GPS2"); }},
    {"unknown option counts as the first (right)", [](Ostra& m) { m.brg2 = ""; },
     join({TO_SETUP, {"R", "P", "R"}}), UIMode::SETUP_EDIT, 1, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.brg2, "GPS2"); }},
    {"unknown option counts as the first (left)", [](Ostra& m) { m.baro_units = "inHg"; },
     join({TO_SETUP, {"R", "R", "P", "L"}}), UIMode::SETUP_EDIT, 2, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_EQ(m.baro_units, "IN"); }},
    {"baro units step to MB", nullptr, join({TO_SETUP, {"R", "R", "P", "R", "R", "R", 0.0}}),
     UIMode::SETUP_EDIT, 2, 1, {{"MODE", "MENU"}},
     [](Ostra& m) {
       EXPECT_EQ(m.baro_units, "MB");
       std::ifstream in(m._config_path());
       EXPECT_EQ(nlohmann::json::parse(in).value("baro_units", ""), "MB");
     }},
    {"bug source to track renames the heading item", nullptr,
     join({TO_SETUP, {"R", "R", "R", "P", "R"}}), UIMode::SETUP_EDIT, 3, 1, {{"MODE", "MENU"}},
     [](Ostra& m) {
       EXPECT_EQ(m.hdg_mode, "TRK");
       EXPECT_EQ(m.ui().items()[1].label, "Track");
     }},

    // --- Backlight ----------------------------------------------------------------------
    {"menu, power button, press lands on the page", nullptr, {"P", "R", "PB", "P"},
     UIMode::PAGE, 1, 0, {{"MODE", "MENU"}, {"MODE", "LIGHT"}, {"MODE", "HSI"}}},
    {"power button toggles the overlay", nullptr, {"PB", "PB"}, UIMode::PAGE, 0, 0,
     {{"MODE", "LIGHT"}, {"MODE", "HSI"}}},
    {"backlight at 100 sends 100 again", nullptr, {"PB", "R"}, UIMode::LIGHT, 0, 0,
     {{"MODE", "LIGHT"}, {"BACKLIGHT", "100"}}},
    {"backlight at 10 sends 10 again", [](Ostra& m) { m.backlight = 10; }, {"PB", "L"},
     UIMode::LIGHT, 0, 0, {{"MODE", "LIGHT"}, {"BACKLIGHT", "10"}}},
    {"backlight steps by ten", [](Ostra& m) { m.backlight = 55; }, {"PB", "L", "L", "R"},
     UIMode::LIGHT, 0, 0,
     {{"MODE", "LIGHT"}, {"BACKLIGHT", "45"}, {"BACKLIGHT", "35"}, {"BACKLIGHT", "45"}},
     [](Ostra& m) { EXPECT_EQ(m.backlight, 45); }},
    {"overlay times out after more than five seconds", nullptr, {"PB", 5.01}, UIMode::PAGE, 0,
     0, {{"MODE", "LIGHT"}, {"MODE", "HSI"}}},
    {"overlay stays at five seconds", nullptr, {"PB", 2.5, 2.5}, UIMode::LIGHT, 0, 0,
     {{"MODE", "LIGHT"}}},
    {"a knob word restarts the timeout", nullptr, {"PB", 4.0, "R", 4.0}, UIMode::LIGHT, 0, 0,
     {{"MODE", "LIGHT"}, {"BACKLIGHT", "100"}}},
    {"an unknown word does not restart the timeout", nullptr, {"PB", 4.0, "bogus", 1.01},
     UIMode::PAGE, 0, 0, {{"MODE", "LIGHT"}, {"MODE", "HSI"}}},
    {"the menu never times out", nullptr, {"P", 600.0}, UIMode::MENU, 0, 0, {{"MODE", "MENU"}}},

    // --- Power --------------------------------------------------------------------------
    {"power hold reports off, power button the page", nullptr, {"PH", "PB"}, UIMode::PAGE, 0,
     0, {{"MODE", "OFF"}, {"MODE", "HSI"}},
     [](Ostra& m) {
       EXPECT_TRUE(m.power_on);
       EXPECT_FALSE(m._manual_off);
     }},
    {"power button reports waiting before the first data",
     [](Ostra& m) { m.connected = false; }, {"PH", "PB"}, UIMode::PAGE, 0, 0,
     {{"MODE", "OFF"}, {"MODE", "WAITING"}}},
    {"power hold from the menu leaves it off on the page", nullptr, {"P", "R", "PH"},
     UIMode::PAGE, 1, 0, {{"MODE", "MENU"}, {"MODE", "OFF"}},
     [](Ostra& m) {
       EXPECT_FALSE(m.power_on);
       EXPECT_TRUE(m._manual_off);
     }},
    {"knob words are ignored while off", [](Ostra& m) { m.alt = 2000; },
     {"PH", "P", "R", "H", "PB"}, UIMode::PAGE, 0, 0, {{"MODE", "OFF"}, {"MODE", "HSI"}}},
    {"idle is reset even by an ignored knob word",
     [](Ostra& m) { m.power_on = false; m.ui().idle = 4.0; }, {"R"}, UIMode::PAGE, 0, 0, {},
     [](Ostra& m) { EXPECT_EQ(m.ui().idle, 0.0); }},
    {"power button from off keeps the state and reboots",
     [](Ostra& m) {
       m.ui().mode = UIMode::MENU;
       m.power_on = false;
       m.boot_t = 3.0;
     },
     {"PB"}, UIMode::MENU, 0, 0, {{"MODE", "MENU"}},
     [](Ostra& m) {
       EXPECT_TRUE(m.power_on);
       EXPECT_EQ(m.boot_t, 0.0);
     }},

    // --- The item list changing under an open menu -------------------------------------
    {"shrunk list clamps the cursor on the next turn",
     [](Ostra& m) { m.nav_src = "VLOC1"; m.obs = 10.0; },
     join({{"P"}, times(6, "R"),
           {Poke([](Ostra& m) { m.nav_src = "GPS1"; m.obs.reset(); }), "R"}}),
     UIMode::MENU, 4, 1, {{"MODE", "MENU"}}},
    {"shrunk list: press acts on the clamped item",
     [](Ostra& m) { m.nav_src = "VLOC1"; m.obs = 10.0; },
     join({{"P"}, times(6, "R"), {Poke([](Ostra& m) { m.page = "PFD"; }), "P"}}),
     UIMode::SETUP, 0, 1, {{"MODE", "MENU"}}},
    {"shrunk list: hold acts on the clamped item",
     [](Ostra& m) { m.nav_src = "VLOC1"; m.obs = 10.0; m.alt = 3049; },
     join({{"P"}, times(5, "R"), {Poke([](Ostra& m) { m.nav_src = "GPS1"; m.obs.reset(); }), "H"}}),
     UIMode::MENU, 4, 1, {{"MODE", "MENU"}},
     [](Ostra& m) { EXPECT_FALSE(m.sel_alt.has_value()); }},

    // --- Messages state -----------------------------------------------------------------
    {"messages: their menu item opens the page at the first message",
     [](Ostra& m) { m.messages = {"A", "B"}; },
     join({{"P"}, times(4, "R"), {"P"}}), UIMode::MSG, 0, 1, {{"MODE", "MENU"}}},
    {"messages: the item leaves with the last message, Setup takes its place",
     [](Ostra& m) { m.messages = {"A"}; },
     join({{"P"}, times(4, "R"), {Poke([](Ostra& m) { m.messages.clear(); }), "P"}}), UIMode::SETUP, 0, 1,
     {{"MODE", "MENU"}}},
    {"messages: turns stay within the list",
     [](Ostra& m) { m.messages = {"A", "B", "C"}; m.ui().mode = UIMode::MSG; },
     {"R", "R", "R", "L"}, UIMode::MSG, 1, 0, {}},
    {"messages: press returns to the page",
     [](Ostra& m) { m.messages = {"A"}; m.ui().mode = UIMode::MSG; }, {"R", "P"}, UIMode::PAGE,
     0, 0, {{"MODE", "HSI"}}},
    {"messages: empty list keeps the cursor at 0", [](Ostra& m) { m.ui().mode = UIMode::MSG; },
     {"R", "L", "R"}, UIMode::MSG, 0, 0, {}},
    {"messages: a shrunk list clamps the cursor",
     [](Ostra& m) { m.messages = {"A", "B", "C"}; m.ui().mode = UIMode::MSG; m.ui().cursor = 2; },
     {Poke([](Ostra& m) { m.messages = {"A", "B"}; }), "R"}, UIMode::MSG, 1, 0, {}},
};

class KnobSequence : public ModelTest, public ::testing::WithParamInterface<Case> {};

TEST_P(KnobSequence, EndsInExpectedState) {
  const Case& c = GetParam();
  m().connected = true;
  if (c.given) c.given(m());
  m().ui()._report_mode();
  sent_.clear();

  for (const Step& s : c.steps) {
    if (auto* w = std::get_if<std::string>(&s)) m().ui().command(word_of(*w));
    else if (auto* dt = std::get_if<double>(&s)) m().update(*dt);
    else std::get<Poke>(s)(m());
  }

  EXPECT_EQ(m().ui().mode, c.mode);
  EXPECT_EQ(m().ui().cursor, c.cursor);
  EXPECT_EQ(m().ui().scroll, c.scroll);
  EXPECT_EQ(sent_, c.sent);
  if (c.then) c.then(m());
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (const char* p = info.param.name; *p; ++p) {
    out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return std::to_string(info.index) + "_" + out;
}

INSTANTIATE_TEST_SUITE_P(OstraUI, KnobSequence, ::testing::ValuesIn(CASES), case_name);

// --- Mode reports ------------------------------------------------------------------------

class OstraUIMode : public ModelTest {};

TEST_F(OstraUIMode, FirstReportAlwaysSendsThenOnlyChanges) {
  m().ui()._report_mode();
  m().ui()._report_mode();
  m().connected = true;
  m().ui()._report_mode();
  EXPECT_EQ(sent_, (Sent{{"MODE", "WAITING"}, {"MODE", "HSI"}}));
  EXPECT_EQ(m().ui()._last_mode_str, "HSI");
}

TEST_F(OstraUIMode, TextByState) {
  struct Row {
    UIMode mode;
    bool power_on, connected;
    const char* page;
    const char* text;
  };
  const Row rows[] = {
      {UIMode::PAGE, true, true, "HSI", "HSI"},     {UIMode::PAGE, true, true, "PFD", "PFD"},
      {UIMode::PAGE, true, true, "xyz", "xyz"},     {UIMode::MENU, true, true, "HSI", "MENU"},
      {UIMode::EDIT, true, true, "HSI", "MENU"},    {UIMode::SETUP, true, true, "HSI", "MENU"},
      {UIMode::SETUP_EDIT, true, true, "PFD", "MENU"}, {UIMode::MSG, true, true, "HSI", "MENU"},
      {UIMode::LIGHT, true, true, "HSI", "LIGHT"},  {UIMode::MENU, true, false, "HSI", "WAITING"},
      {UIMode::LIGHT, false, true, "HSI", "OFF"},   {UIMode::PAGE, false, false, "HSI", "OFF"},
  };
  for (const Row& r : rows) {
    m().ui().mode = r.mode;
    m().power_on = r.power_on;
    m().connected = r.connected;
    m().page = r.page;
    EXPECT_EQ(m().ui()._mode_str(), r.text) << "page " << r.page;
  }
}

TEST_F(OstraUIMode, FeedbackDefaultsToTheBridgeLink) {
  OstraUI fresh(m());  // the fixture's UI has its recorder, so look at a fresh one
  using Fn = void (*)(std::string_view, std::string_view);
  ASSERT_NE(fresh.feedback.target<Fn>(), nullptr);
  EXPECT_EQ(*fresh.feedback.target<Fn>(), &send_feedback);
}

}  // namespace
