// The bridge program against a SimConnect stand-in server (tests/tools/simconnect/standin.py,
// written from the protocol's public description and checked against the independent
// node-simconnect client): the scripted flight reaches both instruments, the pilot's
// settings reach the simulator as events, a quit and a restart are followed, and hostile
// servers end their connection with one line and a reconnect.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "tests/tools/bridge_support.hpp"
#include "tools/sim_bridge/simconnect_protocol.hpp"

namespace simbridge {
namespace {

using namespace bridge_test;

const std::string kStandIn = std::string(TEST_SOURCE_DIR) + "/tools/simconnect/standin.py";

// A TCP port nobody listens on just now.
uint16_t free_tcp_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  uint16_t port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

struct StandIn {
  e2e::Child proc;
  uint16_t port = 0;
  struct NoWait {};
  StandIn(const std::vector<std::string>& args, NoWait) : proc(with({"/usr/bin/env", "python3", kStandIn}, args)) {}
  explicit StandIn(const std::vector<std::string>& args) : StandIn(args, NoWait{}) { wait_listening(); }
  void wait_listening() {
    const std::string p = wait_for(proc, std::regex("LISTENING (\\d+)"), 20s);
    port = p.empty() ? 0 : static_cast<uint16_t>(std::stoi(p));
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
};

// The newest portrait datagram holding `part`, waiting up to `limit` for it.
std::string portrait_with(plat::UdpSocket& portrait, const std::string& part, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const auto got = gather(portrait, 200ms);
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (it->find(part) != std::string::npos) return *it;
  }
  return "";
}

int count_re(const std::string& text, const std::regex& re) {
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(SimConnectSource, WaitsDrivesBothInstrumentsSendsSettingsFollowsAQuitAndARestart) {
  Instruments inst;
  const uint16_t port = free_tcp_port(), feedback = free_port();
  e2e::Child bridge(with({kBridge, "--sim", "msfs", "--simconnect", "127.0.0.1:" + std::to_string(port)},
                         inst.args(feedback)));
  // No simulator yet: one line, and the bridge keeps trying.
  ASSERT_NE(wait_for(bridge, std::regex("no SimConnect server at 127\\.0\\.0\\.1:\\d+ \\(.*\\); is the simulator "
                                        "running\\? Trying again every 3 s"),
                     10s),
            "")
      << bridge.output();

  {
    StandIn sim({"--port", std::to_string(port), "--quit-after-events", "3", "--pause-on-event"});
    ASSERT_EQ(sim.port, port) << sim.proc.output();
    ASSERT_NE(wait_for(bridge, std::regex("connected to KittyHawk \\(SimConnect 11\\.0\\) at 127\\.0\\.0\\.1"), 10s),
              "")
        << bridge.output();
    // The scripted climbing right turn, once its airspeed has settled. The bank's sign is
    // judged on the standby datagram, where right wing down is positive.
    const std::string portrait = portrait_with(inst.portrait, "|current_ias=120|", 10s);
    ASSERT_FALSE(portrait.empty()) << bridge.output() << sim.proc.output();
    for (const char* part : {"|alt=4500|current_ias=120|selected_ias=120|", "|pitch=5|", "|fpm_value=500|",
                             "|to_from_state=1|cdi_norm=0.5|", "|selected_alt=6000|ap_heading_deg=100|course_deg=45|",
                             "|heading_deg=90|", "|tas=130|gs=125|oat_c=7|", "|vor_name=OTR|"}) {
      EXPECT_NE(portrait.find(part), std::string::npos) << part << " in " << portrait;
    }
    const auto standby = gather(inst.standby, 300ms);
    ASSERT_FALSE(standby.empty());
    for (const char* part : {"PITCH=5;ROLL=20;", ";IAS=120;", ";ALT=4500;", ";HDG=90;TRK=87;", ";CRS=45;"}) {
      EXPECT_NE(standby.back().find(part), std::string::npos) << part << " in " << standby.back();
    }
    // Every variable asked for as 64-bit numbers and the ident as 8 bytes, every frame
    // when it changed.
    const std::string asked = sim.proc.output();
    EXPECT_EQ(count(asked, "DEFINE "), static_cast<int>(sc::variables().size()) + 1) << asked;
    EXPECT_NE(asked.find("DEFINE NAV IDENT:1||5\n"), std::string::npos) << asked;
    EXPECT_NE(asked.find("REQUEST 3 1\n"), std::string::npos) << asked;
    EXPECT_NE(asked.find("OPEN 5 HK\n"), std::string::npos) << asked;

    // The pilot's heading bug, course and altitude reach the simulator as its key events;
    // the first one pauses it.
    plat::UdpSocket pilot;
    pilot.send_to("127.0.0.1", feedback, "SELHDG=25");
    EXPECT_NE(wait_for(sim.proc, std::regex("EVENT HEADING_BUG_SET 25\n"), 5s), "") << sim.proc.output();
    EXPECT_NE(wait_for(bridge, std::regex("the simulator is paused; the instruments hold"), 5s), "") << bridge.output();
    pilot.send_to("127.0.0.1", feedback, "CRS=270");
    EXPECT_NE(wait_for(sim.proc, std::regex("EVENT VOR1_SET 270\n"), 5s), "") << sim.proc.output();
    pilot.send_to("127.0.0.1", feedback, "SELALT=5100");
    EXPECT_NE(wait_for(sim.proc, std::regex("EVENT AP_ALT_VAR_SET_ENGLISH 5100\n"), 5s), "") << sim.proc.output();
    // After the third event the simulator quits.
    EXPECT_NE(wait_for(bridge, std::regex("the simulator quit; the instruments keep their last picture"), 5s), "")
        << bridge.output();
    EXPECT_EQ(sim.proc.wait_exit(5000ms), 0) << sim.proc.output();
  }
  // Nothing goes to the instruments while the simulator is away.
  gather(inst.portrait, 100ms);
  EXPECT_TRUE(gather(inst.portrait, 500ms).empty());

  // The simulator comes back, heading elsewhere: the bridge follows by itself.
  StandIn again({"--port", std::to_string(port), "--heading", "270"});
  ASSERT_EQ(again.port, port) << again.proc.output();
  EXPECT_FALSE(portrait_with(inst.portrait, "|heading_deg=270|", 15s).empty()) << bridge.output();
  bridge.stop();
  EXPECT_EQ(bridge.wait_exit(0ms), 0);
  const std::string out = bridge.output();
  EXPECT_EQ(count_re(out, std::regex("connected to KittyHawk")), 2) << out;
}

// Each row: a server that misbehaves right after the client's open, and the one line the
// bridge gives before it connects again. They run side by side.
TEST(SimConnectSource, HostileServersEndTheirConnectionWithOneLineAndAReconnect) {
  struct Row {
    const char* mode;
    const char* line;
  };
  const Row rows[] = {
      {"close_at_open", "closed the connection at the open of protocol version 'msfs'; try another "
                        "--simconnect-version: fsx for Prepar3D and FSX"},
      {"refuse_version", "answered VERSION_MISMATCH at the open of protocol version 'msfs'; .*--simconnect-version"},
      {"silent", "did not answer within 5 s at the open of protocol version 'msfs'"},
      {"huge", "sent a malformed stream \\(a message claims 2147483632 bytes\\); the instruments keep their last "
               "picture; connecting again"},
      {"tiny", "sent a malformed stream \\(a message claims 4 bytes\\)"},
      {"bad_open", "sent a malformed stream \\(an open message of 21 bytes is too short\\)"},
      {"truncated", "left a message unfinished for 5 s"},
      {"short_data", "sent 16 bytes of data where the definition needs more"},
      {"garbage", "sent a malformed stream \\(a message claims \\d+ bytes\\)"},
  };
  struct Run {
    const Row* row;
    std::unique_ptr<StandIn> sim;
    std::unique_ptr<e2e::Child> bridge;
    Instruments inst;
  };
  // The servers start side by side; then a bridge for each.
  std::vector<std::unique_ptr<Run>> runs;
  for (const Row& row : rows) {
    auto r = std::make_unique<Run>();
    r->row = &row;
    r->sim = std::make_unique<StandIn>(std::vector<std::string>{"--hostile", row.mode}, StandIn::NoWait{});
    runs.push_back(std::move(r));
  }
  for (auto& r : runs) {
    r->sim->wait_listening();
    ASSERT_NE(r->sim->port, 0) << r->row->mode << r->sim->proc.output();
    r->bridge = std::make_unique<e2e::Child>(
        with({kBridge, "--sim", "msfs", "--simconnect", r->sim->address()}, r->inst.args()));
  }
  for (auto& r : runs) {
    EXPECT_NE(wait_for(*r->bridge, std::regex(r->row->line), 15s), "") << r->row->mode << "\n" << r->bridge->output();
    // Connected again (the stand-in counts), and the bridge is still there.
    EXPECT_NE(wait_for(r->sim->proc, std::regex("CONNECT\n[\\s\\S]*CONNECT\n"), 15s), "")
        << r->row->mode << "\n" << r->sim->proc.output() << r->bridge->output();
    EXPECT_TRUE(r->bridge->running()) << r->row->mode;
  }
  for (auto& r : runs) {
    r->bridge->stop();
    EXPECT_EQ(r->bridge->wait_exit(0ms), 0) << r->row->mode;
    // One line a connection: never a flood.
    EXPECT_LE(count_re(r->bridge->output(), std::regex(r->row->line)), count(r->sim->proc.output(), "CONNECT\n"))
        << r->row->mode << r->bridge->output();
  }
}

// A server that floods valid but empty messages cannot hold the bridge: the flight still
// gets through.
TEST(SimConnectSource, AFloodOfEmptyMessagesDoesNotStopTheFlight) {
  StandIn sim({"--hostile", "flood"});
  ASSERT_NE(sim.port, 0) << sim.proc.output();
  Instruments inst;
  e2e::Child bridge(with({kBridge, "--sim", "msfs", "--simconnect", sim.address()}, inst.args()));
  EXPECT_FALSE(portrait_with(inst.portrait, "|alt=4500|current_ias=120|", 15s).empty()) << bridge.output();
  bridge.stop();
  EXPECT_EQ(bridge.wait_exit(0ms), 0);
}

// The stand-in itself against a client we did not write: node-simconnect from npm opens,
// defines data, takes the scripted values and transmits an event through it.
TEST(SimConnectStandIn, AgreesWithTheNodeSimConnectClient) {
  namespace fs = std::filesystem;
  const auto on_path = [](const std::string& name) -> std::string {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const fs::path p = fs::path(std::string(rest.substr(0, colon))) / name;
      if (::access(p.c_str(), X_OK) == 0) return p.string();
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return "";
  };
  const std::string node = on_path("node"), npm = on_path("npm");
  if (node.empty() || npm.empty()) GTEST_SKIP() << "node-simconnect check skipped: node or npm is not installed";
  // Installed once into the build tree, beside the programs.
  const fs::path prefix = fs::path(TEST_BIN_DIR).parent_path() / "npm";
  if (!fs::exists(prefix / "node_modules" / "node-simconnect" / "package.json")) {
    e2e::Child install({npm, "install", "--prefix", prefix.string(), "--no-audit", "--no-fund", "--no-save",
                        "node-simconnect@4.2.0"});
    const auto rc = install.wait_exit(180s);
    if (!rc || *rc != 0) {
      install.stop();
      GTEST_SKIP() << "node-simconnect check skipped: npm could not install node-simconnect (registry unreachable?)";
    }
  }
  StandIn sim({});
  ASSERT_NE(sim.port, 0) << sim.proc.output();
  e2e::Child client({node, std::string(TEST_SOURCE_DIR) + "/tools/simconnect/node_client.js", std::to_string(sim.port)},
                    {"NODE_PATH=" + (prefix / "node_modules").string()});
  EXPECT_EQ(client.wait_exit(20s), 0) << client.output();
  const std::string out = client.output();
  EXPECT_NE(out.find("OPEN KittyHawk\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DATA 90 4500 OTR\nDONE\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("EXCEPTION"), std::string::npos) << out;
  EXPECT_NE(wait_for(sim.proc, std::regex("EVENT HEADING_BUG_SET 25\n"), 5s), "") << sim.proc.output();
  EXPECT_NE(sim.proc.output().find("DEFINE NAV IDENT:1||5\n"), std::string::npos);
}

}  // namespace
}  // namespace simbridge
