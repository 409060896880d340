#pragma once
// Helpers for the nav data tests: a fresh folder per test case, standard output captured
// line by line, and small files written from text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/console.hpp"

namespace pelion::test {

namespace fs = std::filesystem;

// The complete real OurAirports files kept beside the repository on the project's own
// machines; tests that need them skip in other clones.
inline const fs::path NAVDATA_DIR = fs::path(TEST_SOURCE_DIR "/../../shared/navdata");
// A small excerpt of the real files, committed with the tests.
inline const fs::path FIXTURE_DIR = fs::path(TEST_SOURCE_DIR "/fixtures/navdata");

inline bool full_navdata_present() {
  std::error_code ec;
  return fs::is_regular_file(NAVDATA_DIR / "navaids.csv", ec) && fs::is_regular_file(NAVDATA_DIR / "airports-gb.csv", ec);
}
#define SKIP_WITHOUT_FULL_NAVDATA()                                                                  \
  if (!::pelion::test::full_navdata_present())                                                       \
  GTEST_SKIP() << "the complete OurAirports files are not in " << ::pelion::test::NAVDATA_DIR.string()

// A folder for this process and test case, removed at the end (CTest runs cases side by side).
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (auto& c : name)
      if (c == '/') c = '_';
    path_ = fs::temp_directory_path() / ("pelion-navmap-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Captures standard output while alive, at the descriptor: the console's lines come from
// a thread of their own and are waited for. lines() ends the capture.
class CaptureStdout {
 public:
  CaptureStdout() {
    std::cout.flush();
    ::testing::internal::CaptureStdout();
  }
  ~CaptureStdout() { take(); }
  CaptureStdout(const CaptureStdout&) = delete;
  CaptureStdout& operator=(const CaptureStdout&) = delete;
  std::vector<std::string> lines() const {
    take();
    std::vector<std::string> out;
    std::istringstream in(text_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

 private:
  void take() const {
    if (taken_) return;
    std::cout.flush();
    plat::console_flush();
    text_ = ::testing::internal::GetCapturedStdout();
    taken_ = true;
  }
  mutable std::string text_;
  mutable bool taken_ = false;
};

}  // namespace pelion::test
