// The packaged programs as a user gets them: unpacked from the .deb (dpkg -x) with a
// read-only program folder, and the arm64 build run under qemu-user, drawing the same
// frame as the amd64 build from the same datagrams. scripts/package --test unpacks the
// packages and names them in PACKAGE_ROOT and ARM64_ROOT; without them these tests skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

fs::path env_path(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? fs::path(v) : fs::path();
}

uint16_t free_udp_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

// Near enough to tell the sky from the dark screen before it and from the ground.
bool near_rgb(plat::Color a, plat::Color b) {
  return std::abs(a.r - b.r) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.b - b.b) <= 24;
}

// Share of pixels whose colour differs by more than `tol` in any channel.
double mismatch_share(const plat::Image& a, const plat::Image& b, int tol = 48) {
  if (a.width() != b.width() || a.height() != b.height() || a.empty()) return 1.0;
  long bad = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const plat::Color p = a.pixel(x, y), q = b.pixel(x, y);
      bad += std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol;
    }
  return double(bad) / (double(a.width()) * a.height());
}

constexpr plat::Color kStandbySky{42, 128, 211}, kPortraitSky{2, 85, 165};
const std::string kStandbyState = "PWR=1;PAGE=PFD;PITCH=0;ROLL=0;IAS=95;ALT=3200;VSI=0;HDG=90;BARO=29.92";
const std::string kPortraitState = "power_mode=1|pitch=0|roll=0|to_from_state=1|cdi_norm=1.5|gs_norm=99";

// One program on an X server of its own, fed one state over and over.
class Launched {
 public:
  Launched(std::vector<std::string> argv, std::vector<std::string> env, int w, int h, const fs::path& dir,
      const std::string& name)
      : dir_(dir), name_(name) {
    xvfb_ = e2e::start_xvfb(display_, w, h, 200 + (getpid() + int(name.size()) * 7) % 60);
    if (!xvfb_) return;
    env.push_back("DISPLAY=:" + std::to_string(display_));
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    argv.insert(argv.end(), {"--port", std::to_string(port_)});
    prog_ = std::make_unique<e2e::Child>(argv, env, dir_ / (name_ + ".log"));
  }
  ~Launched() {
    prog_.reset();
    xvfb_.reset();
  }
  bool started() const { return xvfb_ && prog_ && prog_->started(); }
  e2e::Child& prog() { return *prog_; }
  std::string log() const { return prog_ ? prog_->output() : ""; }

  // Sends `state` every 300 ms; from `settle` on grabs the screen after each send until
  // `pixel` shows `colour` (then `extra` more seconds pass for the picture to settle).
  plat::Image feed_until(const std::string& state, int x, int y, plat::Color colour, std::chrono::seconds limit,
                         std::chrono::seconds settle = 0s, std::chrono::seconds extra = 0s) {
    plat::UdpSocket tx;
    plat::Image img;
    const auto start = std::chrono::steady_clock::now();
    auto until = start + limit;
    bool seen = false;
    while (std::chrono::steady_clock::now() < until) {
      if (!prog_->running()) break;
      tx.send_to("127.0.0.1", port_, state);
      std::this_thread::sleep_for(300ms);
      if (std::chrono::steady_clock::now() - start < settle) continue;
      img = e2e::grab_screen(display_, dir_ / (name_ + ".png"));
      if (!seen && !img.empty() && x < img.width() && y < img.height() && near_rgb(img.pixel(x, y), colour)) {
        seen = true;
        until = std::min(until, std::chrono::steady_clock::now() + extra);
        if (extra == 0s) break;
      }
    }
    if (!seen) return plat::Image();
    return img;
  }

 private:
  fs::path dir_;
  std::string name_;
  int display_ = 0;
  uint16_t port_ = free_udp_port();
  std::unique_ptr<e2e::Child> xvfb_, prog_;
};

class Packaged : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: a failed test's folder is kept for a look and must survive the next.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("package_e2e_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // The user's environment: a home of its own, XDG bases unset (empty counts as unset),
  // nav data fetches sent to a closed loopback port.
  std::vector<std::string> user_env() const {
    return {"HOME=" + (dir_ / "home").string(), "XDG_CONFIG_HOME=", "XDG_DATA_HOME=",
            "PELION_NAVDATA_URL=https://127.0.0.1:1/"};
  }
  fs::path dir_;
};

