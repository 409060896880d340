// End to end: a listening port another program holds is said on each instrument's own
// screen (the standby under "Waiting for connection", the portrait in its notice box over
// a black screen), and the words go once the port is free and the retry binds it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/param_name.hpp"
#include "support/process.hpp"
#include "support/x11.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Case {
  const char* what;
  std::string exe;
  std::string title;
  std::vector<std::string> args;
  int screen_w, screen_h;
  // A pixel of the message's lettering: nothing else on the screen has it before data.
  std::function<bool(plat::Color)> lettering;
};

bool amber(plat::Color c) { return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 80; }
bool light(plat::Color c) { return c.r > 128 && c.g > 128 && c.b > 128; }

const Case kCases[] = {
    {"Standby", "VantrelOstra", "VantrelOstra", {"--windowed", "--noboot"}, 1280, 1024, amber},
    // On a 720 x 1280 screen the portrait lies over it as on its panel: no other notice.
    {"Portrait", "PelionPFD", "Tolvar_Marlo", {}, 720, 1280, light},
};

class PortInUse : public ::testing::TestWithParam<Case> {};

// Lettering pixels inside the instrument's window.
long lettering_in(const plat::Image& screen, const e2e::WindowPlace& p, const Case& c) {
  long n = 0;
  for (int y = std::max(0, p.y); y < std::min(screen.height(), p.y + p.h); ++y)
    for (int x = std::max(0, p.x); x < std::min(screen.width(), p.x + p.w); ++x)
      if (c.lettering(screen.pixel(x, y))) ++n;
  return n;
}

TEST_P(PortInUse, SaidOnTheScreenUntilThePortIsFree) {
  const Case& c = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("port_in_use_" + std::to_string(getpid()) + "_" + c.what);
  fs::create_directories(dir);
  int display = 0;
  auto xvfb = e2e::start_xvfb(display, c.screen_w, c.screen_h, 200 + getpid() % 40);
  ASSERT_TRUE(xvfb) << "no X server could start";

  // Another program's socket on the instrument's port, which a bound-0 port keeps clear
  // of parallel runs.
  auto holder = std::make_unique<plat::UdpSocket>();
  ASSERT_TRUE(holder->bind("127.0.0.1", 0)) << holder->error();
  const uint16_t port = holder->local_port();
  std::vector<std::string> argv{std::string(TEST_BIN_DIR) + "/" + c.exe, "--port", std::to_string(port)};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  e2e::Child app(argv,
                 {"DISPLAY=:" + std::to_string(display), "SDL_VIDEODRIVER=x11",
                  "PELION_NAVDATA_URL=https://127.0.0.1:1/", "XDG_CONFIG_HOME=" + (dir / "config").string()},
                 dir / "app.log");

  // Grabs until `done` holds for the window's pixels, or 40 s.
  const auto grab_until = [&](const std::function<bool(long)>& done) -> std::optional<long> {
    std::optional<long> last;
    for (int i = 0; i < 200 && app.running(); ++i) {
      std::this_thread::sleep_for(200ms);
      const auto place = e2e::window_place(display, c.title);
      if (!place) continue;
      const plat::Image screen = e2e::grab_screen(display, dir / "screen.png");
      if (screen.empty()) continue;
      last = lettering_in(screen, *place, c);
      if (done(*last)) break;
    }
    return last;
  };
  const auto held = grab_until([](long n) { return n > 100; });
  ASSERT_TRUE(app.running()) << app.output();
  ASSERT_TRUE(held.has_value()) << "no window; see " << dir;
  EXPECT_GT(*held, 100) << "the bind failure is not on the screen; see " << dir;
  EXPECT_NE(app.output().find(std::to_string(port)), std::string::npos) << app.output();

  holder.reset();   // the next retry (every 3 s) binds it
  const auto freed = grab_until([](long n) { return n == 0; });
  ASSERT_TRUE(freed.has_value());
  EXPECT_EQ(*freed, 0) << "the message stayed after the bind; see " << dir;
  EXPECT_NE(app.output().find("of trying"), std::string::npos) << app.output();
  app.stop();
  xvfb.reset();
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(BothInstruments, PortInUse, ::testing::ValuesIn(kCases), test_support::NameFromWhat{});

}  // namespace
