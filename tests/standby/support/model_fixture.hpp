#pragma once
// A model with its configuration in a fresh temporary folder and its feedback recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.hpp"
#include "standby/core/ostra.hpp"
#include "standby/ui/ostra_ui.hpp"

namespace ostra::testing {

using Sent = std::vector<std::pair<std::string, std::string>>;

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::init_text());
    dir_ = std::filesystem::temp_directory_path() /
           ("ostra-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
