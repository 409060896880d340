#pragma once
// Finding the 720 x 1280 panel monitor and laying the borderless window exactly over it.
#include <optional>
#include <string>
#include <vector>

#include "platform/monitors/monitor_record.hpp"

namespace pelion {

inline constexpr const char* WINDOW_TITLE = "Tolvar_Marlo";

// The first monitor of exactly WIDTH x HEIGHT, in the platform's order.
std::optional<plat::MonitorRecord> find_panel(const std::vector<plat::MonitorRecord>& monitors);

// The panel monitor, or nothing after the line that says what was found instead and what
// happens next ("Marlo display not found: ..."): `then` ends it.
std::optional<plat::MonitorRecord> attached_panel(
    const std::string& then = "attach the panel, or run with --windowed for an ordinary window");

// Places the window titled WINDOW_TITLE over the panel and prints "Window positioned
// successfully"; otherwise prints why not and returns false, and the program stops.
bool place_on_panel();

}  // namespace pelion
