#pragma once
// What the program printed since CaptureStdout: console lines are written by a thread of
// their own, so they are waited for first.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.hpp"

namespace test_support {

inline std::string captured_console() {
  plat::console_flush();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace test_support
