#pragma once
// The monitor picker: asks "This screen?" on one display at a time, moving the window
// from display to display, until the pilot chooses one or cancels.
#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "standby/monitors/monitor_record.hpp"

namespace ostra {

// Command words gathered since the last call (the knob, by datagram). Data that came
// with them is dropped.
using CommandSource = std::function<std::vector<std::string>()>;

enum class PickInput { Next, Previous, Choose, Cancel };

// Keys, mouse buttons, the wheel and close requests; nothing for other events.
std::optional<PickInput> pick_input(const SDL_Event& ev);
// Knob words, compared exactly as received.
std::optional<PickInput> pick_command(std::string_view cmd);

// Which display is shown, wrapping at both ends.
struct PickerState {
  size_t shown = 0;
  size_t count = 0;
  void apply(PickInput in);
};

// The question screen for a w x h display.
void draw_picker_screen(plat::Image& screen, const plat::Font& big, const plat::Font& small);

// Runs the picker over these monitors; the chosen one, or nothing when cancelled or when
// there are none. The window is left borderless on the display shown last.
std::optional<MonitorRecord> pick_monitor(plat::Window& window, const std::vector<MonitorRecord>& monitors,
                                          const CommandSource& commands);
// The same over the monitors attached now.
std::optional<MonitorRecord> run_mouse_select(plat::Window& window, const CommandSource& commands);

}  // namespace ostra
