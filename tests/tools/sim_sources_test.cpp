// The simulator sources: FlightGear's protocol lines and X-Plane's datagrams through their
// mapping tables into the instruments' units, and the pilot's changes on their way back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "tools/sim_bridge/flightgear.hpp"
#include "tools/sim_bridge/wire.hpp"
#include "tools/sim_bridge/xplane.hpp"

namespace simbridge {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const Field* find(const Values& v, const std::string& key) {
  for (const auto& [k, f] : v)
    if (k == key) return &f;
  return nullptr;
}

double number(const Values& v, const std::string& key) {
  const Field* f = find(v, key);
  if (!f) return NAN;
  if (const auto* d = std::get_if<double>(f)) return *d;
  if (const auto* i = std::get_if<int>(f)) return *i;
  return NAN;
}

// The protocol file FlightGear reads and the bridge's table must name the same
// properties in the same order, or every value after a difference lands in a wrong field.
TEST(FlightGearProtocol, FileAndTableAgree) {
  const std::string xml = read_file(std::string(TEST_SOURCE_DIR) + "/../tools/sim_bridge/flightgear/sim-bridge.xml");
  const auto section = [&](const std::string& name) {
    const auto a = xml.find("<" + name + ">"), b = xml.find("</" + name + ">");
    EXPECT_NE(a, std::string::npos) << name;
    std::vector<std::string> nodes;
    const std::string body = xml.substr(a, b - a);
    const std::regex node_re("<node>([^<]*)</node>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), node_re); it != std::sregex_iterator(); ++it) {
      nodes.push_back((*it)[1]);
    }
    return nodes;
  };
  std::vector<std::string> want;
  for (const auto& f : fg::output_fields()) want.emplace_back(f.node);
  want.emplace_back(fg::IDENT_NODE);
  EXPECT_EQ(section("output"), want);
  EXPECT_EQ(section("input"), std::vector<std::string>(fg::input_nodes().begin(), fg::input_nodes().end()));
}

// A recorded approach, as FlightGear writes it through the protocol file.
TEST(FlightGearProtocol, RecordedLinesReachBothInstrumentsInTheirUnits) {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/fixtures/flightgear_ils.lines");
  SimState s;
  std::string line, last;
  int lines = 0;
  while (std::getline(in, line)) {
    ASSERT_TRUE(fg::parse_line(line + "\n", s)) << line;
    last = line;
    ++lines;
  }
  ASSERT_EQ(lines, 5);
  // The last line: 2000 ft descending at 8.8 ft/s, established on the 018 localizer.
  const Values standby = standby_values(s);
  const std::pair<const char*, double> want_standby[] = {
      {"pitch", 1.85}, {"ias", 91.2},     {"tas", 94.5},  {"gs", 87.3},    {"alt", 2000},   {"vsi", -528},
      {"hdg", 18.2},   {"trk", 15},       {"slip", 0},    {"turn_rate", 0}, {"baro", 30.06}, {"sel_alt", 2000},
      {"sel_hdg", 20}, {"crs", 18},       {"cdi", 0.075}, {"gsi", -0.125},  {"dist", 6.8},   {"oat", 9.6},
  };
  for (const auto& [key, want] : want_standby) EXPECT_NEAR(number(standby, key), want, 0.006) << key;
  const Values portrait = portrait_values(s);
  const std::pair<const char*, double> want_portrait[] = {
      {"fpm_value", -528},   {"baro_hpa", 1018},     {"to_from_state", 1},  {"cdi_norm", 0.03},
      {"gs_norm", 0.05},     {"vor_distance", 6.8},  {"vor_bearing", 19.1}, {"wind_direction", 240},
      {"wind_spd", 15},      {"selected_ias", 90},   {"aircraft_lat", 53.4152}, {"aircraft_lon", -1.0224},
  };
  for (const auto& [key, want] : want_portrait) EXPECT_NEAR(number(portrait, key), want, 0.006) << key;
  EXPECT_EQ(std::get<std::string>(*find(portrait, "vor_name")), "IRHD");
  EXPECT_EQ(std::get<std::string>(*find(portrait, "LeftNavTEXT")), "110.90");

  // A standard-rate turn indicator reading is 3 degrees a second.
  std::string turning = last;
  turning.replace(turning.find(",0.000,30.060"), 13, ",1.000,30.060");
  ASSERT_TRUE(fg::parse_line(turning, s));
  EXPECT_DOUBLE_EQ(s.turn_rate_dps, 3.0);
}

TEST(FlightGearProtocol, BadLinesChangeNothingAndOddValuesAreHeld) {
  SimState s;
  const std::string good = "1,2,3,4,5,6,7,8,9,0,0,29.92,10,3000,100,90,0,0,0,1,0,1852,45,112.8,0,0,15,53,-1,GAM";
  ASSERT_TRUE(fg::parse_line(good, s));
  const SimState before = s;
  const std::string bad[] = {
      "",
      "1,2,3",                                             // too few values
      "x,2,3,4,5,6,7,8,9,0,0,29.92,10,3000,100,90,0,0,0,1,0,1852,45,112.8,0,0,15,53,-1,GAM",
      "nan,2,3,4,5,6,7,8,9,0,0,29.92,10,3000,100,90,0,0,0,1,0,1852,45,112.8,0,0,15,53,-1,GAM",
      "1e999,2,3,4,5,6,7,8,9,0,0,29.92,10,3000,100,90,0,0,0,1,0,1852,45,112.8,0,0,15,53,-1,GAM",
      "1,2,3,4,5,6,7,8,9,0,0,29.92,10,3000,100,90,0,0,0,1,0,1852,45,112.8,0,0,15,53,-1",   // no ident
  };
  for (const auto& line : bad) {
    EXPECT_FALSE(fg::parse_line(line, s)) << line;
    EXPECT_EQ(s.pitch_deg, before.pitch_deg);
    EXPECT_EQ(s.nav_id, before.nav_id);
  }
  // Out-of-range numbers are held to what the instruments can take; the ident cannot
  // carry either datagram form's separators.
  ASSERT_TRUE(fg::parse_line("500,2,3,4,5,6,7,-10,725,0,0,29.92,10,3000,100,90,0,0,0,1,0,1852,45,112.8,0,0,15,53,-1,"
                             "G|A;M=1,X 2345678",
                             s));
  EXPECT_EQ(s.pitch_deg, 90.0);
  EXPECT_DOUBLE_EQ(s.hdg_deg, 350.0);
  EXPECT_DOUBLE_EQ(s.trk_deg, 5.0);
  EXPECT_EQ(s.nav_id, "GAM1X 23");
  EXPECT_NE(portrait_form(portrait_values(s)).find("|vor_name=GAM1X 23|"), std::string::npos);
}

TEST(FlightGearProtocol, InputLineAndCommandForThePorts) {
  SimState s;
  s.ap_alt_ft = 5100;
  s.ap_hdg_deg = 275;
  s.nav_crs_deg = 18.5;
  EXPECT_EQ(fg::input_line(s), "5100,275.0,18.5\n");
}

// The printed command must work pasted as it stands: fgfs by its full path (root's path
// lacks /usr/games), a session bus made when there is none, the protocol folder quoted.
TEST(FlightGearProtocol, CommandToPaste) {
  const std::string generic =
      "--generic=socket,out,30,127.0.0.1,5505,udp,sim-bridge --generic=socket,in,10,127.0.0.1,5506,udp,sim-bridge ";
  const fg::Setup windows{"C:\\Program Files\\FlightGear 2024.1\\bin\\fgfs.exe", true,
                          "C:\\Users\\Zoë\\Vols d'essai\\flightgear", plat::Shell::Cmd};
  struct Case {
    fg::Setup setup;
    std::string starts;
  };
  // The shell is named: a Windows build's default is cmd.exe.
  constexpr auto posix = plat::Shell::Posix;
  const Case cases[] = {
      {{"/usr/games/fgfs", true, "/opt/ci/share/flightgear", posix},
       "/usr/games/fgfs --data=/opt/ci/share/flightgear " + generic},
      {{"/usr/games/fgfs", false, "/opt/ci/share/flightgear", posix},
       "dbus-run-session -- /usr/games/fgfs --data=/opt/ci/share/flightgear " + generic},
      {{"/usr/games/fgfs", true, "/home/a b/it's/share/flightgear", posix},
       "/usr/games/fgfs '--data=/home/a b/it'\\''s/share/flightgear' " + generic},
      {{"", true, "", posix}, "fgfs " + generic},
      // cmd.exe: no D-Bus; fgfs.exe started from its own folder (a line that began with a
      // quoted path would lose its first and last quote under cmd /c).
      {windows,
       "cd /d \"C:\\Program Files\\FlightGear 2024.1\\bin\" && fgfs.exe "
       "\"--data=C:\\Users\\Zoë\\Vols d'essai\\flightgear\" " + generic},
      {{"", true, "", plat::Shell::Cmd}, "fgfs " + generic},
  };
  // FlightGear on another computer sends to the bridge's address and hears on every interface;
  // this computer's fgfs path and protocol folder are not named there.
  EXPECT_EQ(fg::fgfs_command({"/usr/games/fgfs", true, "/opt/ci/share/flightgear", posix}, 5505, 5506, 30, "192.168.1.20", true)
                .find("fgfs --generic=socket,out,30,192.168.1.20,5505,udp,sim-bridge --generic=socket,in,10,,5506,udp,"),
            0u);
  // The launcher's box takes one option a line, a spaced value in double quotes.
  EXPECT_EQ(fg::launcher_lines(windows, 5505, 5506, 30),
            (std::vector<std::string>{"--data=\"C:\\Users\\Zoë\\Vols d'essai\\flightgear\"",
                                      "--generic=socket,out,30,127.0.0.1,5505,udp,sim-bridge",
                                      "--generic=socket,in,10,127.0.0.1,5506,udp,sim-bridge"}));
  EXPECT_EQ(fg::launcher_lines({"/usr/games/fgfs", true, "/opt/ci/share/flightgear", posix}, 5505, 5506, 30).front(),
            "--data=/opt/ci/share/flightgear");
  for (const auto& c : cases) {
    const std::string cmd = fg::fgfs_command(c.setup, 5505, 5506, 30);
    EXPECT_EQ(cmd.substr(0, c.starts.size()), c.starts);
    for (const char* light : {" --disable-terrasync", " --geometry=640x480", " --airport=KSFO", " --in-air"}) {
      EXPECT_NE(cmd.find(light), std::string::npos) << light;
    }
  }
}

TEST(XPlaneProtocol, RequestAndWriteByteLayouts) {
  const auto req = xp::rref_request(30, 7, "sim/flightmodel/position/theta");
  ASSERT_TRUE(req);
  ASSERT_EQ(req->size(), xp::RREF_SIZE);
  EXPECT_EQ(req->substr(0, 5), std::string("RREF\0", 5));
  EXPECT_EQ(req->substr(5, 8), std::string("\x1e\0\0\0\x07\0\0\0", 8));
  EXPECT_EQ(std::string(req->c_str() + 13), "sim/flightmodel/position/theta");
  EXPECT_EQ(req->find_first_not_of('\0', 13 + 30), std::string::npos);

  const auto w = xp::dref_write("sim/cockpit2/autopilot/altitude_dial_ft", 5100.0f);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->size(), xp::DREF_SIZE);
  EXPECT_EQ(w->substr(0, 5), std::string("DREF\0", 5));
  float v;
  std::memcpy(&v, w->data() + 5, 4);   // little-endian, as this machine
  EXPECT_EQ(v, 5100.0f);
  EXPECT_EQ(std::string(w->c_str() + 9), "sim/cockpit2/autopilot/altitude_dial_ft");

