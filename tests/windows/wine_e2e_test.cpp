// The Windows builds of both instruments (build-windows/, from scripts/windows) run under
// Wine on an X server of their own, take their state as datagrams sent from here to
// 127.0.0.1, and must draw the frame the Linux build draws for the same state.
//
// The Windows programs run as a user has them: the zip is packed from the build and
// unpacked into an empty folder per test, and started from there with nothing else on
// Wine's path. A fresh folder also keeps configurations saved by other tests out.
// Tolerance: at most 0.5% of the window's pixels may differ by more than 48 in a colour
// channel (font rasterising); the instrument's big areas must match exactly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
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

std::string first_existing(std::initializer_list<const char*> paths) {
  for (const char* p : paths)
    if (fs::exists(p)) return p;
  return {};
}

std::string wine_program() { return first_existing({"/usr/lib/wine/wine64", "/usr/bin/wine64", "/usr/bin/wine"}); }

std::string wineserver_program() {
  return first_existing({"/usr/lib/wine/wineserver64", "/usr/bin/wineserver", "/usr/lib/wine/wineserver"});
}

// The zip, packed once per run from build-windows/ by the packaging script into a folder
// removed when the run ends.
struct PackedZip {
  fs::path dir, zip;
  PackedZip() : dir(fs::temp_directory_path() / ("wine_e2e_zip_" + std::to_string(getpid()))) {
    fs::create_directories(dir);
    const std::string cmd = "bash '" + std::string(PACKAGE_SCRIPT) + "' '" + dir.string() + "' >'" +
                            (dir / "package.log").string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0) return;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".zip") zip = e.path();
  }
  ~PackedZip() {
    std::error_code ec;
    if (!zip.empty()) fs::remove_all(dir, ec);  // a failed pack keeps its log
  }
};

