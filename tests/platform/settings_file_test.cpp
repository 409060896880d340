// The settings files' rule: what could not be read is named with its line or key, and only
// that part falls back to its default.
#include "platform/settings_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat {
namespace {

constexpr SettingKey KEYS[] = {{"on", SettingKind::Flag}, {"n", SettingKind::Number}, {"t", SettingKind::Text}};

TEST(SettingsFile, ProblemsNameTheLineOrTheKey) {
  struct Case {
    std::string text;
    std::vector<std::string> problems;
    size_t keys_kept;
  };
  const Case cases[] = {
      {R"({"on": true, "n": 2, "t": "x", "other": [1]})", {}, 4},
      {"{\"on\": true,\n\"n\": 2,\n}", {"f.json line 3, column 1: syntax error while parsing object key - unexpected '}'; "
                                        "expected string literal"}, 0},
      // Bytes from the file are shown as '?' (no raw control or non-ASCII byte in the message).
      {"{\"t\": \"\x9b\x1b[2J\"", {"f.json line 1, column 8: syntax error while parsing value - invalid string: "
                                   "ill-formed UTF-8 byte; last read: '\"?'"}, 0},
      {R"({"on": "yes", "n": "2", "t": 3, "other": 1})",
       {"f.json: key \"on\" must be true or false, not a text", "f.json: key \"n\" must be a number, not a text",
        "f.json: key \"t\" must be a text in quotes, not a number"}, 1},
      {R"({"on": null})", {}, 1},   // null reads as not set
      {"[true]", {"f.json: holds a list, not an object of settings in { }"}, 0},
      {R"({"n": 2e308})", {"f.json: holds a number too large to read"}, 0},
      {std::string(100, '[') + std::string(100, ']'), {"f.json: nested deeper than 32 levels; a settings file is one "
                                                        "flat object"}, 0},
  };
  for (const auto& c : cases) {
    const SettingsRead r = parse_settings_text("f.json", c.text, KEYS);
    EXPECT_EQ(r.problems, c.problems) << c.text;
    EXPECT_EQ(r.keep(), !c.problems.empty());
    EXPECT_EQ(r.values.size(), c.keys_kept) << c.text;
  }
}

TEST(SettingsFile, WrapsAtSpacesAndCutsLongWords) {
  EXPECT_EQ(wrap_words("one two three four", 9), (std::vector<std::string>{"one two", "three", "four"}));
  EXPECT_EQ(wrap_words("/a/very/long/path ok", 6), (std::vector<std::string>{"/a/ver", "y/long", "/path", "ok"}));
  EXPECT_TRUE(wrap_words("   ", 5).empty());
}

}  // namespace
}  // namespace plat
