#pragma once
// Set-up and frame loop of the portrait display, as a program or inside a host.
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "portrait/link/listener.hpp"
#include "portrait/navmap/region.hpp"

namespace pelion {

struct Options {
  bool windowed = false;         // an ordinary window, scaled down to fit a smaller desktop
  bool panel_missing = false;    // windowed because no panel was found: said on the screen at first
  uint16_t port = STATE_PORT;    // listener port
  bool smooth = false;           // anti-aliased lines, polygons, circles and arcs
  MapRegionSetting map_region;   // which part of the world the map serves
  plat::ListenSettings net;      // listener address (127.0.0.1) and the senders it takes
  std::optional<double> stale_after;  // "NO DATA" after so many seconds without a datagram
  // What the settings file could not give, one sentence each; shown over every frame.
  std::vector<std::string> settings_problems;
};

// The listener's address and allow list from --listen / --allow; the error says what is
// wrong, or why an address beyond loopback needs an allow list.
plat::Parsed<plat::ListenSettings> listen_settings(const std::optional<std::string>& listen,
                                                   const std::vector<std::string>& allow);

class Settings;
// The "allow" key of the settings file: a text or a list of texts (none when absent). Any
// other kind is an error, as a typo there must not quietly open the listener.
plat::Parsed<std::vector<std::string>> allow_from_settings(const Settings& s);

// Window size for --windowed: 720 x 1280, scaled down uniformly to fit the usable desktop.
struct WindowSize {
  int w, h;
};
WindowSize windowed_size(int desktop_w, int desktop_h);

// Sets up the window and fonts and runs the 60 fps frame loop until the window is closed
// or Escape is pressed. Returns the exit status (non-zero when set-up fails).
int main(const Options& opts = {});

// For an embedding host: starts the listener thread, then a display thread running main.
// Both are detached and do not keep the process alive; the future gives main's status.
std::shared_future<int> start(const Options& opts = {});

}  // namespace pelion
