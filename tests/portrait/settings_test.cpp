// The settings file beside the program: what is read, and that a bad file costs nothing
// but its keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "portrait/app/settings.hpp"

namespace pelion {
namespace {

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("pelion-settings-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& text) {
    const auto p = dir_ / SETTINGS_FILE;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::filesystem::path dir_;
};

TEST_F(SettingsFile, KeysOfTheRightKind) {
  const Settings s = Settings::load(write(R"({"smooth": true, "name": "x", "n": 2.5, "bad": "yes"})"));
  EXPECT_EQ(s.flag("smooth"), true);
  EXPECT_EQ(s.text("name"), "x");
  EXPECT_EQ(s.number("n"), 2.5);
  EXPECT_EQ(s.flag("bad"), std::nullopt);      // a text where a flag belongs
  EXPECT_EQ(s.number("smooth"), std::nullopt);
  EXPECT_EQ(s.flag("absent"), std::nullopt);
}

TEST_F(SettingsFile, BadFilesAreIgnoredWhole) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {{"not JSON", "{\"smooth\": tru"},
               {"not an object", "[true]"},
               {"empty", ""},
               {"too large", "{\"smooth\": true, \"pad\": \"" + std::string(MAX_SETTINGS_BYTES, 'x') + "\"}"}};
  for (const auto& c : cases) {
    const Settings s = Settings::load(write(c.text));
    EXPECT_EQ(s.flag("smooth"), std::nullopt) << c.what;
    EXPECT_TRUE(s.values().empty()) << c.what;
  }
  EXPECT_TRUE(Settings::load(dir_ / "missing.json").values().empty());
  std::filesystem::create_directory(dir_ / "folder.json");
  EXPECT_TRUE(Settings::load(dir_ / "folder.json").values().empty());   // not a regular file
}

}  // namespace
}  // namespace pelion
