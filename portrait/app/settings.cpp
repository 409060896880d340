#include "portrait/app/settings.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "platform/text.hpp"

namespace pelion {

namespace {

void ignored(const std::filesystem::path& path, const std::string& why) {
  std::cout << "[Settings] ignored " << path.string() << ": " << why << std::endl;
}

}  // namespace

std::filesystem::path Settings::default_path() { return plat::program_folders("PelionPFD").config / SETTINGS_FILE; }

Settings Settings::load(const std::filesystem::path& path) {
  Settings s;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return s;
  // Only a regular file is read: a FIFO or a device in its place would stall the start.
  if (!std::filesystem::is_regular_file(status)) {
    ignored(path, "not a regular file");
    return s;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > MAX_SETTINGS_BYTES) {
    ignored(path, ec ? ec.message() : "larger than a settings file can be");
    return s;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  // Read to the limit whatever the size said, as the file may grow meanwhile.
  text.reserve(static_cast<size_t>(size));
  char buf[4096];
  while (in && text.size() <= MAX_SETTINGS_BYTES) {
    in.read(buf, sizeof buf);
    text.append(buf, static_cast<size_t>(in.gcount()));
  }
  if (in.bad() || text.size() > MAX_SETTINGS_BYTES) {
    ignored(path, in.bad() ? "cannot be read" : "larger than a settings file can be");
    return s;
  }
  nlohmann::json v = nlohmann::json::parse(text, nullptr, false);
  if (v.is_discarded() || !v.is_object()) {
    ignored(path, "not a JSON object");
    return s;
  }
  s.values_ = std::move(v);
  return s;
}

const nlohmann::json* Settings::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &*it;
}

std::optional<bool> Settings::flag(std::string_view key) const {
  const nlohmann::json* v = find(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<double> Settings::number(std::string_view key) const {
  const nlohmann::json* v = find(key);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::string> Settings::text(std::string_view key) const {
  const nlohmann::json* v = find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

}  // namespace pelion
