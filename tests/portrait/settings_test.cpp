// The settings file beside the program: what is read, and that a bad file costs nothing
// but its keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "portrait/app/notices.hpp"
#include "portrait/app/settings.hpp"
#include "portrait/navmap/nav_map.hpp"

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
    ASSERT_EQ(s.problems().size(), 1u) << c.what;
    EXPECT_EQ(s.problems()[0].find((dir_ / SETTINGS_FILE).string()), 0u) << s.problems()[0];
  }
  const Settings missing = Settings::load(dir_ / "missing.json");
  EXPECT_TRUE(missing.values().empty());
  EXPECT_TRUE(missing.problems().empty());   // no file is no problem
  std::filesystem::create_directory(dir_ / "folder.json");
  EXPECT_TRUE(Settings::load(dir_ / "folder.json").values().empty());   // not a regular file
}

// A value of the wrong kind is named with the key and what was expected, and only that
// key takes its default: "listen": ["..."] must not quietly listen on 127.0.0.1 unsaid.
TEST_F(SettingsFile, AWrongKindIsNamedAndOnlyThatKeyFallsBack) {
  const Settings s = Settings::load(write("{\"smooth\": \"yes\", \"listen\": [\"127.0.0.21\"],\n"
                                          " \"map_region\": \"follow\", \"allow\": [\"127.0.0.22\", 5]}"));
  EXPECT_EQ(s.flag("smooth"), std::nullopt);
  EXPECT_EQ(s.text("listen"), std::nullopt);
  EXPECT_EQ(s.text("map_region"), "follow");
  EXPECT_EQ(s.used_keys(), std::vector<std::string>{"map_region"});
  const std::string file = (dir_ / SETTINGS_FILE).string();
  EXPECT_EQ(s.problems(), (std::vector<std::string>{
                              file + ": key \"smooth\" must be true or false, not a text",
                              file + ": key \"listen\" must be a text in quotes, not a list",
                              file + ": key \"allow\" must be a text in quotes or a list of them, not a list"}));
  // A syntax error names its line.
  const Settings typo = Settings::load(write("{\n  \"smooth\": true,\n}\n"));
  ASSERT_EQ(typo.problems().size(), 1u);
  EXPECT_EQ(typo.problems()[0].find(file + " line 3, column 1: syntax error"), 0u) << typo.problems()[0];
}

// The problems reach the screen in the range label's style, above "NO NAVDATA HERE" and
// within the screen, however long the path in them.
TEST(SettingsNotices, DrawnInTheRangeLabelsStyleAboveIt) {
  const std::vector<std::string> lines =
      notice_lines({"/home/pilot/.config/PelionPFD/" + std::string(80, 'x') + "/PelionPFD.json: key \"listen\" "
                    "must be a text in quotes, not a list"});
  ASSERT_GE(lines.size(), 4u);
  for (const auto& l : lines) EXPECT_LE(l.size(), NOTICE_CHARS);
  const plat::Rect screen{0, 0, 720, 1280};
  const int radius = 266;
  const plat::Rect box = notices_box(lines, screen, radius);
  const plat::Rect below = no_navdata_box({}, radius, screen);
  EXPECT_GE(box.x, 0);
  EXPECT_LE(box.right(), screen.w);
  EXPECT_LT(box.bottom(), below.y);
  plat::Image img(720, 1280);
  img.fill({0, 0, 0});
  draw_notices(img, lines, screen, radius);
  EXPECT_EQ(img.pixel(box.x, box.y + box.h / 2), RANGE_LABEL);   // the outline
  int lit = 0;
  for (int y = box.y + 4; y < box.bottom() - 4; ++y)
    for (int x = box.x + 4; x < box.right() - 4; ++x) lit += img.pixel(x, y) == RANGE_LABEL;
  EXPECT_GT(lit, 200);   // the text
  EXPECT_TRUE(notices_box({}, screen, radius).w == 0);
}

}  // namespace
}  // namespace pelion