  // A path must fit with its NUL.
  EXPECT_FALSE(xp::rref_request(1, 0, std::string(400, 'a')));
  EXPECT_TRUE(xp::rref_request(1, 0, std::string(399, 'a')));
  EXPECT_FALSE(xp::dref_write(std::string(500, 'a'), 1.0f));
  EXPECT_FALSE(xp::rref_request(1, 0, ""));
}

std::string answer(std::initializer_list<std::pair<int32_t, float>> pairs) {
  std::string d("RREF,", 5);
  for (const auto& [i, v] : pairs) {
    d.append(reinterpret_cast<const char*>(&i), 4);
    d.append(reinterpret_cast<const char*>(&v), 4);
  }
  return d;
}

int index_of(const std::string& path) {
  const auto refs = xp::datarefs();
  for (size_t i = 0; i < refs.size(); ++i)
    if (refs[i].path == path) return static_cast<int>(i);
  ADD_FAILURE() << path;
  return -1;
}

TEST(XPlaneProtocol, AnswersParseOnlyWhenWhole) {
  const auto ok = xp::parse_rref(answer({{3, 1.5f}, {4, -2.0f}}));
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[1].index, 4);
  EXPECT_EQ((*ok)[1].value, -2.0f);
  EXPECT_TRUE(xp::parse_rref(std::string("RREF\0", 5)));
  for (const std::string& bad : {std::string("RREF"), answer({{1, 1.0f}}).substr(0, 12), std::string("DATA*xxxxxxxx"),
                                std::string()}) {
    EXPECT_FALSE(xp::parse_rref(bad)) << bad.size();
  }
}

