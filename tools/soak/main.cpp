// soak: runs both instruments headless and feeds them at a steady rate for a given time
// with random valid state plus a share of malformed and hostile datagrams, then reports
// frames over budget, resident memory at start, middle and end, and any crash.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cli_decimal.hpp"
#include "platform/text.hpp"
#include "platform/udp.hpp"
#include "tools/soak/feed.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int seconds = 60;
  int rate = 60;
  uint64_t seed = 1;
  std::string standby, portrait, log_dir;
};

uint16_t free_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

// One instrument under test, its output in a log file.
class Instrument {
 public:
  Instrument(std::string name, const std::vector<std::string>& argv, const fs::path& log)
      : name_(std::move(name)), log_(log) {
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "FRAME_STATS_EVERY=10",
                                    // Nav data fetches go to a closed loopback port.
                                    "PELION_NAVDATA_URL=https://127.0.0.1:1/"};
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const std::string key = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(env.begin(), env.end(), [&](const std::string& x) { return x.rfind(key, 0) == 0; }))
        env.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Instrument() { stop(); }

  const std::string& name() const { return name_; }
  bool started() const { return pid_ > 0; }

  // True while the process runs; once it has ended, how it ended stays in ended_.
  bool alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = describe(status);
      pid_ = -1;
      return false;
    }
    return true;
  }

  // Resident set in MB from /proc, or -1 when the process is gone.
  double rss_mb() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
  }

  // Asks it to quit (SDL turns SIGTERM into a quit event) and waits; how it ended.
  std::string stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      for (int i = 0; i < 100 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ended_ = "did not quit on SIGTERM";
        pid_ = -1;
      }
    }
    return ended_;
  }

  std::string output() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Sums of the "[frames] N in S s, K over the B ms budget, worst W ms" lines.
  struct Frames {
    long frames = 0, over = 0;
    double worst_ms = 0;
  };
  Frames frames() const {
    Frames f;
    std::istringstream in(output());
    std::string line;
    while (std::getline(in, line)) {
      long n = 0, k = 0;
      double s = 0, b = 0, w = 0;
      if (std::sscanf(line.c_str(), "[frames] %ld in %lf s, %ld over the %lf ms budget, worst %lf ms", &n, &s, &k,
                      &b, &w) == 5) {
        f.frames += n;
        f.over += k;
        f.worst_ms = std::max(f.worst_ms, w);
      }
    }
    return f;
  }

 private:
  static std::string describe(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
  }
  std::string name_;
  fs::path log_;
  pid_t pid_ = -1;
  std::string ended_;
};

std::optional<Options> parse(int argc, char** argv) {
  Options o;
  const fs::path here = plat::executable_dir();
  o.standby = (here / "VantrelOstra").string();
  o.portrait = (here / "PelionPFD").string();
  CLI::App app{"Feeds both instruments for a given time and reports frame budget, memory and crashes.", "soak"};
  app.add_option("--seconds", o.seconds, "how long to feed them (default 60)")
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(5, 24 * 3600));
  app.add_option("--rate", o.rate, "datagrams per second to each instrument (default 60)")
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(1, 1000));
  app.add_option("--seed", o.seed, "seed of the random feed (default 1)")->transform(plat::decimal_integer());
  app.add_option("--standby", o.standby, "VantrelOstra executable")->check(CLI::ExistingFile);
  app.add_option("--portrait", o.portrait, "PelionPFD executable")->check(CLI::ExistingFile);
  app.add_option("--log-dir", o.log_dir, "folder for the instruments' output (default: a new temporary one)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    std::exit(0);
  } catch (const CLI::ParseError& e) {
    std::cerr << "soak: error: " << e.what() << "\nusage: soak [options]  (see --help)" << std::endl;
    return std::nullopt;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const auto opts = parse(argc, argv);
  if (!opts) return 2;
  const Options& o = *opts;
  fs::path dir = o.log_dir.empty() ? fs::temp_directory_path() / ("soak-" + std::to_string(::getpid())) : fs::path(o.log_dir);
  fs::create_directories(dir);

  plat::UdpSocket feedback;  // the standby's feedback lands here unread
  feedback.bind("127.0.0.1", 0);
  const uint16_t standby_port = free_port(), portrait_port = free_port();
  Instrument standby("VantrelOstra",
                     {o.standby, "--windowed", "--port", std::to_string(standby_port), "--feedback-port",
                      std::to_string(feedback.local_port())},
                     dir / "standby.log");
  Instrument portrait("PelionPFD", {o.portrait, "--windowed", "--port", std::to_string(portrait_port)},
                      dir / "portrait.log");
  if (!standby.started() || !portrait.started()) {
    std::cerr << "soak: could not start the instruments" << std::endl;
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));  // set-up, font and nav data loading

  soak::Feed feed(o.seed, 0.01, 0.001);
  plat::UdpSocket tx;
  long sent = 0, malformed = 0, hostile = 0;
  double rss[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  Instrument* both[2] = {&standby, &portrait};
  auto sample = [&](int at) {
    for (int i = 0; i < 2; ++i) rss[i][at] = both[i]->rss_mb();
  };
  sample(0);
  const auto start = Clock::now();
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / o.rate));
  auto due = start;
  bool middle_taken = false;
  for (long tick = 0;; ++tick) {
    const auto now = Clock::now();
    const double t = std::chrono::duration<double>(now - start).count();
    if (t >= o.seconds) break;
    if (!middle_taken && t >= o.seconds / 2.0) {
      sample(1);
      middle_taken = true;
    }
    if (tick % o.rate == 0 && !(standby.alive() && portrait.alive())) break;
    for (int i = 0; i < 2; ++i) {
      const bool is_standby = i == 0;
      std::string d;
      switch (feed.next_kind()) {
        case soak::Kind::Valid: d = is_standby ? feed.standby_valid() : feed.portrait_valid(); break;
        case soak::Kind::Malformed: d = feed.malformed(is_standby); ++malformed; break;
        case soak::Kind::Hostile: d = feed.hostile(is_standby); ++hostile; break;
      }
      tx.send_to("127.0.0.1", is_standby ? standby_port : portrait_port, d);
      ++sent;
    }
    due += period;
    std::this_thread::sleep_until(due);
  }
  const double ran = std::chrono::duration<double>(Clock::now() - start).count();
  sample(2);

  std::printf("soak: %.0f s at %d Hz, %ld datagrams (%ld malformed, %ld hostile), logs in %s\n", ran, o.rate, sent,
              malformed, hostile, dir.c_str());
  int status = 0;
  for (int i = 0; i < 2; ++i) {
    Instrument& in = *both[i];
    const bool crashed = !in.alive();
    const std::string ended = in.stop();
    const auto f = in.frames();
    std::printf("%-12s frames %ld, over budget %ld (worst %.1f ms); RSS start %.1f MB, middle %.1f MB, end %.1f MB; %s\n",
                in.name().c_str(), f.frames, f.over, f.worst_ms, rss[i][0], rss[i][1], rss[i][2],
                crashed ? ("CRASHED: " + ended).c_str() : "no crash");
    if (crashed) status = 1;
  }
  return status;
}
