// The bridge program against stand-ins for FlightGear and X-Plane: what the simulator
// sends reaches both instruments, the pilot's changes reach the simulator, silence is
// told once, and a recorded flight replays through the demo source.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tests/tools/bridge_support.hpp"
#include "tools/sim_bridge/recording.hpp"
#include "tools/sim_bridge/xplane.hpp"

namespace simbridge {
namespace {

using namespace bridge_test;

std::vector<std::string> fixture_lines() {
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/fixtures/flightgear_ils.lines");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line + "\n");
  return out;
}

bool any_has(const std::vector<std::string>& datagrams, const std::string& part) {
  for (const auto& d : datagrams)
    if (d.find(part) != std::string::npos) return true;
  return false;
}

// The generic-protocol part of the fgfs command the bridge prints: where FlightGear sends
// its lines and where its input listens (an empty host: every interface).
std::string generic_sockets(const std::string& out_host, uint16_t out_port, const std::string& in_host,
                            uint16_t in_port) {
  return " --generic=socket,out,30," + out_host + "," + std::to_string(out_port) +
         ",udp,sim-bridge --generic=socket,in,10," + in_host + "," + std::to_string(in_port) + ",udp,sim-bridge ";
}

// The fgfs command line the bridge printed, empty when none came within 5 s.
std::string printed_fgfs(const e2e::Child& bridge) {
  return wait_for(bridge, std::regex("(?:^|\n)((?:dbus-run-session -- )?\\S*fgfs [^\n]*)\n"), 5s);
}

std::filesystem::path temp_file(const std::string& name) {
  return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".txt");
}

TEST(FlightGearSource, RelaysLinesTakesSettingsBackAndTellsSilenceOnce) {
  Instruments inst;
  plat::UdpSocket fg_input;   // FlightGear's generic input
  ASSERT_TRUE(fg_input.bind("127.0.0.1", 0));
  const uint16_t fg_output = free_port(), feedback = free_port();
  const auto rec = temp_file("bridge-fg");
  e2e::Child bridge(with({kBridge, "--sim", "flightgear", "--fg-port", std::to_string(fg_output), "--fg-input-port",
                          std::to_string(fg_input.local_port()), "--record", rec.string()},
                         inst.args(feedback)));
  EXPECT_NE(printed_fgfs(bridge).find(generic_sockets("127.0.0.1", fg_output, "127.0.0.1", fg_input.local_port())),
            std::string::npos)
      << bridge.output();

  plat::UdpSocket sim;
  const auto lines = fixture_lines();
  ASSERT_EQ(lines.size(), 5u);
  for (const auto& l : lines) {
    sim.send_to("127.0.0.1", fg_output, l);
    std::this_thread::sleep_for(50ms);
  }
  const auto portrait = gather(inst.portrait, 300ms);
  EXPECT_TRUE(any_has(portrait, "power_mode=1|alt=2000|current_ias=91.2|")) << (portrait.empty() ? "" : portrait.back());
  EXPECT_TRUE(any_has(portrait, "|fpm_value=-528|to_from_state=1|"));
  EXPECT_TRUE(any_has(portrait, "|vor_name=IRHD|"));
  EXPECT_TRUE(any_has(gather(inst.standby, 100ms), ";VSI=-528;"));

  // The pilot turns the heading bug: FlightGear gets all three settings, and the
  // instruments keep the new heading while FlightGear still reports the old one.
  sim.send_to("127.0.0.1", feedback, "SELHDG=25.0");
  fg_input.set_recv_timeout(3.0);
  const auto to_fg = fg_input.recv(4096);
  EXPECT_EQ(to_fg.data, "2000,25.0,18.0\n");
  sim.send_to("127.0.0.1", fg_output, lines.back());
  EXPECT_TRUE(any_has(gather(inst.standby, 300ms), ";SELHDG=25;"));

  // Silence: told once after 2 s, nothing sent meanwhile; told once when data returns.
  ASSERT_NE(wait_for(bridge, std::regex("no data from FlightGear for 2 s"), 5s), "") << bridge.output();
  gather(inst.standby, 100ms);
  EXPECT_TRUE(gather(inst.standby, 600ms).empty());
  sim.send_to("127.0.0.1", fg_output, lines.front());
  ASSERT_NE(wait_for(bridge, std::regex("data from FlightGear again"), 5s), "") << bridge.output();
  std::this_thread::sleep_for(300ms);
  bridge.stop();
  EXPECT_EQ(bridge.wait_exit(0ms), 0);
  const std::string out = bridge.output();
  EXPECT_EQ(count(out, "no data from FlightGear"), 1) << out;
  EXPECT_EQ(count(out, "data from FlightGear again"), 1) << out;

  // The recorded flight replays through the demo source, datagram for datagram.
  std::ifstream in(rec);
  std::string error;
  const auto recorded = parse_recording(in, &error);
  ASSERT_TRUE(recorded) << error;
  ASSERT_GT(recorded->size(), 4u);
  Instruments again;
  e2e::Child play(with({kBridge, "--sim", "demo", "--replay", rec.string()}, again.args()));
  // The recording holds the silence, so the replay is gathered until it ends.
  std::vector<std::string> standby, portrait_again;
  for (bool last = false; !last;) {
    last = !play.running();   // one more pass after the end takes what is still queued
    for (auto [sock, into] : {std::pair{&again.standby, &standby}, std::pair{&again.portrait, &portrait_again}}) {
      for (auto& d : gather(*sock, 20ms)) into->push_back(std::move(d));
    }
  }
  ASSERT_EQ(play.wait_exit(0ms), 0) << play.output();
  std::vector<std::string> want_standby, want_portrait;
  for (const auto& d : *recorded) (d.dest == "standby" ? want_standby : want_portrait).push_back(d.payload);
  EXPECT_EQ(standby, want_standby);
  EXPECT_EQ(portrait_again, want_portrait);
  std::filesystem::remove(rec);
}

// FlightGear on another computer (127.0.0.2), the bridge on its own (127.0.0.3): the
// printed command sends there, only FlightGear's lines are taken, settings go back to it.
TEST(FlightGearSource, AcrossComputersTakesOnlyFlightGearsLines) {
  Instruments inst;
  plat::UdpSocket fg_input, stranger, fg;
  ASSERT_TRUE(fg_input.bind("127.0.0.2", 0));
  ASSERT_TRUE(fg.bind("127.0.0.2", 0));
  ASSERT_TRUE(stranger.bind("127.0.0.4", 0));
  const uint16_t fg_output = free_port(), feedback = free_port();
  e2e::Child bridge(with({kBridge, "--sim", "flightgear", "--fg-host", "127.0.0.2", "--listen", "127.0.0.3",
                          "--fg-port", std::to_string(fg_output), "--fg-input-port",
                          std::to_string(fg_input.local_port())},
                         inst.args(feedback)));
  EXPECT_NE(printed_fgfs(bridge).find(generic_sockets("127.0.0.3", fg_output, "", fg_input.local_port())),
            std::string::npos)
      << bridge.output();
  EXPECT_NE(bridge.output().find("from 127.0.0.2; start it there with:"), std::string::npos) << bridge.output();
  // The protocol file is read on FlightGear's computer: where it goes there is said.
  EXPECT_NE(bridge.output().find("as sim-bridge.xml in the Protocol folder of its data"), std::string::npos)
      << bridge.output();

  const auto lines = fixture_lines();
  stranger.send_to("127.0.0.3", fg_output, lines.front());
  EXPECT_TRUE(gather(inst.portrait, 400ms).empty());
  fg.send_to("127.0.0.3", fg_output, lines.front());
  EXPECT_TRUE(any_has(gather(inst.portrait, 400ms), "alt=")) << bridge.output();

  plat::UdpSocket pilot;
  pilot.send_to("127.0.0.3", feedback, "SELHDG=25.0");
  fg_input.set_recv_timeout(3.0);
  const auto to_fg = fg_input.recv(4096);
  EXPECT_NE(to_fg.data.find(",25.0,"), std::string::npos) << to_fg.data << bridge.output();
  bridge.stop();
  EXPECT_EQ(bridge.wait_exit(0ms), 0) << bridge.output();
}

// X-Plane's side, written from its UDP documentation: it answers RREF subscriptions from
// the port it listens on, to the port the requests came from.
struct XPlaneStandIn {
  plat::UdpSocket sock;
  std::map<int32_t, std::string> subscribed;   // index -> dataref
  std::set<int32_t> ended;                     // indices unsubscribed with frequency 0
  std::vector<std::pair<std::string, float>> writes;
  uint16_t bridge_port = 0;
  std::vector<std::string> bad;

