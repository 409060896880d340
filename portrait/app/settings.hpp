#pragma once
// The program's settings file, PelionPFD.json in the settings folder: one JSON object of a
// few keys that a panel keeps between runs. It follows the settings files' rule
// (platform/settings_file): a missing file is no error; a file that does not parse, or a
// key of the wrong kind, is named with its line or key on the console and on the screen,
// and what could not be read takes its default. The program never writes the file. The
// command line wins over every key.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_file.hpp"

namespace pelion {

inline constexpr const char* SETTINGS_FILE = "PelionPFD.json";
using plat::MAX_SETTINGS_BYTES;

class Settings {
 public:
  Settings() = default;
  // Reads the file at `path`; without it, or with a bad one, the settings are empty.
  static Settings load(const std::filesystem::path& path);
  // The file in the settings folder.
  static std::filesystem::path default_path();

  // A key's value when it is of that kind (numbers must be finite).
  std::optional<bool> flag(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<std::string> text(std::string_view key) const;

  const plat::SettingsJson& values() const { return read_.values; }
  bool present() const { return read_.present; }
  // What could not be read, one sentence each naming the file.
  const std::vector<std::string>& problems() const { return read_.problems; }
  // The keys of the file that this program reads, in file order (for the start's line).
  std::vector<std::string> used_keys() const;

 private:
  const plat::SettingsJson* find(std::string_view key) const;
  plat::SettingsRead read_;
};

}  // namespace pelion
