#pragma once
// A program's settings file: one JSON object of a few keys, written by hand as often as by
// the program. One rule for every such file: whatever could not be read is named (file,
// line or key, and what was wrong), the program runs on the defaults for just that part,
// and a file that could not be read whole is never replaced, so a typo never costs the
// user the settings around it.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat {

using SettingsJson = nlohmann::ordered_json;

// A settings file is a few hundred bytes; a far larger one is not ours.
inline constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;
// Deeper nesting than any settings object has; bounds the parser's recursion.
inline constexpr int MAX_SETTINGS_DEPTH = 32;

enum class SettingKind { Flag, Number, Text, TextOrTexts };

struct SettingKey {
  const char* name;
  SettingKind kind;
};

struct SettingsRead {
  SettingsJson values = SettingsJson::object();   // the keys read well, in file order
  bool present = false;                            // something is there under that name
  // One sentence each, naming the file: "VantrelOstra_A.json line 1, column 88: ...".
  std::vector<std::string> problems;
  // The file holds something that was not read: saving over it would lose it.
  bool keep() const { return !problems.empty(); }
};

// Reads `path` and checks the listed keys' kinds; a key of the wrong kind is left out of
// `values` (so it takes its default) and named with what was expected. Keys not listed
// are kept as they are. A missing file is no problem. Never blocks on a FIFO.
SettingsRead read_settings_file(const std::filesystem::path& path, std::span<const SettingKey> keys);

// The same for text already read (tests, and the parse step above). `name` is what the
// problems call the file.
SettingsRead parse_settings_text(const std::string& name, std::string_view text, std::span<const SettingKey> keys);

// What to tell the user after the problems, for the console and the instrument's screen.
inline constexpr const char* SETTINGS_KEPT_NOTE =
    "running on the defaults for that; the file is kept as it is (nothing is saved over it) "
    "until it is mended and the program restarted";

// A problem as a small screen shows it: the file by its name alone, not its whole path
// (the console line gives that).
std::string screen_problem(const std::string& problem, const std::filesystem::path& path);

// Splits a text into lines of at most `width` characters at spaces (a longer word is cut),
// for a screen that shows short lines.
std::vector<std::string> wrap_words(std::string_view text, size_t width);

}  // namespace plat
