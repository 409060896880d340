#pragma once
// The program's settings file, PelionPFD.json beside the program: one JSON object of a few
// keys that a panel keeps between runs. A missing file is no error. A file that is too
// large, unreadable, not JSON or not an object is ignored with one console line, and a key
// whose value has the wrong kind reads as absent, so a bad file never stops the display.
// The command line wins over every key.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelion {

inline constexpr const char* SETTINGS_FILE = "PelionPFD.json";
// Far more than a settings object holds; a larger file is not ours.
inline constexpr std::uintmax_t MAX_SETTINGS_BYTES = 64 * 1024;

class Settings {
 public:
  Settings() = default;
  // Reads the file at `path`; without it, or with a bad one, the settings are empty.
  static Settings load(const std::filesystem::path& path);
  // The file beside the program.
  static std::filesystem::path default_path();

  // A key's value when it is of that kind (numbers must be finite).
  std::optional<bool> flag(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<std::string> text(std::string_view key) const;

  const nlohmann::json& values() const { return values_; }

 private:
  const nlohmann::json* find(std::string_view key) const;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace pelion
