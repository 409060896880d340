// The unit configuration file: a few pilot choices kept beside the executable per unit.
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

#include "standby/model/ostra.hpp"

namespace ostra {

std::filesystem::path unit_config_path(const std::filesystem::path& dir) {
  return dir / ("VantrelOstra_" + UNIT_ID + ".json");
}

std::filesystem::path Ostra::_config_path() const { return unit_config_path(config_dir_); }

Value read_config_object(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Value();
  std::stringstream ss;
  ss << in.rdbuf();
  Value v = Value::parse(ss.str(), nullptr, false);
  return v.is_object() ? v : Value();
}

void Ostra::_load_config() {
  const Value cfg = read_config_object(_config_path());
  if (cfg.is_null()) return;
  static const std::pair<const char*, const char*> keys[] = {
      {"page", "page"}, {"page_overridden", "_page_overridden"}, {"baro_units", "baro_units"},
      {"brg1", "brg1"}, {"brg2", "brg2"},                        {"monitor", "monitor_pref"},
  };
  for (const auto& [key, field] : keys) {
    if (auto it = cfg.find(key); it != cfg.end()) set_field(field, *it);
  }
}

bool Ostra::_save_config() {
  Value cfg = Value::object();
  cfg["page"] = page;
  cfg["page_overridden"] = _page_overridden;
  cfg["baro_units"] = baro_units;
  cfg["brg1"] = brg1;
  cfg["brg2"] = brg2;
  cfg["unit"] = UNIT_ID;
  cfg["monitor"] = monitor_pref;
  const std::string text = cfg.dump(2, ' ', true);

  // Written beside the target and renamed over it, so a crash or a full disk never
  // leaves a truncated file behind.
  const auto path = _config_path();
  auto tmp = path;
  tmp += ".tmp" + std::to_string(::getpid());
  std::string err;
  {
    errno = 0;
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    if (out) out.flush();
    if (!out) {
      const int e = errno;
      err = (e ? std::error_code(e, std::generic_category()).message() : std::string("cannot write")) +
            ": " + tmp.string();
    }
  }
  if (err.empty()) {
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) err = ec.message();
  }
  if (!err.empty()) {
    std::error_code ignore;
    std::filesystem::remove(tmp, ignore);
    std::cout << "[Ostra] config save failed: " << err << std::endl;
    return false;
  }
  return true;
}

}  // namespace ostra
