#pragma once
// Starting the real programs from end-to-end tests: a child process with extra
// environment, its standard output captured in a file, stopped when the test ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

class Child {
 public:
  // Runs argv[0] with the given arguments; env entries ("NAME=value") are added to ours.
  // Output goes to `log` when one is named (and stays there), else to a temporary file.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
        const std::filesystem::path& log = {}) {
    static int serial = 0;
    keep_output_ = !log.empty();
    out_path_ = keep_output_ ? log
                             : std::filesystem::temp_directory_path() /
                                   ("e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".out");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    spawn(argv, env, fa);
    posix_spawn_file_actions_destroy(&fa);
  }

  // Output on a pipe that is read only when output() is called, as under a parent that
  // never reads its child's console; fill_pipe() then holds up every further write.
  struct UnreadPipe {};
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, UnreadPipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pipe_read_ = fds[0];
    pipe_write_ = fds[1];
    ::fcntl(pipe_read_, F_SETFL, O_NONBLOCK);  // the read end is ours alone
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipe_write_, 1);
    posix_spawn_file_actions_adddup2(&fa, pipe_write_, 2);
    spawn(argv, env, fa);
    posix_spawn_file_actions_destroy(&fa);
  }

  ~Child() {
    stop();
    std::error_code ec;
    if (!keep_output_ && !out_path_.empty()) std::filesystem::remove(out_path_, ec);
    for (const int fd : {pipe_read_, pipe_write_})
      if (fd >= 0) ::close(fd);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  bool running() { return started() && !wait_exit(std::chrono::milliseconds(0)); }
  pid_t pid() const { return pid_; }

  // Fills the output pipe to the brim with empty lines. Written through an open file
  // description of our own: non-blocking there leaves the child's end blocking.
  void fill_pipe() {
    const int fd = ::open(("/proc/self/fd/" + std::to_string(pipe_write_)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    const std::string page(4096, '\n');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    while (::write(fd, "\n", 1) > 0) {  // the rest of a partly filled page
    }
    ::close(fd);
  }

  // Waits up to `limit` for the child to end; its exit status, or nothing if it still runs.
  std::optional<int> wait_exit(std::chrono::milliseconds limit) {
    if (exit_) return exit_;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = -1;
        break;
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exit_;
  }

  // Asks politely, then insists.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!wait_exit(std::chrono::seconds(3))) {
      ::kill(pid_, SIGKILL);
      wait_exit(std::chrono::seconds(3));
    }
  }

  // Everything written so far. On a pipe, reading it is what lets the child go on, and
  // empty lines (fill_pipe's) are left out.
  std::string output() const {
    if (pipe_read_ >= 0) {
      char buf[65536];
      for (ssize_t n; (n = ::read(pipe_read_, buf, sizeof buf)) > 0;) {
        for (const char c : std::string_view(buf, size_t(n)))
          if (c != '\n' || (!piped_.empty() && piped_.back() != '\n')) piped_ += c;
      }
      return piped_;
    }
    std::ifstream in(out_path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  void spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const posix_spawn_file_actions_t& fa) {
    // The extra entries replace inherited ones of the same name.
    std::vector<std::string> envs(env.begin(), env.end());
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      const auto name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const auto& x : env) replaced |= x.rfind(name, 0) == 0;
      if (!replaced) envs.push_back(entry);
    }
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  }

  pid_t pid_ = -1;
  std::optional<int> exit_;
  std::filesystem::path out_path_;
  bool keep_output_ = false;
  int pipe_read_ = -1, pipe_write_ = -1;
  mutable std::string piped_;
};

// A fresh, empty folder of its own, removed with everything in it when the object goes:
// a program's configuration folder, so no test reads or writes the user's files.
class TempDir {
 public:
  TempDir() {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("e2e-dir-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    std::filesystem::create_directories(path_, ec);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// An X server of our own of w x h pixels on the first free display number from `first`
// on; the number goes to `display`. Nothing when none could be started.
inline std::unique_ptr<Child> start_xvfb(int& display, int w, int h, int first) {
  namespace fs = std::filesystem;
  for (int n = first; n < first + 60; ++n) {
    const fs::path sock = "/tmp/.X11-unix/X" + std::to_string(n);
    if (fs::exists(sock) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
    auto x = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", ":" + std::to_string(n), "-screen",
                                                              "0", std::to_string(w) + "x" + std::to_string(h) + "x24",
                                                              "-nolisten", "tcp"});
    for (int i = 0; i < 100 && x->running() && !fs::exists(sock); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (x->running() && fs::exists(sock)) {
      display = n;
      return x;
    }
  }
  return nullptr;
}

}  // namespace e2e