TEST(XPlaneProtocol, DatarefsReachTheInstrumentsInTheirUnits) {
  struct Case {
    const char* path;
    float raw;
    double SimState::*field;
    double want;
  };
  const Case cases[] = {
      {"sim/flightmodel/position/theta", 4.5f, &SimState::pitch_deg, 4.5},
      {"sim/cockpit2/gauges/indicators/airspeed_kts_pilot", 110.0f, &SimState::ias_kt, 110.0},
      {"sim/flightmodel/position/true_airspeed", 61.7333f, &SimState::tas_kt, 120.0},   // m/s
      {"sim/flightmodel/position/groundspeed", 51.4444f, &SimState::gs_kt, 100.0},      // m/s
      {"sim/cockpit2/gauges/indicators/vvi_fpm_pilot", -700.0f, &SimState::vs_fpm, -700.0},
      {"sim/cockpit2/gauges/indicators/slip_deg", 5.0f, &SimState::slip, 0.873},
      {"sim/cockpit2/radios/indicators/nav1_hdef_dots_pilot", 1.25f, &SimState::cdi_fs, 0.5},
      {"sim/cockpit2/radios/indicators/nav1_vdef_dots_pilot", -2.5f, &SimState::gs_fs, -1.0},
      {"sim/cockpit2/radios/actuators/nav1_frequency_hz", 11090.0f, &SimState::nav_freq_mhz, 110.9},
      {"sim/cockpit2/autopilot/heading_dial_deg_mag_pilot", 370.0f, &SimState::ap_hdg_deg, 10.0},
      {"sim/flightmodel/position/latitude", 53.3588f, &SimState::lat_deg, 53.3588},
  };
  for (const auto& c : cases) {
    SimState s;
    xp::Raw raw;
    const xp::Answer a{index_of(c.path), c.raw};
    xp::apply({&a, 1}, raw, s);
    EXPECT_NEAR(s.*c.field, c.want, 0.002) << c.path;
  }

  // The track turns magnetic by the variation between true and magnetic heading; the
  // ident comes a byte at a time; indices nobody asked for and NaN change nothing.
  SimState s;
  xp::Raw raw;
  std::vector<xp::Answer> answers = {
      {index_of("sim/flightmodel/position/psi"), 100.0f},
      {index_of("sim/flightmodel/position/mag_psi"), 102.0f},
      {index_of("sim/flightmodel/position/hpath"), 95.0f},
      {index_of("sim/cockpit2/radios/indicators/nav1_flag_from_to_pilot"), 2.0f},
      {index_of("sim/flightmodel/position/phi"), NAN},
      {9999, 1.0f},
      {-1, 1.0f},
  };
  const char* ident = "GAM";
  for (int i = 0; i < 4; ++i) {
    answers.push_back({index_of("sim/cockpit2/radios/indicators/nav1_nav_id[" + std::to_string(i) + "]"),
                       static_cast<float>(ident[i])});
  }
  // Found by fuzzing: an ident byte far outside a char's range (once converted past int).
  answers.push_back({index_of("sim/cockpit2/radios/indicators/nav1_nav_id[4]"), -6.9e35f});
  answers.push_back({index_of("sim/cockpit2/radios/indicators/nav1_nav_id[5]"), 3e38f});
  xp::apply(answers, raw, s);
  EXPECT_DOUBLE_EQ(s.trk_deg, 97.0);
  EXPECT_TRUE(s.nav_from);
  EXPECT_FALSE(s.nav_to);
  EXPECT_EQ(s.roll_deg, 0.0);
  EXPECT_EQ(s.nav_id, "GAM");
}

