// The example serial host end to end: a token script over a pseudo-terminal as a control
// panel would send it, the backlight duty coming back on the line and the knob's feedback
// reaching the bridge's port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/udp.hpp"
#include "support/process.hpp"

namespace {

std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    pos = end + 1;
  }
  return out;
}

TEST(SerialHost, TokenScriptTurnsTheBacklightDownAndReportsIt) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  // Neither end may leak into the host, or closing ours would not hang the line up.
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave_path = ptsname(master);
  // Raw from the start, so nothing is echoed back before the host sets the line up.
  const int slave = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios tio{};
  ASSERT_EQ(tcgetattr(slave, &tio), 0);
  cfmakeraw(&tio);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &tio), 0);

  plat::UdpSocket bridge;
  ASSERT_TRUE(bridge.bind("127.0.0.1", 0));
  bridge.set_recv_timeout(0.2);
  const auto dir = std::filesystem::temp_directory_path() / ("serial-host-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  e2e::Child host({std::string(TEST_BIN_DIR) + "/ostra-serial-host", "--device", slave_path, "--windowed",
                   "--no-udp", "--feedback-port", std::to_string(bridge.local_port()), "--config-dir", dir.string()},
                  {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(host.started());

  // Backlight adjustment on, two steps down; release tokens, noise and an over-long line
  // change nothing.
  const std::string script =
      "#PWR1\r\n#PWR0\r\n#ENCL\n#ENCP0\nnoise\n#" + std::string(200, 'X') + "\n  #ENCL  \r\n";
  ASSERT_EQ(::write(master, script.data(), script.size()), static_cast<ssize_t>(script.size()));

  std::string line_out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (line_out.find("#BL=204") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd pfd{master, POLLIN, 0};
    if (::poll(&pfd, 1, 100) > 0) {
      char buf[256];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      line_out.append(buf, static_cast<size_t>(n));
    }
  }
  // Ours closed, the host holds the only end of the line.
  ::close(slave);
  const auto duty = lines_starting(line_out, "#BL=");
  ASSERT_FALSE(duty.empty()) << line_out;
  EXPECT_EQ(duty.front(), "#BL=255");
  EXPECT_EQ(duty.back(), "#BL=204");

  std::vector<std::string> feedback;
  for (int i = 0; i < 50; ++i) {
    const auto r = bridge.recv();
    if (r.status != plat::UdpSocket::RecvStatus::Ok) {
      if (!feedback.empty()) break;
      continue;
    }
    if (r.data.rfind("BACKLIGHT=", 0) == 0) feedback.push_back(r.data);
  }
  EXPECT_EQ(feedback, (std::vector<std::string>{"BACKLIGHT=90;UNIT=A", "BACKLIGHT=80;UNIT=A"}));

  // The panel going away ends the host.
  ::close(master);
  const auto status = host.wait_exit(std::chrono::seconds(20));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
