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
//                       description, hardware ID, make or model (also "make model", as
//                       the listing prints them) contains the text (case ignored), or
//                       whose instance equals it;
//   "<text>#n"          the n-th monitor matching the text; when fewer match, the n-th
//                       monitor of the list if it matches the text;
//   "#n"                the n-th monitor of the list.
// When nothing matches (or the text is empty), the first monitor of panel_w x panel_h
// is taken, then the first such display of the fallback list, else nothing.
enum class MatchRule {
  Adapter,       // the ADAPTER: form
  Text,          // the text (with its count)
  Place,         // "#n": the place in the list
  Size,          // nothing matched: the first monitor of the panel's size
  DisplaySize,   // nothing matched: the first display of the panel's size in the fallback list
};
struct MonitorMatch {
  MonitorRecord monitor;
  MatchRule rule;
};
std::optional<MonitorMatch> find_monitor(const std::vector<MonitorRecord>& monitors, std::string_view id, int panel_w,
                                         int panel_h, const std::function<std::vector<MonitorRecord>()>& fallback = {});
// Whether the identification itself chose the monitor, rather than the size rule.
inline bool matched(MatchRule r) { return r == MatchRule::Adapter || r == MatchRule::Text || r == MatchRule::Place; }

// find_monitor's monitor alone.
std::optional<MonitorRecord> match_monitor(const std::vector<MonitorRecord>& monitors, std::string_view id,
                                           int panel_w, int panel_h,
                                           const std::function<std::vector<MonitorRecord>()>& fallback = {});

// What is stored to find a chosen monitor again: its first non-empty field among serial,
// instance, EDID name and hardware ID, else "ADAPTER:" and its adapter.
std::string monitor_identification(const MonitorRecord& m);

}  // namespace plat
