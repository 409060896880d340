#pragma once
// The attached monitors with their EDID identity: Win32 display devices and registry on
// Windows, RandR outputs and their EDID property on X11.
#include <string>
#include <vector>

#include "platform/monitors/edid.hpp"
#include "platform/monitors/monitor_record.hpp"

namespace plat {

// Outputs in the system's order, monitors of an output in order. Empty where no source
// answers (no X server, another SDL video driver chosen, no Win32 display interface).
std::vector<MonitorRecord> enum_monitors();

// Declares the process aware of per-monitor scaling, so positions and sizes come in true
// pixels. Call before SDL's video starts. Nothing to do on X11.
void set_dpi_aware();

// SDL's own display list as records: name as description and adapter, position and size,
// no identity. Starts SDL's video for the call if nothing else has; empty on any failure.
std::vector<MonitorRecord> generic_displays();

#ifdef _WIN32
// Identity from the EDID the system keeps for a monitor in the registry; all empty when it
// cannot be read.
EdidDetails registry_edid_details(const std::string& hw_id, const std::string& instance);
#endif

}  // namespace plat
