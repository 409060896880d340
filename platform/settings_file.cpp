#include "platform/settings_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

// A file's text as it may be shown: control and non-ASCII bytes as '?', cut to a line.
std::string printable(std::string_view s, size_t max = 160) {
  std::string out;
  for (const char c : s.substr(0, max)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u < 0x20 || u >= 0x7f ? '?' : c);
  }
  if (s.size() > max) out += "...";
  return out;
}

std::string shown_name(const std::filesystem::path& path) {
  const auto u8 = path.u8string();
  return printable(std::string(u8.begin(), u8.end()), 400);
}

const char* expected(SettingKind k) {
  switch (k) {
    case SettingKind::Flag: return "true or false";
    case SettingKind::Number: return "a number";
    case SettingKind::Text: return "a text in quotes";
    case SettingKind::TextOrTexts: return "a text in quotes or a list of them";
  }
  return "";
}

const char* kind_of(const SettingsJson& v) {
  switch (v.type()) {
    case SettingsJson::value_t::null: return "null";
    case SettingsJson::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case SettingsJson::value_t::string: return "a text";
    case SettingsJson::value_t::array: return "a list";
    case SettingsJson::value_t::object: return "an object";
    default: return "a number";
  }
}

bool of_kind(const SettingsJson& v, SettingKind k) {
  switch (k) {
    case SettingKind::Flag: return v.is_boolean();
    case SettingKind::Number: return v.is_number() && std::isfinite(v.get<double>());
    case SettingKind::Text: return v.is_string();
    case SettingKind::TextOrTexts:
      if (v.is_string()) return true;
      if (!v.is_array()) return false;
      for (const auto& e : v)
        if (!e.is_string()) return false;
      return true;
  }
  return false;
}

// Brackets inside strings do not nest; anything else the parser judges.
bool nests_deeper(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// nlohmann's "[json.exception.parse_error.101] parse error at line 1, column 9: ..." as
// "line 1, column 9: ...".
std::string parse_error_text(const std::string& what) {
  std::string_view w = what;
  if (const auto at = w.find("at line "); at != std::string_view::npos) w.remove_prefix(at + 3);
  else if (const auto pe = w.find("parse error"); pe != std::string_view::npos) w.remove_prefix(pe);
  return printable(w);
}

}  // namespace

SettingsRead parse_settings_text(const std::string& name, std::string_view text, std::span<const SettingKey> keys) {
  SettingsRead r;
  r.present = true;
  if (nests_deeper(text, MAX_SETTINGS_DEPTH)) {
    r.problems.push_back(name + ": nested deeper than " + std::to_string(MAX_SETTINGS_DEPTH) +
                         " levels; a settings file is one flat object");
    return r;
  }
  SettingsJson v;
  try {
    v = SettingsJson::parse(text);
  } catch (const SettingsJson::parse_error& e) {
    r.problems.push_back(name + " " + parse_error_text(e.what()));
    return r;
  } catch (const SettingsJson::exception&) {
    // The reader's other refusal: a number beyond a double's range, such as 2e308.
    r.problems.push_back(name + ": holds a number too large to read");
    return r;
  }
  if (!v.is_object()) {
    r.problems.push_back(name + ": holds " + kind_of(v) + ", not an object of settings in { }");
    return r;
  }
  for (const SettingKey& k : keys) {
    const auto it = v.find(k.name);
    // null reads as "not set", as an absent key does.
    if (it == v.end() || it->is_null() || of_kind(*it, k.kind)) continue;
    r.problems.push_back(name + ": key \"" + k.name + "\" must be " + expected(k.kind) + ", not " + kind_of(*it));
    v.erase(it);
  }
  r.values = std::move(v);
  return r;
}

SettingsRead read_settings_file(const std::filesystem::path& path, std::span<const SettingKey> keys) {
  SettingsRead r;
  const std::string name = shown_name(path);
  // Non-blocking open, so a FIFO in the file's place cannot stall the start.
#ifdef _WIN32
  const int fd = ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return r;
    r.present = true;
    r.problems.push_back(name + ": cannot be read (" + std::strerror(errno) + ")");
    return r;
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  r.present = true;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    r.problems.push_back(name + ": not a regular file");
    return r;
  }
  // Read to the limit whatever the size said, as the file may grow meanwhile.
  std::string text;
  char buf[4096];
  while (text.size() <= MAX_SETTINGS_BYTES) {
    const auto n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.problems.push_back(name + ": cannot be read (" + std::strerror(errno) + ")");
      return r;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  if (text.size() > MAX_SETTINGS_BYTES) {
    r.problems.push_back(name + ": larger than " + std::to_string(MAX_SETTINGS_BYTES / 1024) +
                         " KB, far more than a settings file holds");
    return r;
  }
  return parse_settings_text(name, text, keys);
}

std::string screen_problem(const std::string& problem, const std::filesystem::path& path) {
  const std::string full = shown_name(path);
  if (problem.rfind(full, 0) != 0) return problem;
  return shown_name(path.filename()) + problem.substr(full.size());
}

std::vector<std::string> wrap_words(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    std::string_view word = text.substr(i, j - i);
    i = j;
    if (word.empty()) break;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    while (word.size() > width) {   // a path longer than a line is cut where it must
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
      }
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace plat
