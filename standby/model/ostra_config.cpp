// The unit configuration file: a few pilot choices kept beside the executable per unit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "platform/atomic_file.hpp"
#include "platform/console.hpp"
#include "standby/model/ostra.hpp"

namespace ostra {

std::filesystem::path unit_config_path(const std::filesystem::path& dir) {
  return dir / ("VantrelOstra_" + UNIT_ID + ".json");
}

std::filesystem::path Ostra::_config_path() const { return unit_config_path(config_dir_); }

Value read_config_object(const std::filesystem::path& path) {
  // Non-blocking open, so a FIFO in the file's place cannot stall the start; only a
  // regular file is read.
#ifdef _WIN32
  // Windows has no FIFOs to stall on; the wide name carries any folder name.
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (fd < 0) return Value();
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Value();
  if (st.st_size > static_cast<off_t>(MAX_CONFIG_BYTES)) {
    // The start reads the file twice (panel, then model): say it once per file.
    static std::mutex told_lock;
    static std::set<std::filesystem::path> told;
    std::lock_guard<std::mutex> g(told_lock);
    if (told.insert(path).second)
      plat::console_line("[Ostra] config file ignored: " + path.string() + " is " +
                         std::to_string(st.st_size) + " bytes, far more than a unit configuration holds");
    return Value();
  }
  // Read to the limit whatever the size said, as the file may grow meanwhile.
  std::string text;
  char buf[4096];
  while (text.size() <= MAX_CONFIG_BYTES) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  if (text.size() > MAX_CONFIG_BYTES) return Value();
  Value v = parse_json_bounded(text);
  return v.is_object() ? std::move(v) : Value();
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
    }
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
  if (config_smooth) cfg["smooth"] = *config_smooth;
  if (config_stale_after) cfg["stale_after"] = *config_stale_after;
  // The network settings are the user's to write; a save carries them over unchanged.
  if (const Value old = read_config_object(_config_path()); old.is_object()) {
    for (const char* key : {"listen", "allow", "feedback_to", "report_to"}) {
      if (auto it = old.find(key); it != old.end()) cfg[key] = *it;
    }
  }
  const std::string text = cfg.dump(2, ' ', true);

  // Replaced whole through a temporary file of its own, so a crash or a full disk never
  // leaves a truncated file and a link planted beside it is never written through.
  std::string err;
  const std::u8string path = _config_path().u8string();
  if (!plat::save_file_atomic(std::string(path.begin(), path.end()), text, &err)) {
    plat::console_line("[Ostra] config save failed: " + err);
    return false;
  }
  return true;
}

}  // namespace ostra
