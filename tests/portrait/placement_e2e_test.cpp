// End to end: PelionPFD finds the 720 x 1280 panel among X's outputs and lies exactly over
// it, or stops when there is none.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/x11.hpp"

namespace {

using namespace std::chrono_literals;

uint16_t unused_udp_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

std::unique_ptr<e2e::Child> start_pfd(int display) {
  // Opened off the panel's corner, so only the placement can bring it there. Nav data
  // fetches go to a closed loopback port.
  return std::make_unique<e2e::Child>(
      std::vector<std::string>{std::string(TEST_BIN_DIR) + "/PelionPFD", "--port", std::to_string(unused_udp_port())},
      std::vector<std::string>{"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                               "SDL_VIDEO_WINDOW_POS=40,60", "PELION_NAVDATA_URL=https://127.0.0.1:1/"});
}

TEST(PortraitPlacement, LiesExactlyOverThePortraitPanel) {
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 720, 1280, 250 + ::getpid() % 40);
  ASSERT_TRUE(xvfb) << "no X server could start";
  auto pfd = start_pfd(display);
  std::optional<e2e::WindowPlace> place;
  for (int i = 0; i < 400; ++i) {
    if (pfd->output().find("Window positioned successfully") != std::string::npos) {
      place = e2e::window_place(display, "Tolvar_Marlo");
      if (place == e2e::WindowPlace{0, 0, 720, 1280}) break;
    }
    if (!pfd->running()) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(pfd->running()) << pfd->output();
  EXPECT_EQ(place, (e2e::WindowPlace{0, 0, 720, 1280})) << pfd->output();
  pfd->stop();
}

TEST(PortraitPlacement, LandscapeScreenIsNoPanel) {
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 1280, 720, 250 + ::getpid() % 40);
  ASSERT_TRUE(xvfb) << "no X server could start";
  auto pfd = start_pfd(display);
  const auto status = pfd->wait_exit(30s);
  ASSERT_TRUE(status.has_value()) << pfd->output();
  EXPECT_NE(*status, 0);
  const std::string out = pfd->output();
  EXPECT_NE(out.find("Marlo display not found: no monitor of exactly 720x1280"), std::string::npos) << out;
  EXPECT_EQ(out.find("Loading navdata"), std::string::npos) << out;
}

}  // namespace
