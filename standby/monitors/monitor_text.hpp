#pragma once
// How the standby instrument names monitors: the short label, the report line for the
// simulator bridge, the console table, and the lookup of its panel.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standby/monitors/monitor_record.hpp"

namespace ostra {

inline constexpr const char* MONITOR_ID = "OSY0001";

// "Make Model WxH", the name part cut to `width` characters.
std::string monitor_label(const MonitorRecord& m, int width = 22);

// MONITOR=...;MAKE=...;...;W=..;H=.. describing the monitor to the bridge.
std::string monitor_report(const MonitorRecord& m);

// The display table as printed by print_monitors, one string a line.
// What the listing says when the system names no monitor at all.
inline constexpr const char* NO_MONITORS_TEXT =
    "No monitors found: the system lists none (on Linux they are the X server's RandR outputs; "
    "another SDL video driver reads none). Run it in the desktop session, or use --windowed.";
std::vector<std::string> monitor_table(const std::vector<MonitorRecord>& monitors);
// Prints the table of the monitors attached now.
void print_monitors();

// The attached monitor this identification names, with the size rule and the display
// list as fallbacks (at the current panel size).
std::optional<MonitorRecord> find_panel_monitor(std::string_view id = MONITOR_ID);

// The text, or "-" when it is empty.
const std::string& or_dash(const std::string& s);

// The first `n` characters of a UTF-8 text (never a partial character).
std::string cut_chars(std::string_view s, size_t n);

}  // namespace ostra
