// End to end: the real PelionPFD under its own X server on a 720 x 1280 screen, fed over
// loopback, checked by screen grabs after the boot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/render.hpp"
#include "support/straddle.hpp"
#include "support/x11.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelion::test::same_rgb;

uint16_t free_udp_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

const plat::Color kSky{2, 85, 165}, kGround{176, 51, 20}, kYellow{255, 255, 0};

// The same state again and again: whichever datagram arrives first switches the power on,
// and repeats do not restart the boot. An off-scale course diamond, zero pitch.
const std::string kBootState = "power_mode=1|pitch=0|roll=0|to_from_state=1|cdi_norm=1.5|gs_norm=99";

// The display on an X server of its own; nav data fetches go to a closed loopback port,
// so tests never reach the public mirror.
class PortraitUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pelion_e2e_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    xvfb_ = e2e::start_xvfb(display_, 720, 1280, 140 + getpid() % 50);
    ASSERT_TRUE(xvfb_) << "no X server could start";
  }
  void TearDown() override {
    pfd_.reset();  // the program before its X server
    xvfb_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  std::vector<std::string> command() const {
    return {std::string(TEST_BIN_DIR) + "/PelionPFD", "--port", std::to_string(port_)};
  }
  std::vector<std::string> environment() const {
    return {"DISPLAY=:" + std::to_string(display_), "SDL_VIDEODRIVER=x11", "PELION_NAVDATA_URL=https://127.0.0.1:1/"};
  }
  void send(const std::string& datagram) { tx_.send_to("127.0.0.1", port_, datagram); }

  // Sends `datagram` every 300 ms and, from `settle` on, grabs the screen after each send
  // until a grab shows what `shown` looks for or `limit` has passed. Gives the last grab.
  template <class Pred>
  plat::Image feed_until(const std::string& datagram, Pred shown, std::chrono::seconds limit,
                         std::chrono::seconds settle = 0s) {
    plat::Image img;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
      if (!pfd_->running()) break;
      send(datagram);
      std::this_thread::sleep_for(300ms);
      if (std::chrono::steady_clock::now() - start < settle) continue;
      img = e2e::grab_screen(display_, dir_ / "screen.png");
      if (!img.empty() && shown(img)) break;
    }
    return img;
  }
  // Boots the display to its instruments: 16 s from the first datagram, with start-up
  // time on a busy machine on top.
  plat::Image boot() {
    return feed_until(kBootState, [](const plat::Image& s) { return same_rgb(s.pixel(250, 200), kSky); }, 45s, 16s);
  }

  fs::path dir_;
  int display_ = 0;
  uint16_t port_ = free_udp_port();
  std::unique_ptr<e2e::Child> xvfb_, pfd_;
  plat::UdpSocket tx_;
};

}  // namespace

TEST_F(PortraitUnderX, BootsAndDrawsTheState) {
  pfd_ = std::make_unique<e2e::Child>(command(), environment(), dir_ / "pfd.log");
  const plat::Image img = boot();
  ASSERT_TRUE(pfd_->running()) << "PelionPFD stopped; see " << dir_ / "pfd.log";
  ASSERT_EQ(img.width(), 720);
  ASSERT_EQ(img.height(), 1280);
  EXPECT_TRUE(same_rgb(img.pixel(250, 200), kSky));
  EXPECT_TRUE(same_rgb(img.pixel(250, 450), kGround));
  EXPECT_TRUE(same_rgb(img.pixel(150, 297), {240, 240, 240}));   // horizon row at zero pitch
  EXPECT_TRUE(same_rgb(img.pixel(490, 563), kYellow));           // off-scale course diamond
  EXPECT_TRUE(same_rgb(img.pixel(10, 545), {32, 32, 32}));       // air data bar
}