  XPlaneStandIn() { sock.bind("127.0.0.1", 0); }

  static int32_t le32(const std::string& d, size_t at) {
    int32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
  }

  // Takes what arrives for `limit`, or until `done` says enough.
  template <class Done>
  void listen(std::chrono::milliseconds limit, Done&& done) {
    const auto end = std::chrono::steady_clock::now() + limit;
    sock.set_recv_timeout(0.05);
    while (std::chrono::steady_clock::now() < end && !done()) {
      const auto r = sock.recv(4096);
      if (r.status != plat::UdpSocket::RecvStatus::Ok) continue;
      const std::string& d = r.data;
      if (d.size() == xp::RREF_SIZE && d.compare(0, 5, std::string("RREF\0", 5)) == 0) {
        bridge_port = r.from_port;
        const int32_t freq = le32(d, 5), index = le32(d, 9);
        if (freq == 0) ended.insert(index);
        else subscribed[index] = std::string(d.c_str() + 13);
        if (freq != 0 && freq != 30) bad.push_back("frequency " + std::to_string(freq));
      } else if (d.size() == xp::DREF_SIZE && d.compare(0, 5, std::string("DREF\0", 5)) == 0) {
        float v;
        std::memcpy(&v, d.data() + 5, 4);
        writes.emplace_back(std::string(d.c_str() + 9), v);
      } else {
        bad.push_back("unexpected datagram of " + std::to_string(d.size()) + " bytes");
      }
    }
  }

