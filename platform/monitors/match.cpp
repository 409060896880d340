#include "platform/monitors/match.hpp"

#include <algorithm>
#include <cctype>
#include <climits>

namespace plat {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

// A decimal whole number with an optional sign and surrounding blanks; saturates instead
// of overflowing, since any count beyond the monitors attached matches nothing anyway.
std::optional<long long> read_count(std::string_view text) {
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
  }
  return negative ? -n : n;
}

std::optional<MonitorRecord> by_adapter(const std::vector<MonitorRecord>& monitors, std::string_view id) {
  constexpr std::string_view PREFIX = "adapter:";
  if (id.size() < PREFIX.size() || lower(id.substr(0, PREFIX.size())) != PREFIX) return std::nullopt;
  const std::string want = lower(trim(id.substr(PREFIX.size())));
  for (const auto& m : monitors) {
    if (lower(trim(m.adapter)) == want) return m;
  }
  return std::nullopt;
}

bool text_matches(const MonitorRecord& m, const std::string& key) {
  const std::string joined = lower(m.serial + "|" + m.edid_name + "|" + m.instance + "|" + m.device_id + "|" +
                                   m.device_string + "|" + m.hw_id + "|" + m.make + " " + m.model);
  return !key.empty() && joined.find(key) != std::string::npos;
}

std::optional<MonitorMatch> by_text(const std::vector<MonitorRecord>& monitors, std::string_view id) {
  std::string key = lower(trim(id));
  long long wanted = 1;
  bool counted = false;
  if (const auto hash = key.rfind('#'); hash != std::string::npos) {
    if (const auto n = read_count(std::string_view(key).substr(hash + 1))) {
      key.resize(hash);
      key = std::string(trim(key));
      wanted = std::max(1LL, *n);
      counted = true;
    }
  }
  long long count = 0;
  for (const auto& m : monitors) {
    if (!m.instance.empty() && lower(m.instance) == key) return MonitorMatch{m, MatchRule::Text};
    if (text_matches(m, key) && ++count == wanted) return MonitorMatch{m, MatchRule::Text};
  }
  // "#4" and "SERIAL#4" as the listing numbers its monitors.
  if (counted && wanted <= static_cast<long long>(monitors.size())) {
    const MonitorRecord& m = monitors[static_cast<size_t>(wanted - 1)];
    if (key.empty()) return MonitorMatch{m, MatchRule::Place};
    if (text_matches(m, key)) return MonitorMatch{m, MatchRule::Text};
  }
  return std::nullopt;
}

std::optional<MonitorRecord> by_size(const std::vector<MonitorRecord>& monitors, int w, int h) {
  for (const auto& m : monitors) {
    if (m.w == w && m.h == h) return m;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MonitorMatch> find_monitor(const std::vector<MonitorRecord>& monitors, std::string_view id, int panel_w,
                                         int panel_h, const std::function<std::vector<MonitorRecord>()>& fallback) {
  if (!id.empty()) {
    if (auto m = by_adapter(monitors, id)) return MonitorMatch{*m, MatchRule::Adapter};
    if (auto m = by_text(monitors, id)) return m;
  }
  if (auto m = by_size(monitors, panel_w, panel_h)) return MonitorMatch{*m, MatchRule::Size};
  if (fallback) {
    if (auto m = by_size(fallback(), panel_w, panel_h)) return MonitorMatch{*m, MatchRule::DisplaySize};
  }
  return std::nullopt;
}

std::optional<MonitorRecord> match_monitor(const std::vector<MonitorRecord>& monitors, std::string_view id,
                                           int panel_w, int panel_h,
                                           const std::function<std::vector<MonitorRecord>()>& fallback) {
  auto m = find_monitor(monitors, id, panel_w, panel_h, fallback);
  if (!m) return std::nullopt;
  return std::move(m->monitor);
}

std::string monitor_identification(const MonitorRecord& m) {
  for (const std::string* f : {&m.serial, &m.instance, &m.edid_name, &m.hw_id}) {
    if (!f->empty()) return *f;
  }
  return "ADAPTER:" + m.adapter;
}

}  // namespace plat
