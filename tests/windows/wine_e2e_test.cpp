// The Windows builds of both instruments (build-windows/, from scripts/windows) run under
// Wine on an X server of their own, take their state as datagrams sent from here to
// 127.0.0.1, and must draw the frame the Linux build draws for the same state.
//
// Each program runs from a fresh folder holding only the executable and its fonts\ (as
// when unzipped), so a configuration saved by other tests cannot change the picture.
// Tolerance: at most 0.5% of the window's pixels may differ by more than 48 in a colour
// channel (font rasterising); the instrument's big areas must match exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

fs::path windows_bin() {
  if (const char* env = std::getenv("COCKPIT_WINDOWS_BIN"); env && *env) return env;
  return WINDOWS_BIN_DIR;
}

std::string wine_program() {
  for (const char* p : {"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"})
    if (fs::exists(p)) return p;
  return {};
}

uint16_t free_udp_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

struct Instrument {
  std::string exe;     // without .exe
  std::string title;   // its window's title
  std::vector<std::string> args;
  std::string state;   // sent every 300 ms
  std::chrono::seconds settle;
  plat::Color sky;     // a pixel of the sky at (sky_x, sky_y) once the state is drawn
  int sky_x, sky_y;
};

const Instrument kStandby{
    "VantrelOstra", "VantrelOstra", {"--windowed", "--noboot"},
    "PWR=1;PAGE=PFD;PITCH=5;ROLL=-10;IAS=120;ALT=4500;VSI=500;HDG=90;BARO=29.92", 4s, {}, 0, 0};
const Instrument kPortrait{
    "PelionPFD", "Tolvar_Marlo", {"--windowed"},
    "power_mode=1|pitch=0|roll=0|to_from_state=1|cdi_norm=1.5|gs_norm=99", 18s, {2, 85, 165}, 250, 200};

struct Frame {
  plat::Image screen;
  e2e::WindowPlace place{};
};

class WineE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    wine_ = wine_program();
    if (wine_.empty()) GTEST_SKIP() << "wine is not installed";
    if (!fs::exists(windows_bin() / "VantrelOstra.exe"))
      GTEST_SKIP() << "no Windows build in " << windows_bin() << " (scripts/windows builds it)";
    // A folder per test: a failed one keeps its frames and logs for a look.
    dir_ = fs::temp_directory_path() /
           ("wine_e2e_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    xvfb_ = e2e::start_xvfb(display_, 1280, 1400, 170 + getpid() % 40);
    ASSERT_TRUE(xvfb_) << "no X server could start";
  }
  void TearDown() override {
    app_.reset();
    xvfb_.reset();
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // A folder with only the program and its fallback fonts.
  fs::path install(const fs::path& program, const std::string& name) {
    const fs::path to = dir_ / name;
    fs::create_directories(to);
    fs::copy_file(program, to / program.filename(), fs::copy_options::overwrite_existing);
    if (fs::exists(program.parent_path() / "fonts"))
      fs::copy(program.parent_path() / "fonts", to / "fonts", fs::copy_options::recursive);
    return to / program.filename();
  }

  Frame run(const Instrument& in, bool windows) {
    const uint16_t port = free_udp_port();
    std::vector<std::string> argv, env{"DISPLAY=:" + std::to_string(display_)};
    if (windows) {
      const fs::path exe = install(windows_bin() / (in.exe + ".exe"), "windows");
      argv = {wine_, exe.string()};
      const char* prefix = std::getenv("WINEPREFIX");
      env.push_back("WINEPREFIX=" + std::string(prefix && *prefix ? prefix : (dir_ / "wineprefix").string()));
      env.push_back("WINEDEBUG=-all");
      env.push_back("SDL_VIDEODRIVER=windows");
      env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    } else {
      argv = {install(fs::path(TEST_BIN_DIR) / in.exe, "linux").string()};
      env.push_back("SDL_VIDEODRIVER=x11");
    }
    for (const std::string& a : in.args) argv.push_back(a);
    argv.insert(argv.end(), {"--port", std::to_string(port)});
    // Nav data fetches go to a closed loopback port.
    env.push_back("PELION_NAVDATA_URL=https://127.0.0.1:1/");
    const fs::path log = dir_ / (in.exe + (windows ? "-windows.log" : "-linux.log"));
    app_ = std::make_unique<e2e::Child>(argv, env, log);

    plat::UdpSocket tx;
    Frame f;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown{};
    while (std::chrono::steady_clock::now() - start < 120s && app_->running()) {
      tx.send_to("127.0.0.1", port, in.state);
      std::this_thread::sleep_for(300ms);
      const auto place = e2e::window_place(display_, in.title);
      if (!place) continue;
      if (shown == std::chrono::steady_clock::time_point{}) shown = std::chrono::steady_clock::now();
      // From the window's first appearance on: boot, then a settled frame.
      if (std::chrono::steady_clock::now() - shown < in.settle) continue;
      f.place = *place;
      f.screen = e2e::grab_screen(display_, dir_ / "screen.png");
      if (!f.screen.empty()) {
        plat::save_png(f.screen, (dir_ / (in.exe + (windows ? "-windows.png" : "-linux.png"))).string());
        break;
      }
    }
    EXPECT_TRUE(app_->running()) << in.exe << " stopped; see " << log;
    app_.reset();
    return f;
  }

  void compare(const Instrument& in) {
    const Frame lin = run(in, false);
    const Frame win = run(in, true);
    ASSERT_FALSE(lin.screen.empty()) << "no Linux frame; see " << dir_;
    ASSERT_FALSE(win.screen.empty()) << "no Windows frame; see " << dir_;
    ASSERT_EQ(win.place.w, lin.place.w);
    ASSERT_EQ(win.place.h, lin.place.h);
    if (in.sky_x || in.sky_y) {
      const plat::Color s = win.screen.pixel(win.place.x + in.sky_x, win.place.y + in.sky_y);
      EXPECT_TRUE(s.r == in.sky.r && s.g == in.sky.g && s.b == in.sky.b) << "no sky in the Windows frame";
    }
    long differ = 0, coloured = 0;
    for (int y = 0; y < lin.place.h; ++y) {
      for (int x = 0; x < lin.place.w; ++x) {
        const plat::Color a = lin.screen.pixel(lin.place.x + x, lin.place.y + y);
        const plat::Color b = win.screen.pixel(win.place.x + x, win.place.y + y);
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        if (d > 48) ++differ;
        if (a.r != a.g || a.g != a.b) ++coloured;
      }
    }
    const long total = static_cast<long>(lin.place.w) * lin.place.h;
    EXPECT_GT(coloured, total / 10) << "the Linux frame shows no instrument; see " << dir_;
    EXPECT_LE(differ * 200, total) << differ << " of " << total << " pixels differ; frames kept in " << dir_;
  }

  std::string wine_;
  fs::path dir_;
  int display_ = 0;
  std::unique_ptr<e2e::Child> xvfb_, app_;
};

}  // namespace

TEST_F(WineE2E, StandbyDrawsTheLinuxFrame) { compare(kStandby); }

TEST_F(WineE2E, PortraitDrawsTheLinuxFrame) { compare(kPortrait); }