  int32_t index_of(const std::string& path) const {
    for (const auto& [i, p] : subscribed)
      if (p == path) return i;
    return -1;
  }

  void answer(const std::vector<std::pair<std::string, float>>& values) {
    std::string d("RREF,", 5);
    for (const auto& [path, v] : values) {
      const int32_t i = index_of(path);
      d.append(reinterpret_cast<const char*>(&i), 4);
      d.append(reinterpret_cast<const char*>(&v), 4);
    }
    sock.send_to("127.0.0.1", bridge_port, d);
  }
};

TEST(XPlaneSource, SubscribesRelaysWritesAndUnsubscribes) {
  XPlaneStandIn xplane;
  Instruments inst;
  const uint16_t feedback = free_port();
  const auto rec = temp_file("bridge-xp");
  e2e::Child bridge(with({kBridge, "--sim", "xplane", "--xplane-port", std::to_string(xplane.sock.local_port()),
                          "--record", rec.string()},
                         inst.args(feedback)));
  const size_t n = xp::datarefs().size();
  xplane.listen(5s, [&] { return xplane.subscribed.size() == n; });
  ASSERT_EQ(xplane.subscribed.size(), n) << bridge.output();
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(xplane.subscribed[static_cast<int32_t>(i)], xp::datarefs()[i].path);
  EXPECT_TRUE(xplane.bad.empty()) << xplane.bad.front();

  const std::vector<std::pair<std::string, float>> values = {
      {"sim/flightmodel/position/theta", 3.0f},
      {"sim/cockpit2/gauges/indicators/airspeed_kts_pilot", 118.0f},
      {"sim/flightmodel/position/true_airspeed", 61.7333f},
      {"sim/cockpit2/gauges/indicators/altitude_ft_pilot", 4500.0f},
      {"sim/flightmodel/position/mag_psi", 90.0f},
      {"sim/flightmodel/position/psi", 88.0f},
      {"sim/flightmodel/position/hpath", 85.0f},
      {"sim/cockpit2/radios/indicators/nav1_hdef_dots_pilot", 1.25f},
      {"sim/cockpit2/radios/indicators/nav1_flag_from_to_pilot", 1.0f},
      {"sim/cockpit2/radios/indicators/nav1_nav_id[0]", 'O'},
      {"sim/cockpit2/radios/indicators/nav1_nav_id[1]", 'T'},
      {"sim/cockpit2/radios/indicators/nav1_nav_id[2]", 'R'},
  };
  for (int i = 0; i < 6; ++i) {
    xplane.answer(values);
    std::this_thread::sleep_for(50ms);
  }
  const auto portrait = gather(inst.portrait, 300ms);
  ASSERT_FALSE(portrait.empty()) << bridge.output();
  for (const char* part : {"|alt=4500|current_ias=118|", "|pitch=3|", "|to_from_state=1|cdi_norm=0.5|", "|heading_deg=90|",
                           "|tas=120|", "|vor_name=OTR|"}) {
    EXPECT_NE(portrait.back().find(part), std::string::npos) << part << " in " << portrait.back();
  }
  EXPECT_TRUE(any_has(gather(inst.standby, 100ms), ";HDG=90;TRK=87;"));

  plat::UdpSocket pilot;
  pilot.send_to("127.0.0.1", feedback, "SELALT=5100");
  xplane.listen(3s, [&] { return !xplane.writes.empty(); });
  ASSERT_EQ(xplane.writes.size(), 1u);
  EXPECT_EQ(xplane.writes[0].first, "sim/cockpit2/autopilot/altitude_dial_ft");
  EXPECT_EQ(xplane.writes[0].second, 5100.0f);

  // On the way out every subscription is ended.
  bridge.stop();
  EXPECT_EQ(bridge.wait_exit(0ms), 0);
  xplane.listen(1s, [&] { return xplane.ended.size() == n; });
  EXPECT_EQ(xplane.ended.size(), n);

  std::ifstream in(rec);
  std::string error;
  const auto recorded = parse_recording(in, &error);
  ASSERT_TRUE(recorded) << error;
  EXPECT_TRUE(std::any_of(recorded->begin(), recorded->end(),
                          [](const Datagram& d) { return d.dest == "portrait" && d.payload.find("vor_name=OTR") != std::string::npos; }));
  std::filesystem::remove(rec);
}

}  // namespace
}  // namespace simbridge
