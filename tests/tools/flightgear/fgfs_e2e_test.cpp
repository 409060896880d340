// The bridge with a real FlightGear: the command the bridge prints, run as it stands by a
// shell, on software GL under an X server of the test's own. Skipped when FlightGear is
// not installed; the first data takes from 20 s to several minutes on a busy machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/bridge_support.hpp"

namespace {

using namespace bridge_test;
namespace fs = std::filesystem;

std::string find_fgfs() {
  for (const char* p : {"/usr/games/fgfs", "/usr/bin/fgfs", "/usr/local/bin/fgfs"}) {
    if (::access(p, X_OK) == 0) return p;
  }
  return "";
}

// The direct children of a process, from /proc.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...: the command may hold blanks, so read after its ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

// The last value of `key` in the newest datagram that carries it.
std::string value_of(const std::vector<std::string>& datagrams, const std::string& key) {
  for (auto it = datagrams.rbegin(); it != datagrams.rend(); ++it) {
    const std::string d = "|" + *it;
    const auto at = d.find("|" + key + "=");
    if (at == std::string::npos) continue;
    const auto from = at + key.size() + 2;
    return d.substr(from, d.find('|', from) - from);
  }
  return "";
}

TEST(RealFlightGear, DrivesTheInstrumentsAndTakesTheHeadingBug) {
  const std::string fgfs = find_fgfs();
  if (fgfs.empty()) GTEST_SKIP() << "FlightGear (fgfs) is not installed (Debian: apt-get install flightgear)";
  const fs::path data = fs::path(TEST_BIN_DIR) / ".." / "share" / "flightgear";
  ASSERT_TRUE(fs::exists(data / "Protocol" / "sim-bridge.xml"));
  const fs::path home = fs::temp_directory_path() / ("fgfs-home-" + std::to_string(::getpid()));
  fs::create_directories(home);

  int display = 0;
  const auto x = e2e::start_xvfb(display, 1024, 768, 160);
  ASSERT_TRUE(x) << "no X server";

  Instruments inst;
  const uint16_t feedback = free_port();
  e2e::Child bridge(with({kBridge, "--sim", "flightgear", "--fg-port", std::to_string(free_port()), "--fg-input-port",
                          std::to_string(free_port())},
                         inst.args(feedback)));
  const std::string line = wait_for(bridge, std::regex("(?:^|\n)((?:dbus-run-session -- )?/\\S*fgfs [^\n]*)\n"), 5s);
  ASSERT_NE(line, "") << bridge.output();

  // The printed line exactly as a user pastes it into a shell: it finds fgfs, makes its own
  // session bus and reads the protocol file from the build, with nothing added here.
  EXPECT_NE(line.find("--data="), std::string::npos) << line;
  const std::vector<std::string> argv = {"/bin/sh", "-c", "exec " + line};
  const fs::path log = home / "fgfs.log";
  auto sim = std::make_unique<e2e::Child>(
      argv,
      std::vector<std::string>{"DISPLAY=:" + std::to_string(display), "LIBGL_ALWAYS_SOFTWARE=1", "FG_HOME=" + home.string()},
      log);
  ASSERT_TRUE(sim->started());
  const auto tail = [&] {
    const std::string out = sim->output();
    return out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  };

  ASSERT_NE(wait_for(bridge, std::regex("data from FlightGear"), 420s), "") << bridge.output() << tail();
  // The first lines come while FlightGear still sets up; the flight follows.
  std::vector<std::string> portrait;
  double alt = 0.0;
  for (const auto end = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < end && alt < 1500.0;) {
    portrait = collect(inst.portrait, 500ms);
    if (!portrait.empty()) alt = std::stod(value_of(portrait, "alt"));
  }
  ASSERT_FALSE(portrait.empty());
  EXPECT_GT(alt, 1500.0) << portrait.back();
  EXPECT_LT(alt, 4500.0) << portrait.back();
  EXPECT_EQ(value_of(portrait, "power_mode"), "1");

  // The heading bug set on the standby instrument comes back in FlightGear's own output.
  plat::UdpSocket pilot;
  pilot.send_to("127.0.0.1", feedback, "SELHDG=123.0");
  // Past the bridge's own hold of the change, only FlightGear can report 123.
  std::this_thread::sleep_for(3s);
  std::string bug;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < end && bug != "123") {
    portrait = collect(inst.portrait, 300ms);
    if (!portrait.empty()) bug = value_of(portrait, "ap_heading_deg");
  }
  EXPECT_EQ(bug, "123") << bridge.output();

  // FlightGear runs under dbus-run-session: end its children by their ids, then it.
  for (const pid_t child : children_of(sim->pid())) ::kill(child, SIGTERM);
  sim.reset();
  bridge.stop();
  fs::remove_all(home);
}

}  // namespace
