#include "portrait/app/settings.hpp"

#include <cmath>

#include "platform/paths.hpp"

namespace pelion {

namespace {

// Every key PelionPFD.json may hold and its kind.
constexpr plat::SettingKey KEYS[] = {
    {"smooth", plat::SettingKind::Flag},
    {"map_region", plat::SettingKind::Text},
    {"listen", plat::SettingKind::Text},
    {"allow", plat::SettingKind::TextOrTexts},
    {"stale_after", plat::SettingKind::Number},
    {"require_display", plat::SettingKind::Flag},
};

}  // namespace

std::filesystem::path Settings::default_path() { return plat::program_folders("PelionPFD").config / SETTINGS_FILE; }

Settings Settings::load(const std::filesystem::path& path) {
  Settings s;
  s.read_ = plat::read_settings_file(path, KEYS);
  return s;
}

std::vector<std::string> Settings::used_keys() const {
  std::vector<std::string> out;
  for (const auto& [key, value] : read_.values.items())
    for (const auto& k : KEYS)
      if (key == k.name && !value.is_null()) out.push_back(key);
  return out;
}

const plat::SettingsJson* Settings::find(std::string_view key) const {
  const auto it = read_.values.find(key);
  return it == read_.values.end() ? nullptr : &*it;
}

std::optional<bool> Settings::flag(std::string_view key) const {
  const plat::SettingsJson* v = find(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<double> Settings::number(std::string_view key) const {
  const plat::SettingsJson* v = find(key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::string> Settings::text(std::string_view key) const {
  const plat::SettingsJson* v = find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

}  // namespace pelion
