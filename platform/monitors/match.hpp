#pragma once
// Finding a panel among the attached monitors from a short identification text. Pure:
// the monitor list and the fallback display list come in as arguments.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/monitors/monitor_record.hpp"

namespace plat {

// Identification forms:
//   "ADAPTER:<output>"  that output, exactly (prefix in any case);
//   "<text>"            any monitor whose serial, EDID name, instance, device ID,
//                       description or hardware ID contains the text (case ignored),
//                       or whose instance equals it;
//   either + "#n"       the n-th monitor matching the text.
// When nothing matches (or the text is empty), the first monitor of panel_w x panel_h
// is taken, then the first such display of the fallback list, else nothing.
std::optional<MonitorRecord> match_monitor(const std::vector<MonitorRecord>& monitors, std::string_view id,
                                           int panel_w, int panel_h,
                                           const std::function<std::vector<MonitorRecord>()>& fallback = {});

// What is stored to find a chosen monitor again: its first non-empty field among serial,
// instance, EDID name and hardware ID, else "ADAPTER:" and its adapter.
std::string monitor_identification(const MonitorRecord& m);

}  // namespace plat
