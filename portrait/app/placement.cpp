#include "portrait/app/placement.hpp"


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

bool place_on_panel() {
  // Where the system names no monitors (another video driver), SDL's own list still
  // knows the displays and their places.
  auto monitors = plat::enum_monitors();
  if (monitors.empty()) monitors = plat::generic_displays();
  const auto panel = find_panel(monitors);
  if (!panel) {
    plat::console_line("Marlo display not found");
    return false;
  }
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
