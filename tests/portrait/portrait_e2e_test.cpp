// End to end: the real PelionPFD under its own X server on a 720 x 1280 screen, fed over
// loopback, checked by a screen grab after the boot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/render.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelion::test::same_rgb;

// A child process that is stopped (SIGTERM, then SIGKILL) when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env, const fs::path& log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string kv = *e;
      bool overridden = false;
      for (const auto& x : extra_env) overridden |= kv.substr(0, kv.find('=')) == x.substr(0, x.find('='));
      if (!overridden) env.push_back(kv);
    }
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> av, ev;
    for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) ev.push_back(const_cast<char*>(e.c_str()));
    av.push_back(nullptr);
    ev.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&pid_, av[0], &fa, nullptr, av.data(), ev.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  void stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// An X server of our own on the first display number that is free.
std::unique_ptr<Child> start_xvfb(int& display, const fs::path& dir) {
  for (int n = 140 + getpid() % 50; n < 260; ++n) {
    const fs::path sock = "/tmp/.X11-unix/X" + std::to_string(n);
    if (fs::exists(sock) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    auto x = std::make_unique<Child>(
        std::vector<std::string>{"/usr/bin/Xvfb", ":" + std::to_string(n), "-screen", "0", "720x1280x24",
                                 "-nolisten", "tcp"},
        std::vector<std::string>{}, dir / "xvfb.log");
    for (int i = 0; i < 100 && x->running() && !fs::exists(sock); ++i) std::this_thread::sleep_for(50ms);
    if (x->running() && fs::exists(sock)) {
      display = n;
      return x;
    }
  }
  return nullptr;
}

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
  auto xvfb = start_xvfb(display, dir);
  ASSERT_TRUE(xvfb) << "no X server could start";
  const uint16_t port = free_udp_port();
  Child pfd({std::string(TEST_BIN_DIR) + "/PelionPFD", "--port", std::to_string(port)},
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
