#include "platform/atomic_file.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace plat {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
int process_id() { return _getpid(); }
#else
int process_id() { return ::getpid(); }
#endif

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("atomic-file-" + std::to_string(process_id()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  long entries() const { return std::distance(fs::directory_iterator(dir_), {}); }
  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesWholeKeepsModeAndLeavesNothingBeside) {
  const auto target = dir_ / "unit.json";
  write(target, "old contents that are longer");
#ifndef _WIN32
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  std::string err;
  ASSERT_TRUE(save_file_atomic(target.string(), "new", &err)) << err;
  EXPECT_EQ(read(target), "new");
#ifndef _WIN32
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  EXPECT_EQ(entries(), 1);
}

// Two writers of one file at once each have a temporary of their own: whichever commits
// last wins whole, and neither writes into the other's file.
TEST_F(AtomicFileTest, TwoWritersOfOneFileDoNotShareATemporary) {
  const auto target = (dir_ / "unit.json").string();
  AtomicFile a(target), b(target);
  ASSERT_TRUE(a.ok() && b.ok()) << a.error() << b.error();
  ASSERT_TRUE(a.write(std::string(1000, 'a')));
  ASSERT_TRUE(b.write(std::string(10, 'b')));
  ASSERT_TRUE(a.commit()) << a.error();
  EXPECT_EQ(read(target), std::string(1000, 'a'));
  ASSERT_TRUE(b.commit()) << b.error();
  EXPECT_EQ(read(target), std::string(10, 'b'));
  EXPECT_EQ(entries(), 1);
}

// Failures are reported and never leave a cut file: a folder in the way, a missing folder;
// on Linux also a device that is full, a FIFO nobody reads (which must not hang) and a write
// cut short by the file size limit (a full disk as far as the writer can tell).
TEST_F(AtomicFileTest, FailuresAreReportedAndLeaveTheOldFile) {
  fs::create_directory(dir_ / "folder");
  std::vector<fs::path> targets{dir_ / "folder", dir_ / "missing" / "x"};
  long made = 1;  // entries of the folder made here
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  made = 2;
  targets.insert(targets.end(), {fs::path("/dev/full"), dir_ / "fifo"});
#endif
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.string());
    std::string err;
    EXPECT_FALSE(save_file_atomic(target.string(), "data", &err));
    EXPECT_NE(err.find(target.string()), std::string::npos) << err;
  }
  EXPECT_EQ(entries(), made);  // no temporary left beside

#ifndef _WIN32
  const auto target = dir_ / "unit.json";
  write(target, "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::string err;
    const bool saved = save_file_atomic(target.string(), std::string(100000, 'x'), &err);
    ::_exit(!saved && err.find("cannot write") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(entries(), made + 1);
#endif
}

#ifndef _WIN32
TEST_F(AtomicFileTest, WritesADeviceInPlace) {
  std::string err;
  EXPECT_TRUE(save_file_atomic("/dev/null", "data", &err)) << err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
#endif

}  // namespace
}  // namespace plat
