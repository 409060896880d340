#pragma once
// Set-up and frame loop of the portrait display, as a program or inside a host.
#include <cstdint>
#include <future>

#include "portrait/link/listener.hpp"
#include "portrait/navmap/region.hpp"

namespace pelion {

struct Options {
  bool windowed = false;         // an ordinary window, scaled down to fit a smaller desktop
  uint16_t port = STATE_PORT;    // listener port
  MapRegionSetting map_region;   // which part of the world the map serves
};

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
