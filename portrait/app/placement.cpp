#include "portrait/app/placement.hpp"

#include <string>

#include "platform/console.hpp"
#include "platform/monitors/monitors.hpp"
#include "platform/monitors/placement.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

std::optional<plat::MonitorRecord> find_panel(const std::vector<plat::MonitorRecord>& monitors) {
  for (const auto& m : monitors) {
    if (m.w == WIDTH && m.h == HEIGHT) return m;
  }
  return std::nullopt;
}

std::optional<plat::MonitorRecord> attached_panel(const std::string& then) {
  // Where the system names no monitors (another video driver), SDL's own list still
  // knows the displays and their places.
  auto monitors = plat::enum_monitors();
  if (monitors.empty()) monitors = plat::generic_displays();
  const auto panel = find_panel(monitors);
  if (panel) return panel;
  std::string seen;
  for (const auto& m : monitors)
    seen += (seen.empty() ? "" : ", ") + std::to_string(m.w) + "x" + std::to_string(m.h) + " at " +
            std::to_string(m.x) + "," + std::to_string(m.y);
  plat::console_line("Marlo display not found: no monitor of exactly " + std::to_string(WIDTH) + "x" +
                     std::to_string(HEIGHT) + " is attached (" + (seen.empty() ? "none listed" : "found " + seen) +
                     "); " + then);
  return std::nullopt;
}

bool place_on_panel() {
  const auto panel = attached_panel();
  if (!panel) return false;
  const plat::NativeWindow window = plat::find_window(WINDOW_TITLE);
  if (!window) {
    plat::console_line("Window '" + std::string(WINDOW_TITLE) + "' not found");
    return false;
  }
  plat::remove_title_bar(window);
  plat::restore_window(window);
  plat::place_window_on_top(window, panel->x, panel->y, panel->w, panel->h);
  plat::console_line("Window positioned successfully");
  return true;
}

}  // namespace pelion
