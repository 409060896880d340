// The example serial host end to end: a token script over a pseudo-terminal as a control
// panel would send it, the backlight duty coming back on the line and the knob's feedback
// reaching the bridge's port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>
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

// A pseudo-terminal pair standing for a panel on a serial line: `master` is the panel's
// end, `path` the device the host opens. Both raw from the start, so nothing is echoed back
// before the host sets the line up.
struct PtyPanel {
  int master = -1, slave = -1;
  std::string path;
  PtyPanel() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return;
    // Neither end may leak into the host, or closing ours would not hang the line up.
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    if (grantpt(master) != 0 || unlockpt(master) != 0) return;
    path = ptsname(master);
    slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || tcgetattr(slave, &tio) != 0) return;
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
  }
  bool ok() const { return master >= 0 && slave >= 0; }
  // Reads what the host wrote until `want` shows or the deadline passes.
  void read_until(std::string& out, const std::string& want, std::chrono::steady_clock::time_point deadline) {
    while (out.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{master, POLLIN, 0};
      if (::poll(&pfd, 1, 100) > 0) {
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
      }
    }
  }
};

bool wait_for_text(e2e::Child& c, const std::string& text, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (c.output().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The panel's tokens turn the backlight down, the duty comes back on the line and the
// knob's feedback reaches the bridge; the panel unplugged and plugged back in (the other
// end of the line closed, a new line where the device was) is said once each way while
// the instrument keeps running, and gets the current duty again.
TEST(SerialHost, TokenScriptTurnsTheBacklightDownAndSurvivesAnUnplug) {
  PtyPanel pty;
  ASSERT_TRUE(pty.ok());
  plat::UdpSocket bridge;
  ASSERT_TRUE(bridge.bind("127.0.0.1", 0));
  bridge.set_recv_timeout(0.2);
  e2e::TempDir dir;
  // The device by a name of its own, as udev gives a USB adapter, so the new line can take it.
  const auto device = std::filesystem::path(dir.str()) / "panel";
  std::filesystem::create_symlink(pty.path, device);

  e2e::Child host({std::string(TEST_BIN_DIR) + "/ostra-serial-host", "--device", device.string(), "--windowed",
                   "--no-udp", "--feedback-port", std::to_string(bridge.local_port()), "--config-dir", dir.str()},
                  {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(host.started());

  std::string line_out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The host reports its start brightness first. Only the latest duty waits to be written,
  // so tokens sent before that report could replace it on a busy machine.
  pty.read_until(line_out, "#BL=255", deadline);

  // Backlight adjustment on, two steps down; release tokens, noise and an over-long line
  // change nothing.
  const std::string script =
      "#PWR1\r\n#PWR0\r\n#ENCL\n#ENCP0\nnoise\n#" + std::string(200, 'X') + "\n  #ENCL  \r\n";
  ASSERT_EQ(::write(pty.master, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  pty.read_until(line_out, "#BL=204", deadline);
  // Ours closed, the host holds the only end of the line.
  ::close(pty.slave);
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
  EXPECT_EQ(feedback, (std::vector<std::string>{"BACKLIGHT=90", "BACKLIGHT=80"}));

  // Unplugged: the host says so and keeps running.
  ::close(pty.master);
  std::filesystem::remove(device);
  ASSERT_TRUE(wait_for_text(host, "panel link on " + device.string() + " lost", std::chrono::seconds(20)))
      << host.output();
  std::this_thread::sleep_for(std::chrono::seconds(4));   // a reopen that fails is not said again
  EXPECT_TRUE(host.running()) << host.output();

  // Plugged back: a new line under the same name; the host reopens it and sends the duty.
  PtyPanel again;
  ASSERT_TRUE(again.ok());
  std::filesystem::create_symlink(again.path, device);
  std::string line_again;
  again.read_until(line_again, "#BL=204", std::chrono::steady_clock::now() + std::chrono::seconds(30));
  EXPECT_NE(line_again.find("#BL=204"), std::string::npos) << line_again << host.output();
  ASSERT_TRUE(wait_for_text(host, "panel link on " + device.string() + " is back", std::chrono::seconds(10)))
      << host.output();
  const std::string log = host.output();
  size_t lost = 0;
  for (size_t p = 0; (p = log.find(" lost;", p)) != std::string::npos; ++p) ++lost;
  EXPECT_EQ(lost, 1u) << log;
  ::close(again.slave);
  ::close(again.master);
}

// The host on pipes as a panel bridge program would run it: tokens on standard input, the
// duty lines on standard output, its log in a file.
class PipedHost {
 public:
  PipedHost(uint16_t udp_port, uint16_t feedback_port, const std::filesystem::path& dir) : log_(dir / "log") {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    to_host_ = in[1];
    from_host_ = out[0];
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string bin = std::string(TEST_BIN_DIR) + "/ostra-serial-host";
    std::vector<std::string> args = {bin, "--windowed", "--port", std::to_string(udp_port), "--feedback-port",
                                     std::to_string(feedback_port), "--config-dir", dir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
  }
  ~PipedHost() {
    close_input();
    close_output();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool started() const { return pid_ > 0; }
  void send(const std::string& tokens) { (void)!::write(to_host_, tokens.data(), tokens.size()); }
  void close_input() { if (to_host_ >= 0) ::close(std::exchange(to_host_, -1)); }
  void close_output() { if (from_host_ >= 0) ::close(std::exchange(from_host_, -1)); }
  // Fills the duty pipe with empty lines, through a writing end of our own, so that the
  // host's next line would have to wait.
  void fill_output() {
    const int fd = ::open(("/proc/self/fd/" + std::to_string(from_host_)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    while (::write(fd, "\n", 1) > 0) {
    }
    ::close(fd);
  }
  int output_fd() const { return from_host_; }
  std::string read_output() {
    std::string out;
    ::fcntl(from_host_, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = ::read(from_host_, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
  }
  std::string log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int to_host_ = -1, from_host_ = -1;
};

// Every knob step of the backlight comes back to the bridge: the host's loop is turning.
bool steps_reach_the_bridge(PipedHost& host, plat::UdpSocket& bridge, int steps) {
  int seen = 0;
  for (int i = 0; i < steps; ++i) {
    host.send(i % 2 ? "#ENCR\n" : "#ENCL\n");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < end) {
      const auto r = bridge.recv();
      got = r.status == plat::UdpSocket::RecvStatus::Ok && r.data.rfind("BACKLIGHT=", 0) == 0;
    }
    seen += got;
  }
  return seen == steps;
}

// A panel link that stops reading or goes away never stops the instrument: the duty waits
// (the newest value wins), a vanished reader is reported once, and no text from a
// datagram reaches the duty channel.
TEST(SerialHost, PanelLinkThatStallsOrVanishesNeverStopsTheInstrument) {
  plat::UdpSocket bridge, sender;
  ASSERT_TRUE(bridge.bind("127.0.0.1", 0));
  bridge.set_recv_timeout(0.1);
  uint16_t port = 0;
  {
    plat::UdpSocket probe;
    ASSERT_TRUE(probe.bind("127.0.0.1", 0));
    port = probe.local_port();
  }
  const auto dir = std::filesystem::temp_directory_path() / ("serial-host-pipes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    PipedHost host(port, bridge.local_port(), dir);
    ASSERT_TRUE(host.started());
    host.send("#PWR1\n#PWR0\n");   // backlight adjustment: each knob step changes the duty

    // A move request whose adapter name carries a duty line of its own.
    for (int i = 0; i < 20; ++i) {
      sender.send_to("127.0.0.1", port,
                     R"({"pending_monitor": {"adapter": "X\n#BL=0\n\u001b[2J", "x": 0, "y": 0, "w": 480, "h": 320}})");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(steps_reach_the_bridge(host, bridge, 2)) << host.log();

    // Unread: with the duty pipe full, many steps; the loop keeps turning, and once the
    // pipe is read again the newest duty follows.
    std::string duty = host.read_output();
    host.fill_output();
    ASSERT_TRUE(steps_reach_the_bridge(host, bridge, 41)) << host.log();
    duty += host.read_output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    duty += host.read_output();
    const std::regex line("#BL=[0-9]{1,3}");
    size_t lines = 0;
    for (size_t pos = 0; pos < duty.size();) {
      const size_t end = duty.find('\n', pos);
      ASSERT_NE(end, std::string::npos) << duty;
      const std::string l = duty.substr(pos, end - pos);
      pos = end + 1;
      if (l.empty()) continue;   // our filling
      EXPECT_TRUE(std::regex_match(l, line)) << "not a duty line: " << l;
      ++lines;
    }
    EXPECT_GT(lines, 0u);

    // Gone: the next duty changes find no reader; the host goes on and says so once.
    host.close_output();
    ASSERT_TRUE(steps_reach_the_bridge(host, bridge, 6)) << host.log();
    host.close_input();
    EXPECT_EQ(host.wait_exit(std::chrono::seconds(20)), 0) << host.log();
    const std::string log = host.log();
    size_t lost = 0;
    for (size_t p = 0; (p = log.find("panel link lost", p)) != std::string::npos; ++p) ++lost;
    EXPECT_EQ(lost, 1u) << log;
    EXPECT_EQ(log.find("\n#BL=0"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
