// End to end: PelionPFD finds the 720 x 1280 panel among X's outputs and lies exactly over
// it; without one it opens a scaled window, or stops when asked to.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/x11.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

uint16_t unused_udp_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

// Nav data fetches go to a closed loopback port. `at_40_60` opens the window off the
// panel's corner, so only the placement can bring it there.
std::unique_ptr<e2e::Child> start_pfd(int display, const std::vector<std::string>& args = {}, bool at_40_60 = false,
                                      const fs::path& program = fs::path(TEST_BIN_DIR) / "PelionPFD") {
  std::vector<std::string> argv{program.string(), "--port", std::to_string(unused_udp_port())};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env{"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                               "PELION_NAVDATA_URL=https://127.0.0.1:1/"};
  if (at_40_60) env.push_back("SDL_VIDEO_WINDOW_POS=40,60");
  return std::make_unique<e2e::Child>(argv, env);
}

TEST(PortraitPlacement, LiesExactlyOverThePortraitPanel) {
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 720, 1280, 250 + ::getpid() % 40);
  ASSERT_TRUE(xvfb) << "no X server could start";
  auto pfd = start_pfd(display, {}, true);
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

// A desktop without the panel: a scaled window, said on the console and, in its first
// seconds, on the picture, whose frame lies wholly on the screen.
TEST(PortraitPlacement, LandscapeScreenGetsAScaledWindowThatSaysSo) {
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 1280, 720, 250 + ::getpid() % 40);
  ASSERT_TRUE(xvfb) << "no X server could start";
  const fs::path dir = fs::temp_directory_path() / ("pelion_fallback_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto pfd = start_pfd(display);
  std::optional<e2e::WindowPlace> place;
  long lit = 0;
  for (int i = 0; i < 300 && pfd->running() && lit == 0; ++i) {
    std::this_thread::sleep_for(100ms);
    place = e2e::window_place(display, "Tolvar_Marlo");
    if (!place) continue;
    // Before any data the screen is black but for the notice.
    const plat::Image screen = e2e::grab_screen(display, dir / "screen.png");
    for (int y = place->y; y < place->y + place->h && y < screen.height(); ++y)
      for (int x = place->x; x < place->x + place->w && x < screen.width(); ++x)
        if (const auto c = screen.pixel(x, y); c.r > 128 && c.g > 128 && c.b > 128) ++lit;
  }
  ASSERT_TRUE(pfd->running()) << pfd->output();
  ASSERT_TRUE(place.has_value()) << pfd->output();
  EXPECT_EQ(*place, (e2e::WindowPlace{0, 0, 405, 720})) << pfd->output();
  EXPECT_GT(lit, 100) << "no notice on the picture";
  const std::string out = pfd->output();
  EXPECT_NE(out.find("Marlo display not found: no monitor of exactly 720x1280"), std::string::npos) << out;
  EXPECT_NE(out.find("opening a scaled window instead"), std::string::npos) << out;
  pfd->stop();
  fs::remove_all(dir);
}

// The clear stop, asked for by option or by the settings file: before the nav data.
TEST(PortraitPlacement, RequiredDisplayStopsWithoutThePanel) {
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, 1280, 720, 250 + ::getpid() % 40);
  ASSERT_TRUE(xvfb) << "no X server could start";
  // The key in the settings file of a portable copy, which is beside the program.
  const fs::path dir = fs::temp_directory_path() / ("pelion_required_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(TEST_BIN_DIR) / "PelionPFD", dir / "PelionPFD", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "PelionPFD.json") << "{\"require_display\": true}\n";
  const fs::path built = fs::path(TEST_BIN_DIR) / "PelionPFD";
  for (const auto& [how, args, program] : {std::tuple{"option", std::vector<std::string>{"--require-display"}, built},
                                           std::tuple{"settings key", std::vector<std::string>{}, dir / "PelionPFD"}}) {
    SCOPED_TRACE(how);
    auto pfd = start_pfd(display, args, false, program);
    const auto status = pfd->wait_exit(30s);
    ASSERT_TRUE(status.has_value()) << pfd->output();
    EXPECT_NE(*status, 0);
    const std::string out = pfd->output();
    EXPECT_NE(out.find("Marlo display not found: no monitor of exactly 720x1280"), std::string::npos) << out;
    EXPECT_EQ(out.find("Loading navdata"), std::string::npos) << out;
  }
  fs::remove_all(dir);
}

}  // namespace