// Takes the write bits off a folder for the test's length, as an installed /usr/bin has
// them for a user; root counts as such a user as well.
class ReadOnly {
 public:
  explicit ReadOnly(fs::path p) : p_(std::move(p)) {
    before_ = fs::status(p_).permissions();
    fs::permissions(p_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  ~ReadOnly() { fs::permissions(p_, before_); }

 private:
  fs::path p_;
  fs::perms before_;
};

TEST_F(Packaged, InstalledProgramsKeepTheirFilesInTheUserFolders) {
  const fs::path root = env_path("PACKAGE_ROOT");
  if (root.empty()) GTEST_SKIP() << "PACKAGE_ROOT unset: scripts/package --test runs this on the unpacked package";
  const fs::path bin = root / "usr/bin";
  ASSERT_TRUE(fs::exists(bin / "VantrelOstra"));
  ReadOnly ro(bin);
  const fs::path home = dir_ / "home";

  {
    Launched standby({(bin / "VantrelOstra").string(), "--windowed", "--noboot", "--feedback-port",
                 std::to_string(free_udp_port())},
                user_env(), 480, 320, dir_, "standby");
    ASSERT_TRUE(standby.started());
    const plat::Image img = standby.feed_until(kStandbyState, 140, 110, kStandbySky, 30s);
    EXPECT_FALSE(img.empty()) << "no attitude drawn; see " << dir_;
    // Closed the way systemd stops it: SIGTERM, a clean exit, the configuration saved.
    ::kill(standby.prog().pid(), SIGTERM);
    EXPECT_EQ(standby.prog().wait_exit(10s), 0);
    const std::string log = standby.log();
    EXPECT_NE(log.find("installed; settings in " + (home / ".config/VantrelOstra").string()), std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(home / ".config/VantrelOstra/VantrelOstra_A.json")) << log;
  }
  {
    Launched portrait({(bin / "PelionPFD").string(), "--windowed"}, user_env(), 720, 1280, dir_, "portrait");
    ASSERT_TRUE(portrait.started());
    // The boot takes 16 s from the first datagram.
    const plat::Image img = portrait.feed_until(kPortraitState, 250, 200, kPortraitSky, 60s, 15s);
    EXPECT_FALSE(img.empty()) << "no attitude drawn; see " << dir_;
    ::kill(portrait.prog().pid(), SIGTERM);
    EXPECT_EQ(portrait.prog().wait_exit(10s), 0);
    const std::string log = portrait.log();
    EXPECT_NE(log.find("nav data in " + (home / ".local/share/PelionPFD/navdata").string()), std::string::npos)
        << log;
  }
  // Nothing was written beside the programs.
  for (const auto& e : fs::directory_iterator(bin)) EXPECT_FALSE(e.path().extension() == ".json") << e.path();
}

// amd64 (this build, or the unpacked package) against the arm64 package under qemu-user.
class Arm64UnderQemu : public Packaged {
 protected:
  void SetUp() override {
    Packaged::SetUp();
    arm_ = env_path("ARM64_ROOT");
    qemu_ = env_path("QEMU_AARCH64");
    if (qemu_.empty()) qemu_ = "/usr/bin/qemu-aarch64";
    const fs::path amd = env_path("PACKAGE_ROOT");
    native_ = amd.empty() ? fs::path(TEST_BIN_DIR) : amd / "usr/bin";
  }
  bool ready() const { return !arm_.empty() && fs::exists(qemu_); }

  // Draws `state` with both builds and gives the two frames.
  std::pair<plat::Image, plat::Image> both(const std::string& program, std::vector<std::string> args, int w, int h,
                                           const std::string& state, int x, int y, plat::Color colour,
                                           std::chrono::seconds settle) {
    std::vector<std::string> native = {(native_ / program).string()};
    native.insert(native.end(), args.begin(), args.end());
    std::vector<std::string> arm = {qemu_.string(), (arm_ / "usr/bin" / program).string()};
    arm.insert(arm.end(), args.begin(), args.end());
    plat::Image a, b;
    {
      Launched r(native, user_env(), w, h, dir_, program + "-amd64");
      if (r.started()) a = r.feed_until(state, x, y, colour, settle + 40s, settle, 3s);
    }
    {
      // Emulated, the program starts and draws several times slower.
      Launched r(arm, user_env(), w, h, dir_, program + "-arm64");
      if (r.started()) b = r.feed_until(state, x, y, colour, settle * 2 + 120s, settle, 5s);
      if (b.empty()) ADD_FAILURE() << r.log();
    }
    return {std::move(a), std::move(b)};
  }

  fs::path arm_, qemu_, native_;
};

TEST_F(Arm64UnderQemu, StandbyDrawsTheSameFrameAsAmd64) {
  if (!ready()) GTEST_SKIP() << "ARM64_ROOT unset or no qemu-aarch64: scripts/package --test runs this";
  const auto [amd, arm] = both("VantrelOstra", {"--windowed", "--noboot", "--feedback-port",
                                                std::to_string(free_udp_port())},
                               480, 320, kStandbyState, 140, 110, kStandbySky, 0s);
  ASSERT_FALSE(amd.empty());
  ASSERT_FALSE(arm.empty());
  const double share = mismatch_share(amd, arm);
  std::printf("arm64 frame differs from amd64 in %.3f%% of its pixels\n", share * 100);
  EXPECT_LT(share, 0.01) << "frames kept in " << dir_;
}

TEST_F(Arm64UnderQemu, PortraitDrawsTheSameFrameAsAmd64) {
  if (!ready()) GTEST_SKIP() << "ARM64_ROOT unset or no qemu-aarch64: scripts/package --test runs this";
  const auto [amd, arm] = both("PelionPFD", {"--windowed"}, 720, 1280, kPortraitState, 250, 200, kPortraitSky, 15s);
  ASSERT_FALSE(amd.empty());
  ASSERT_FALSE(arm.empty());
  const double share = mismatch_share(amd, arm);
  std::printf("arm64 frame differs from amd64 in %.3f%% of its pixels\n", share * 100);
  EXPECT_LT(share, 0.01) << "frames kept in " << dir_;
}

}  // namespace
