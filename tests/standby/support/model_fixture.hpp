#pragma once
// A model with its configuration in a fresh temporary folder and its feedback recorded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.hpp"
#include "standby/model/ostra.hpp"
#include "standby/ui/ostra_ui.hpp"

namespace ostra::testing {

using Sent = std::vector<std::pair<std::string, std::string>>;

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::init_text());
    // One folder per process and test: CTest runs the cases side by side.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (auto& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / ("ostra-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    make_model();
  }
  void TearDown() override {
    model_.reset();
    std::filesystem::remove_all(dir_);
  }
  void make_model() {
    model_ = std::make_unique<Ostra>(dir_);
    model_->ui().feedback = [this](std::string_view k, std::string_view v) { sent_.emplace_back(k, v); };
  }
  Ostra& m() { return *model_; }
  std::filesystem::path config_file() const { return dir_ / ("VantrelOstra_" + UNIT_ID + ".json"); }

  std::filesystem::path dir_;
  std::unique_ptr<Ostra> model_;
  Sent sent_;
};

}  // namespace ostra::testing