// A bridge gone wrong: floods of bad datagrams, datagrams over the size limit, and a
// console nobody reads. The display drops them whole and still follows valid data.
TEST_F(PortraitUnderX, FollowsValidDataThroughFloodsWithItsConsoleUnread) {
  pfd_ = std::make_unique<e2e::Child>(command(), environment(), e2e::Child::UnreadPipe{});
  ASSERT_TRUE(same_rgb(boot().pixel(250, 200), kSky)) << "no instruments; screen kept in " << dir_;
  pfd_->fill_pipe();  // from here on every console write of the program would wait

  // The pitch in the over-long datagram is not applied, not even cut to -20: once the
  // diamond goes with the next datagram, the horizon is still where zero pitch puts it.
  send(e2e::straddling_datagram('|', "pitch=-20000"));
  plat::Image img = feed_until("to_from_state=0", [](const plat::Image& s) {
    return !same_rgb(s.pixel(490, 563), kYellow);
  }, 10s);
  EXPECT_FALSE(same_rgb(img.pixel(490, 563), kYellow));
  EXPECT_TRUE(same_rgb(img.pixel(250, 200), kSky));

  // Each flood, then a valid datagram that moves the horizon across (250, 200).
  const std::string unknown_keys = [] {
    std::string d;
    for (int i = 0; d.size() < 4080; ++i) d += "k" + std::to_string(i) + "=1|";
    return d;
  }();
  struct Flood {
    const char* name;
    std::string datagram;
    int count;
    std::string probe;
    plat::Color at_250_200;
  };
  const Flood floods[] = {
      {"20,000 datagrams of bad UTF-8", "pitch=0|\xff", 20000, "pitch=-10", kGround},
      {"3,000 over-long datagrams", e2e::straddling_datagram('|', "pitch=-20000"), 3000, "pitch=0", kSky},
      {"3,000 datagrams of 600 unknown keys", unknown_keys, 3000, "pitch=-10", kGround},
  };
  for (const Flood& f : floods) {
    SCOPED_TRACE(f.name);
    for (int i = 0; i < f.count; ++i) send(f.datagram);
    img = feed_until(f.probe, [&](const plat::Image& s) { return same_rgb(s.pixel(250, 200), f.at_250_200); }, 5s);
    EXPECT_TRUE(same_rgb(img.pixel(250, 200), f.at_250_200)) << "screen kept in " << dir_;
  }

  // Read at last, the console holds a few lines about the dropped datagrams, not thousands.
  std::string out;
  const auto until = std::chrono::steady_clock::now() + 10s;
  const std::string dropped = "[UDP] Error: datagram longer than 4096 bytes";
  while ((out = pfd_->output()).find(dropped) == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(out.find(dropped), std::string::npos) << out;
  size_t lines = 0;
  for (size_t at = 0; (at = out.find("[UDP] Error:", at)) != std::string::npos; ++at) ++lines;
  EXPECT_LT(lines, 100u) << out;
}

// A second display on the same port says so and runs on; the port stays with the first.
TEST(PortraitE2E, SecondInstanceOnThePortReportsTheBindFailure) {
  const uint16_t port = free_udp_port();
  const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "PELION_NAVDATA_URL=https://127.0.0.1:1/"};
  const std::vector<std::string> args = {std::string(TEST_BIN_DIR) + "/PelionPFD", "--windowed", "--port",
                                         std::to_string(port)};
  // Whether a socket holds the port, from the kernel's table (binding a probe would race).
  auto bound = [port] {
    std::ifstream in("/proc/net/udp");
    char want[16];
    std::snprintf(want, sizeof want, ":%04X ", port);
    for (std::string line; std::getline(in, line);)
      if (line.find(want) != std::string::npos) return true;
    return false;
  };
  e2e::Child first(args, env);
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!bound() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(first.running()) << first.output();
  ASSERT_TRUE(bound()) << first.output();
  e2e::Child second(args, env);
  while (second.output().find("[UDP] Error:") == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(second.output().find("[UDP] Error: bind 127.0.0.1:" + std::to_string(port) + ": Address already in use"),
            std::string::npos)
      << second.output();
  EXPECT_TRUE(first.running());
  plat::UdpSocket taker;
  EXPECT_FALSE(taker.bind("127.0.0.1", port));   // still the first one's
}
