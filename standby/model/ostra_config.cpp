// The unit configuration file: a few pilot choices kept beside the executable per unit.
#include <algorithm>
#include <mutex>
#include <set>

#include "platform/atomic_file.hpp"
#include "platform/console.hpp"
#include "platform/settings_file.hpp"
#include "standby/model/ostra.hpp"

namespace ostra {

std::filesystem::path unit_config_path(const std::filesystem::path& dir) {
  return dir / ("VantrelOstra_" + UNIT_ID + ".json");
}

std::filesystem::path Ostra::_config_path() const { return unit_config_path(config_dir_); }

namespace {

// Every key the unit file may hold and its kind; a key of another kind is named and takes
// its default, like a file that does not parse.
constexpr plat::SettingKey UNIT_KEYS[] = {
    {"page", plat::SettingKind::Text},        {"page_overridden", plat::SettingKind::Flag},
    {"baro_units", plat::SettingKind::Text},  {"brg1", plat::SettingKind::Text},
    {"brg2", plat::SettingKind::Text},        {"unit", plat::SettingKind::Text},
    {"monitor", plat::SettingKind::Text},     {"smooth", plat::SettingKind::Flag},
    {"listen", plat::SettingKind::Text},      {"allow", plat::SettingKind::TextOrTexts},
    {"feedback_to", plat::SettingKind::Text}, {"report_to", plat::SettingKind::Text},
    {"stale_after", plat::SettingKind::Number},
};

}  // namespace

plat::SettingsRead read_unit_config(const std::filesystem::path& path) {
  plat::SettingsRead r = plat::read_settings_file(path, UNIT_KEYS);
  if (!r.keep()) return r;
  // The start reads the file several times (network, panel, model): each problem is said
  // once, unless the file changes.
  static std::mutex told_lock;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> g(told_lock);
  bool any = false;
  for (const auto& p : r.problems) {
    if (!told.insert(p).second) continue;
    plat::console_line("[Ostra] config problem: " + p);
    any = true;
  }
  if (any) plat::console_line(std::string("[Ostra] config: ") + plat::SETTINGS_KEPT_NOTE);
  return r;
}

Value read_config_object(const std::filesystem::path& path) {
  plat::SettingsRead r = read_unit_config(path);
  return r.present ? std::move(r.values) : Value();
}

void Ostra::_load_config() {
  const plat::SettingsRead read = read_unit_config(_config_path());
  // What could not be read is on the messages page for as long as the program runs.
  notes.clear();
  for (const auto& p : read.problems)
    for (auto& line : plat::wrap_words(plat::screen_problem(p, _config_path()), MSG_NOTE_CHARS))
      notes.push_back(std::move(line));
  if (read.keep())
    for (auto& line : plat::wrap_words(plat::SETTINGS_KEPT_NOTE, MSG_NOTE_CHARS)) notes.push_back(std::move(line));
  _keep_notes_first();
  const Value& cfg = read.values;
  static const std::pair<const char*, const char*> keys[] = {
      {"page", "page"}, {"page_overridden", "_page_overridden"}, {"baro_units", "baro_units"},
      {"brg1", "brg1"}, {"brg2", "brg2"},                        {"monitor", "monitor_pref"},
  };
  for (const auto& [key, field] : keys) {
    if (auto it = cfg.find(key); it != cfg.end()) set_field(field, *it);
  }
  // Not a field a datagram may set: only the file (or the command line) chooses it.
  if (auto it = cfg.find("smooth"); it != cfg.end() && it->is_boolean()) {
    config_smooth = it->get<bool>();
    smooth = *config_smooth;
  }
  if (auto it = cfg.find("stale_after"); it != cfg.end() && it->is_number()) {
    const double s = it->get<double>();
    if (plat::stale_after_ok(s)) {
      config_stale_after = s;
      quiet.set_limit(s);
    } else {
      plat::console_line("[Ostra] config problem: key \"stale_after\" must be from 0.5 to 3600 seconds; the "
                         "\"NO DATA\" flag stays off");
    }
  }
}

void Ostra::_keep_notes_first() {
  if (notes.empty()) return;
  if (messages.size() >= notes.size() && std::equal(notes.begin(), notes.end(), messages.begin())) return;
  messages.insert(messages.begin(), notes.begin(), notes.end());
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
  if (config_smooth) cfg["smooth"] = *config_smooth;
  if (config_stale_after) cfg["stale_after"] = *config_stale_after;
  // The network settings are the user's to write; a save carries them over unchanged. A
  // file that could not be read whole is the user's to mend: saving over it would lose
  // what it holds, so it stays as it is (said when it was read).
  const plat::SettingsRead old = read_unit_config(_config_path());
  if (old.keep()) return false;
  for (const char* key : {"listen", "allow", "feedback_to", "report_to"}) {
    if (auto it = old.values.find(key); it != old.values.end()) cfg[key] = *it;
  }
  const std::string text = cfg.dump(2, ' ', true);

  // Replaced whole through a temporary file of its own, so a crash or a full disk never
  // leaves a truncated file and a link planted beside it is never written through.
  std::string err;
  const std::u8string path = _config_path().u8string();
  if (!plat::save_file_atomic(std::string(path.begin(), path.end()), text, &err)) {
    plat::console_line("[Ostra] config save failed: " + err +
                       " - the change holds until the program ends; make the folder writable to keep it");
    return false;
  }
  return true;
}

}  // namespace ostra
