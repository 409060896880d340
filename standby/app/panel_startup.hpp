#pragma once
// What ties the standby instrument to its own panel monitor: finding it before the window
// opens, remembering it on the first run, and moving the window when asked.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/monitors/monitors.hpp"
#include "platform/window.hpp"
#include "standby/monitors/monitor_record.hpp"
#include "standby/monitors/picker.hpp"

namespace ostra {

class Ostra;

// Before the display library starts: true pixels on scaled desktops and, when asked, the
// display table. True when the table was printed and the program should end.
bool prepare_panel_start(bool list_monitors);

struct PanelRequest {
  std::optional<std::string> monitor;   // --monitor, wins over the saved one
  bool windowed = false;                // ordinary window: look up, but do not place
  bool size_given = false;              // --size: the panel's size does not replace it
  std::filesystem::path config_dir;     // where the unit configuration file lives
};

struct PanelLookup {
  std::optional<MonitorRecord> monitor;
  bool config_found = false;
  // Whether the window opens borderless over the panel.
  bool placed = false;
};

// Looks up this unit's panel (UNIT_ID): --monitor, else the saved identification, else
// MONITOR_ID. When found and not windowed: the window position hint and the panel size
// go to it, the match is printed and reported. When not found: the attached displays are
// printed. Call after --centre and --size, before the display library starts.
PanelLookup find_unit_panel(const PanelRequest& req);

// The model's saved monitor from its configuration file ("" without one).
std::string saved_monitor(const std::filesystem::path& config_dir);

// On the first run (no configuration file), records the monitor found in the model's
// configuration file.
void save_first_run_monitor(Ostra& model, const PanelLookup& lookup);

// The window the panel moves act on; the canvas is replaced by one of the new size.
struct PanelWindow {
  plat::Window& window;
  plat::WindowKind kind;
  plat::Image& canvas;
};

// Moves the window onto the monitor with the layout, fonts and canvas resized to it.
void move_to_monitor(const MonitorRecord& m, PanelWindow& pw, Ostra& model);

using MonitorList = std::function<std::vector<MonitorRecord>()>;

// Where a requested move may go: onto the attached monitor that holds the request's
// top-left corner, the window no larger than that monitor and wholly on it. Nothing when
// no attached monitor holds it.
std::optional<MonitorRecord> place_on_attached(const MonitorRecord& request,
                                               const std::vector<MonitorRecord>& attached);

// Why a window of w x h pixels cannot show the instrument readably, or nothing when it
// can: smaller than the 320 x 240 design canvas, wider than 8:3 or taller than square.
std::optional<std::string> unreadable_size(int w, int h);

// A move requested by datagram: made when it lands on an attached monitor at a size
// unreadable_size accepts, else refused with one line and the window left as it is.
void serve_pending_move(Ostra& model, PanelWindow& pw, const MonitorList& list);

// Once a frame, after the model's update: a pending monitor move, then a pick requested
// from the setup page among the listed monitors (the picker takes knob words from
// `commands`). A cancelled pick puts the window back where it was.
void serve_monitor_requests(Ostra& model, PanelWindow& pw, const CommandSource& commands,
                            const MonitorList& list = plat::enum_monitors);

}  // namespace ostra
