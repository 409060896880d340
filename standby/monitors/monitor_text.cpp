#include "standby/monitors/monitor_text.hpp"

#include <algorithm>
#include <cctype>

#include "platform/console.hpp"
#include "platform/monitors/match.hpp"
#include "platform/monitors/monitors.hpp"
#include "platform/shell_arg.hpp"
#include "standby/layout/layout.hpp"

namespace ostra {

namespace {

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1));
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string pad(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The report line is split at ";" and "=" by its reader, and is one line: a system name
// holding either, or a control character, must not add or break fields.
std::string report_value(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c == ';' || c == '=' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
  }
  return out;
}

std::string size_text(const MonitorRecord& m) { return std::to_string(m.w) + "x" + std::to_string(m.h); }

std::string make_model(const MonitorRecord& m) { return trimmed(m.make + " " + m.model); }

// The identification that finds monitors[i] again when pasted: its serial, instance or
// hardware ID, with "#k" when an earlier monitor matches the same text; its place in the
// list when the shell cannot carry the ID intact (a % or $ in a Windows ID).
std::string hint_for(const std::vector<MonitorRecord>& all, size_t i) {
  const MonitorRecord& m = all[i];
  const std::string& id = !m.serial.empty() ? m.serial : !m.instance.empty() ? m.instance : m.hw_id;
  const auto finds = [&](const std::string& text) {
    const auto got = plat::find_monitor(all, text, 0, 0);
    return got && plat::matched(got->rule) && got->monitor.adapter == m.adapter;
  };
  if (!id.empty() && plat::pasteable(id)) {
    if (finds(id)) return id;
    for (size_t k = 2; k <= all.size(); ++k) {
      if (finds(id + "#" + std::to_string(k))) return id + "#" + std::to_string(k);
    }
  }
  return "#" + std::to_string(i + 1);
}

}  // namespace

const std::string& or_dash(const std::string& s) {
  static const std::string dash = "-";
  return s.empty() ? dash : s;
}

std::string cut_chars(std::string_view s, size_t n) {
  size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return std::string(s.substr(0, i));
}

std::string monitor_label(const MonitorRecord& m, int width) {
  std::string name;
  if (!m.make.empty() && !m.model.empty()) {
    std::string model = m.model;
    if (upper(model).rfind(upper(m.make), 0) == 0) model = trimmed(model.substr(m.make.size()));
    name = trimmed(m.make + " " + model);
  } else if (!m.make.empty() || !m.model.empty()) {
    name = m.make.empty() ? m.model : m.make;
  } else if (!m.edid_name.empty()) {
    name = m.edid_name;
  } else if (!m.hw_id.empty()) {
    name = m.hw_id;
  } else {
    const auto slash = m.adapter.rfind('\\');
    name = slash == std::string::npos ? m.adapter : m.adapter.substr(slash + 1);
  }
  return cut_chars(name, size_t(std::max(0, width))) + " " + size_text(m);
}

std::string monitor_report(const MonitorRecord& m) {
  return "MONITOR=" + report_value(monitor_label(m)) + ";MAKE=" + report_value(or_dash(m.make)) +
         ";MODEL=" + report_value(or_dash(m.model)) + ";HWID=" + report_value(m.hw_id) +
         ";SERIAL=" + report_value(or_dash(m.serial)) + ";EDID=" + report_value(or_dash(m.edid_name)) +
         ";INSTANCE=" + report_value(or_dash(m.instance)) + ";ADAPTER=" + report_value(m.adapter) +
         ";X=" + std::to_string(m.x) + ";Y=" + std::to_string(m.y) + ";W=" + std::to_string(m.w) +
         ";H=" + std::to_string(m.h);
}

std::vector<std::string> monitor_table(const std::vector<MonitorRecord>& monitors) {
  if (monitors.empty()) return {std::string("[Ostra] ") + NO_MONITORS_TEXT};
  std::vector<std::string> lines;
  lines.push_back(pad("ADAPTER", 14) + " " + pad("MAKE / MODEL", 22) + " " + pad("HW ID", 10) + " " +
                  pad("SERIAL", 14) + " GEOMETRY");
  const std::string indent(15, ' ');
  for (size_t i = 0; i < monitors.size(); ++i) {
    const MonitorRecord& m = monitors[i];
    lines.push_back(pad(m.adapter, 14) + " " + pad(cut_chars(or_dash(make_model(m)), 22), 22) + " " +
                    pad(m.hw_id, 10) + " " + pad(cut_chars(or_dash(m.serial), 14), 14) + " " + size_text(m) +
                    " @ " + std::to_string(m.x) + "," + std::to_string(m.y));
    if (!m.instance.empty()) lines.push_back(indent + "instance: " + m.instance);
    // Both forms are checked to find this monitor, so either can be pasted as printed.
    const std::string hint = hint_for(monitors, i), place = "#" + std::to_string(i + 1);
    lines.push_back(indent + "--monitor " + plat::shell_arg(hint) +
                    (hint == place ? "" : "   (or --monitor " + plat::shell_arg(place) + ", its place in this list)"));
  }
  return lines;
}

void print_monitors() {
  for (auto& line : monitor_table(plat::enum_monitors())) plat::console_line(std::move(line));
}

std::optional<MonitorRecord> find_panel_monitor(std::string_view id) {
  return plat::match_monitor(plat::enum_monitors(), id, PANEL_W, PANEL_H, plat::generic_displays);
}

}  // namespace ostra
