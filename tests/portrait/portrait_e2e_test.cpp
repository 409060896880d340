// End to end: the real PelionPFD under its own X server on a 720 x 1280 screen, fed over
// loopback, checked by a screen grab after the boot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/render.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelion::test::same_rgb;

uint16_t free_udp_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

}  // namespace

TEST(PortraitE2E, BootsAndDrawsTheStateUnderX) {
  const fs::path dir = fs::temp_directory_path() / ("pelion_e2e_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 720, 1280, 140 + getpid() % 50);
  ASSERT_TRUE(xvfb) << "no X server could start";
  const uint16_t port = free_udp_port();
  e2e::Child pfd({std::string(TEST_BIN_DIR) + "/PelionPFD", "--port", std::to_string(port)},
            {"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
             // Nav data fetches go to a closed loopback port: tests never reach the public mirror.
             "PELION_NAVDATA_URL=https://127.0.0.1:1/"}, dir / "pfd.log");

  // The same state again and again: whichever datagram arrives first switches the power on,
  // and repeats do not restart the boot.
  plat::UdpSocket tx;
  const std::string state = "power_mode=1|pitch=0|roll=0|to_from_state=1|cdi_norm=1.5|gs_norm=99";
  const fs::path shot = dir / "screen.png";
  const std::string grab = "xwd -root -display :" + std::to_string(display) + " | convert xwd:- png:" + shot.string();
  // The boot takes 16 s from the first datagram; start-up time on a busy machine comes on
  // top, so grab once a second after that until the instruments show.
  plat::Image img;
  const auto start = std::chrono::steady_clock::now();
  for (int tick = 0; std::chrono::steady_clock::now() - start < 45s; ++tick) {
    ASSERT_TRUE(pfd.running()) << "PelionPFD stopped; see " << dir / "pfd.log";
    tx.send_to("127.0.0.1", port, state);
    std::this_thread::sleep_for(250ms);
    if (std::chrono::steady_clock::now() - start < 16s || tick % 4 != 0) continue;
    ASSERT_EQ(std::system(grab.c_str()), 0);
    img = plat::load_png(shot.string());
    if (!img.empty() && same_rgb(img.pixel(250, 200), {2, 85, 165})) break;
  }
  pfd.stop();
  xvfb->stop();

  ASSERT_EQ(img.width(), 720);
  ASSERT_EQ(img.height(), 1280);
  EXPECT_TRUE(same_rgb(img.pixel(250, 200), {2, 85, 165}));      // sky
  EXPECT_TRUE(same_rgb(img.pixel(250, 450), {176, 51, 20}));     // ground
  EXPECT_TRUE(same_rgb(img.pixel(150, 297), {240, 240, 240}));   // horizon row at zero pitch
  EXPECT_TRUE(same_rgb(img.pixel(490, 563), {255, 255, 0}));     // off-scale course diamond
  EXPECT_TRUE(same_rgb(img.pixel(10, 545), {32, 32, 32}));       // air data bar
  if (!HasFailure()) fs::remove_all(dir);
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
