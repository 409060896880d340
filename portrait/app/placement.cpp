#include "portrait/app/placement.hpp"

#include <iostream>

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

bool place_on_panel() {
  // Where the system names no monitors (another video driver), SDL's own list still
  // knows the displays and their places.
  auto monitors = plat::enum_monitors();
  if (monitors.empty()) monitors = plat::generic_displays();
  const auto panel = find_panel(monitors);
  if (!panel) {
    std::cout << "Marlo display not found" << std::endl;
    return false;
  }
  const plat::NativeWindow window = plat::find_window(WINDOW_TITLE);
  if (!window) {
    std::cout << "Window '" << WINDOW_TITLE << "' not found" << std::endl;
    return false;
  }
  plat::remove_title_bar(window);
  plat::restore_window(window);
  plat::place_window_on_top(window, panel->x, panel->y, panel->w, panel->h);
  std::cout << "Window positioned successfully" << std::endl;
  return true;
}

}  // namespace pelion