const PackedZip& windows_zip() {
  static const PackedZip packed;
  return packed;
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
    if (!fs::exists(fs::path(WINDOWS_BIN_DIR) / "VantrelOstra.exe"))
      GTEST_SKIP() << "no Windows build in " << WINDOWS_BIN_DIR << " (scripts/windows builds it)";
    // A folder per test: a failed one keeps its frames and logs for a look.
    dir_ = fs::temp_directory_path() /
           ("wine_e2e_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The test ends its prefix's server between programs, so it takes only a prefix it
    // was handed for that (scripts/windows_test.sh's, set up once); never WINEPREFIX.
    const char* prefix = std::getenv("WINE_E2E_PREFIX");
    prefix_ = prefix && *prefix ? fs::path(prefix) : dir_ / "wineprefix";
    xvfb_ = e2e::start_xvfb(display_, 1280, 1400, 170 + getpid() % 40);
    ASSERT_TRUE(xvfb_) << "no X server could start";
  }
  void TearDown() override {
    app_.reset();
    end_wineserver();
    xvfb_.reset();
    if (!HasFailure() && !dir_.empty()) fs::remove_all(dir_);
  }

  // Wine's desktop takes its monitors from the X server it started on and keeps them while
  // the prefix's server runs: a server left from another display would size the windows by
  // that display. Ending it lets the next program start one on this test's X server.
  void end_wineserver() const {
    const std::string server = wineserver_program();
    if (server.empty()) return;
    e2e::Child k({server, "-k"}, {"WINEPREFIX=" + prefix_.string()});
    k.wait_exit(30s);
  }

  // The zip unpacked into a folder of its own: the folder holding the programs.
  fs::path unpack_zip() {
    const fs::path& zip = windows_zip().zip;
    EXPECT_FALSE(zip.empty()) << "the zip could not be packed; see " << windows_zip().dir / "package.log";
    if (zip.empty()) return {};
    const fs::path to = dir_ / "unzipped";
    fs::create_directories(to);
    e2e::Child unzip({"/usr/bin/unzip", "-q", zip.string(), "-d", to.string()});
    EXPECT_EQ(unzip.wait_exit(60s), 0) << "unzip failed";
    for (const auto& e : fs::directory_iterator(to))
      if (e.is_directory()) return e.path();
    return {};
  }

  std::vector<std::string> wine_env() const {
    return {"DISPLAY=:" + std::to_string(display_), "WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all",
            "SDL_VIDEODRIVER=windows", "WINEDLLOVERRIDES=mscoree,mshtml="};
  }

  // A folder with only the Linux program and its fallback fonts.
  fs::path install_linux(const std::string& exe) {
    const fs::path program = fs::path(TEST_BIN_DIR) / exe, to = dir_ / "linux";
    fs::create_directories(to);
    fs::copy_file(program, to / exe, fs::copy_options::overwrite_existing);
    if (fs::exists(program.parent_path() / "fonts"))
      fs::copy(program.parent_path() / "fonts", to / "fonts", fs::copy_options::recursive);
    return to / exe;
  }

  Frame run(const Instrument& in, bool windows) {
    const uint16_t port = free_udp_port();
    std::vector<std::string> argv, env;
    if (windows) {
      const fs::path folder = unpack_zip();
      if (folder.empty()) return {};
      end_wineserver();
      argv = {wine_, (folder / (in.exe + ".exe")).string()};
      env = wine_env();
    } else {
      argv = {install_linux(in.exe).string()};
      env = {"DISPLAY=:" + std::to_string(display_), "SDL_VIDEODRIVER=x11"};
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
  fs::path dir_, prefix_;
  int display_ = 0;
  std::unique_ptr<e2e::Child> xvfb_, app_;
};

}  // namespace

TEST_F(WineE2E, StandbyDrawsTheLinuxFrame) { compare(kStandby); }

TEST_F(WineE2E, PortraitDrawsTheLinuxFrame) { compare(kPortrait); }

// Lettering pixels of `lit` colour inside a rectangle of the screen.
long count_in(const plat::Image& screen, int x0, int y0, int w, int h, const std::function<bool(plat::Color)>& lit) {
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(screen.height(), y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(screen.width(), x0 + w); ++x)
      if (lit(screen.pixel(x, y))) ++n;
  return n;
}

// Started as a double-click starts it, on a desktop without its panel whose windows have
// frames (Wine's own desktop draws them): a scaled window with the whole frame, title bar
// included, on the work area, and the notice that says why on its picture.
TEST_F(WineE2E, PortraitWithoutItsPanelOpensWhollyOnAFramedDesktop) {
  const fs::path folder = unpack_zip();
  ASSERT_FALSE(folder.empty());
  end_wineserver();
  const fs::path log = dir_ / "PelionPFD-desktop.log";
  std::vector<std::string> env = wine_env();
  env.push_back("PELION_NAVDATA_URL=https://127.0.0.1:1/");
  app_ = std::make_unique<e2e::Child>(
      std::vector<std::string>{wine_, "explorer", "/desktop=e2e,1024x768", (folder / "PelionPFD.exe").string(),
                               "--port", std::to_string(free_udp_port())},
      env, log);
  // "Window 419x745 at 3,23 (frame 23,3,3,3; usable area 1024x768 at 0,0)"
  const std::regex line(R"(Window (\d+)x(\d+) at (-?\d+),(-?\d+) \(frame (\d+),(\d+),(\d+),(\d+); usable area (\d+)x(\d+) at (-?\d+),(-?\d+)\))");
  std::smatch m;
  std::string out;
  long lit = 0;
  for (int i = 0; i < 400 && lit <= 100; ++i) {
    std::this_thread::sleep_for(300ms);
    out = app_->output();
    if (!std::regex_search(out, m, line)) continue;
    // The desktop is one X window at the screen's corner: desktop and screen coordinates agree.
    const plat::Image screen = e2e::grab_screen(display_, dir_ / "desktop.png");
    if (screen.empty()) continue;
    lit = count_in(screen, std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[1]), std::stoi(m[2]),
                   [](plat::Color c) { return c.r > 128 && c.g > 128 && c.b > 128; });
  }
  ASSERT_TRUE(std::regex_search(out, m, line)) << "no window line; see " << log;
  const auto n = [&m](int i) { return std::stoi(m[i]); };
  const int w = n(1), h = n(2), x = n(3), y = n(4), top = n(5), left = n(6), bottom = n(7), right = n(8);
  const int aw = n(9), ah = n(10), ax = n(11), ay = n(12);
  EXPECT_GT(top, 0) << "no title bar: the test needs a framed desktop; see " << log;
  EXPECT_LT(h, 768) << "not scaled to the desktop";
  EXPECT_GE(x - left, ax);
  EXPECT_GE(y - top, ay) << "the title bar is above the work area";
  EXPECT_LE(x + w + right, ax + aw);
  EXPECT_LE(y + h + bottom, ay + ah);
  EXPECT_NE(out.find("opening a scaled window instead"), std::string::npos) << out;
  EXPECT_GT(lit, 100) << "no notice on the picture; see " << dir_;
}