TEST(PilotChanges, FeedbackBecomesSettingsHeldUntilTheSimulatorHasThem) {
  struct Case {
    const char* text;
    std::optional<Setting> what;
    double value;
  };
  const Case cases[] = {
      {"SELALT=5100", Setting::Altitude, 5100}, {"SELHDG=359.5", Setting::Heading, 359.5},
      {"CRS=18.0", Setting::Course, 18},        {"OBS=370.0", Setting::Course, 10},
      {"SELALT=1e9", Setting::Altitude, 100000}, {"MODE=MENU", std::nullopt, 0},
      {"BACKLIGHT=50", std::nullopt, 0},        {"SELHDG=abc", std::nullopt, 0},
      {"SELALT=nan", std::nullopt, 0},          {"SELALT", std::nullopt, 0},
      // Either standby unit's line, with the unit as its last field.
      {"SELALT=4200;UNIT=B", Setting::Altitude, 4200}, {"CRS=90.5;UNIT=A", Setting::Course, 90.5},
      {"SELALT=;UNIT=A", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto got = parse_change(c.text);
    ASSERT_EQ(got.has_value(), c.what.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->what, *c.what) << c.text;
    EXPECT_DOUBLE_EQ(got->value, c.value) << c.text;
  }

  Selections sel;
  sel.change({Setting::Heading, 275.0}, 10.0);
  SimState reported;
  reported.ap_hdg_deg = 270.0;
  reported.ap_alt_ft = 3000.0;
  SimState shown = reported;
  sel.overlay(shown, 10.5);
  EXPECT_EQ(shown.ap_hdg_deg, 275.0);
  EXPECT_EQ(shown.ap_alt_ft, 3000.0);
  shown = reported;
  sel.overlay(shown, 10.0 + Selections::HOLD_S);
  EXPECT_EQ(shown.ap_hdg_deg, 270.0);
}

TEST(SimState, GlideslopeAndDistanceOnlyWhileReceived) {
  SimState s;
  s.gs_valid = true;
  s.nav_dist_nm = 5;
  Values v = standby_values(s);
  EXPECT_FALSE(find(v, "gsi"));
  EXPECT_FALSE(find(v, "dist"));
  EXPECT_EQ(number(portrait_values(s), "gs_norm"), 99.0);
  EXPECT_EQ(number(portrait_values(s), "vor_distance"), 12345.0);
  s.nav_to = true;
  v = standby_values(s);
  EXPECT_TRUE(find(v, "gsi"));
  EXPECT_EQ(number(v, "dist"), 5.0);
  s.nav_has_dme = false;
  EXPECT_FALSE(find(standby_values(s), "dist"));
}

}  // namespace
}  // namespace simbridge
