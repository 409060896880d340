// A cockpit on several computers, played on one: the loopback range is all local, so
// 127.0.0.3 stands for the bridge's computer, 127.0.0.4 for the panel computer with both
// instruments and 127.0.0.5 for a stranger on the same network.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/x11.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kBin = TEST_BIN_DIR;
const std::string kBridgeIp = "127.0.0.3", kPanelIp = "127.0.0.4", kStrangerIp = "127.0.0.5";

uint16_t free_port(const std::string& ip) {
  plat::UdpSocket s;
  s.bind(ip, 0);
  return s.local_port();
}

template <class Pred>
bool wait_for(Pred done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

bool has(const e2e::Child& c, const std::string& text) { return c.output().find(text) != std::string::npos; }

// How much of the screen is lit: the portrait display is black while off.
double lit_share(const plat::Image& img) {
  if (img.empty()) return 0.0;
  int lit = 0, all = 0;
  for (int y = 0; y < img.height(); y += 16) {
    for (int x = 0; x < img.width(); x += 16, ++all) {
      const auto p = img.pixel(x, y);
      lit += (p.r + p.g + p.b) > 60;
    }
  }
  return static_cast<double>(lit) / all;
}

TEST(CockpitOnSeveralComputers, BridgeFeedsBothInstrumentsAndStrangersAreDroppedUnanswered) {
  const fs::path dir = fs::temp_directory_path() / ("cockpit_net_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 720, 1280, 200 + getpid() % 50);
  ASSERT_TRUE(xvfb) << "no X server could start";

  const std::string standby_port = std::to_string(free_port(kPanelIp));
  const std::string portrait_port = std::to_string(free_port(kPanelIp));
  const std::string feedback_port = std::to_string(free_port(kBridgeIp));
  const std::string report_port = std::to_string(free_port(kBridgeIp));

  e2e::Child portrait({kBin + "/PelionPFD", "--listen", kPanelIp, "--allow", kBridgeIp, "--port", portrait_port},
                      {"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                       "PELION_NAVDATA_URL=https://127.0.0.1:1/"},
                      dir / "portrait.log");
  e2e::Child standby({kBin + "/VantrelOstra", "--windowed", "--listen", kPanelIp, "--allow", kBridgeIp, "--port",
                      standby_port, "--feedback-to", kBridgeIp + ":" + feedback_port, "--report-to",
                      kBridgeIp + ":" + report_port},
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, dir / "standby.log");
  ASSERT_TRUE(wait_for([&] { return has(standby, "[Ostra] Listening on " + kPanelIp + ":" + standby_port); }, 20s))
      << standby.output();
  e2e::Child bridge({kBin + "/sim-bridge", "--listen", kBridgeIp, "--allow", kPanelIp, "--to-standby",
                     kPanelIp + ":" + standby_port, "--to-portrait", kPanelIp + ":" + portrait_port,
                     "--feedback-port", feedback_port, "--report-port", report_port, "--rate", "10"},
                    {}, dir / "bridge.log");

  // Bridge to standby and back: the unit's feedback reaches the bridge on its own address.
  ASSERT_TRUE(wait_for([&] { return has(bridge, "feedback MODE=") && has(bridge, ";UNIT=A"); }, 30s))
      << bridge.output() << standby.output();

  // The portrait display boots on the bridge's data (16 s); the demo flight takes off.
  plat::Image screen;
  EXPECT_TRUE(wait_for([&] {
    screen = e2e::grab_screen(display, dir / "screen.png");
    return lit_share(screen) > 0.5;
  }, 60s)) << "screen kept in " << dir;
  ASSERT_TRUE(wait_for([&] { return has(bridge, "phase takeoff"); }, 60s)) << bridge.output();

  // A stranger tries everything: knob words, power off, a dark portrait screen.
  plat::UdpSocket stranger;
  ASSERT_TRUE(stranger.bind(kStrangerIp, 0));
  const size_t before = bridge.output().size();
  for (int i = 0; i < 200; ++i) {
    stranger.send_to(kPanelIp, static_cast<uint16_t>(std::stoi(standby_port)), "CMD=encoderpress;CMD=powerhold;PWR=0");
    stranger.send_to(kPanelIp, static_cast<uint16_t>(std::stoi(portrait_port)), "power_mode=0");
  }
  EXPECT_TRUE(wait_for([&] { return has(standby, "[Ostra] UDP: dropped 1 datagram from 127.0.0.5"); }, 10s))
      << standby.output();
  EXPECT_TRUE(wait_for([&] { return has(portrait, "[UDP] dropped 1 datagram from 127.0.0.5"); }, 10s))
      << portrait.output();
  std::this_thread::sleep_for(1s);
  // Nothing changed: no menu, no power off on the standby, the portrait screen still lit.
  for (const char* mode : {"feedback MODE=MENU", "feedback MODE=OFF"}) {
    EXPECT_EQ(bridge.output().find(mode, before), std::string::npos) << bridge.output();
  }
  screen = e2e::grab_screen(display, dir / "screen.png");
  EXPECT_GT(lit_share(screen), 0.5) << "screen kept in " << dir;

  // The pilot's knob on a computer the standby trusts (the bridge's) still acts, and the
  // change goes back through the bridge to the flight: menu, then the altitude edit.
  plat::UdpSocket knob;
  ASSERT_TRUE(knob.bind(kBridgeIp, 0));
  const auto turn = [&](const char* word) {
    knob.send_to(kPanelIp, static_cast<uint16_t>(std::stoi(standby_port)), std::string("CMD=") + word);
    std::this_thread::sleep_for(100ms);
  };
  for (const char* word : {"encoderpress", "encoderright", "encoderright", "encoderpress", "encoderright"}) turn(word);
  EXPECT_TRUE(wait_for([&] { return has(bridge, ";UNIT=A  (new target, echoed)"); }, 10s)) << bridge.output();
  EXPECT_TRUE(has(bridge, "feedback MODE=MENU;UNIT=A")) << bridge.output();

  // Nothing ever answered the stranger.
  stranger.set_recv_timeout(0.2);
  EXPECT_EQ(stranger.recv().status, plat::UdpSocket::RecvStatus::Timeout);
  EXPECT_TRUE(portrait.running());
  EXPECT_TRUE(standby.running());

  bridge.stop();
  standby.stop();
  portrait.stop();
  xvfb.reset();
  if (!::testing::Test::HasFailure()) fs::remove_all(dir);
}

// Each program refuses to listen beyond loopback without an allow list, and refuses a
// malformed address or a name that does not resolve, with status 2 and the reason.
TEST(CockpitOnSeveralComputers, RefusesUnsafeOrMalformedSettingsAtStart) {
  struct Case {
    std::vector<std::string> argv;
    const char* says;
  };
  const std::string st = kBin + "/VantrelOstra", pf = kBin + "/PelionPFD", br = kBin + "/sim-bridge";
  const Case cases[] = {
      {{st, "--windowed", "--listen", "0.0.0.0"}, "--allow ADDR[/MASK]"},
      {{pf, "--listen", "0.0.0.0"}, "--allow ADDR[/MASK]"},
      {{br, "--listen", "0.0.0.0"}, "--allow ADDR[/MASK]"},
      {{st, "--windowed", "--listen", "127.1"}, "is not an IPv4 address"},
      {{pf, "--allow", "192.168.1.20/24"}, "write 192.168.1.0/24"},
      {{st, "--windowed", "--feedback-to", "[::1]:49053"}, "IPv6"},
      {{st, "--windowed", "--report-to", "127.0.0.1:0"}, "1-65535"},
      {{br, "--to-standby", "no-such-host.invalid"}, "cannot resolve 'no-such-host.invalid'"},
      {{br, "--to-portrait", "127.0.0.4:70000"}, "1-65535"},
  };
  for (const auto& c : cases) {
    e2e::Child p(c.argv, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    const auto status = p.wait_exit(20s);
    EXPECT_EQ(status, 2) << c.argv[0] << " " << c.argv.back() << "\n" << p.output();
    EXPECT_NE(p.output().find(c.says), std::string::npos) << p.output();
  }
}

}  // namespace