// A port another program holds is said on the standby's own screen until it is free.
TEST_F(WineE2E, StandbySaysAPortInUseOnItsScreen) {
  const fs::path folder = unpack_zip();
  ASSERT_FALSE(folder.empty());
  end_wineserver();
  auto holder = std::make_unique<plat::UdpSocket>();
  ASSERT_TRUE(holder->bind("127.0.0.1", 0)) << holder->error();
  const fs::path log = dir_ / "VantrelOstra-port.log";
  app_ = std::make_unique<e2e::Child>(
      std::vector<std::string>{wine_, (folder / "VantrelOstra.exe").string(), "--windowed", "--noboot", "--port",
                               std::to_string(holder->local_port())},
      wine_env(), log);
  const auto amber = [](plat::Color c) { return c.r > 200 && c.g > 100 && c.g < 200 && c.b < 80; };
  const auto grab_until = [&](const std::function<bool(long)>& done) -> std::optional<long> {
    std::optional<long> last;
    for (int i = 0; i < 300 && app_->running(); ++i) {
      std::this_thread::sleep_for(300ms);
      const auto place = e2e::window_place(display_, "VantrelOstra");
      if (!place) continue;
      const plat::Image screen = e2e::grab_screen(display_, dir_ / "screen.png");
      if (screen.empty()) continue;
      last = count_in(screen, place->x, place->y, place->w, place->h, amber);
      if (done(*last)) break;
    }
    return last;
  };
  const auto held = grab_until([](long n) { return n > 100; });
  ASSERT_TRUE(held.has_value()) << "no window; see " << log;
  EXPECT_GT(*held, 100) << "the bind failure is not on the screen; see " << dir_;
  holder.reset();
  const auto freed = grab_until([](long n) { return n == 0; });
  ASSERT_TRUE(freed.has_value());
  EXPECT_EQ(*freed, 0) << "the message stayed after the bind; see " << dir_;
}

// Every program of the zip starts from the unpacked folder alone and answers --help.
TEST_F(WineE2E, EveryProgramOfTheZipStartsFromItsFolder) {
  const fs::path folder = unpack_zip();
  ASSERT_FALSE(folder.empty());
  for (const char* exe : {"VantrelOstra", "PelionPFD", "sim-bridge", "ostra-serial-host"}) {
    SCOPED_TRACE(exe);
    const fs::path log = dir_ / (std::string(exe) + "-help.log");
    e2e::Child app({wine_, (folder / (std::string(exe) + ".exe")).string(), "--help"}, wine_env(), log);
    EXPECT_EQ(app.wait_exit(120s), 0) << "see " << log;
    EXPECT_NE(app.output().find("--"), std::string::npos) << "no options listed; see " << log;
  }
}
