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
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

class Child {
 public:
  // Runs argv[0] with the given arguments; env entries ("NAME=value") are added to ours.
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    static int serial = 0;
    out_path_ = std::filesystem::temp_directory_path() /
                ("e2e-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".out");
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
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    if (posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Child() {
    stop();
    std::error_code ec;
    std::filesystem::remove(out_path_, ec);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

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

  std::string output() const {
    std::ifstream in(out_path_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_;
  std::filesystem::path out_path_;
};

}  // namespace e2e
