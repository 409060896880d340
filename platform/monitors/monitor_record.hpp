#pragma once
// One attached display with its identity and its place on the desktop.
#include <algorithm>
#include <string>

namespace plat {

struct MonitorRecord {
  std::string hw_id;           // PnP code and product code, e.g. "DEL2009"
  std::string device_string;   // the system's description of the monitor
  std::string device_id;       // the system's full device ID (Windows only)
  std::string instance;        // device instance (Windows) or output name (X11)
  std::string serial;          // from the EDID
  std::string edid_name;       // product name from the EDID
  std::string make;            // manufacturer name, or the PnP code when unknown
  std::string pnp;             // three-letter PnP manufacturer code
  std::string model;           // EDID product name, else the product code in hex
  std::string adapter;         // output the monitor hangs on, e.g. \\.\DISPLAY1 or HDMI-1
  int x = 0, y = 0, w = 0, h = 0;
};

// Records can also arrive from outside (a move requested by datagram): before a window,
// layout or canvas is sized from one, its geometry is held to what a desktop can hold.
inline constexpr int MAX_DISPLAY_SIDE = 8192;    // 8K
inline constexpr int MAX_DESKTOP_COORD = 32767;  // X11 positions are 16-bit
inline MonitorRecord within_limits(MonitorRecord m) {
  m.x = std::clamp(m.x, -MAX_DESKTOP_COORD, MAX_DESKTOP_COORD);
  m.y = std::clamp(m.y, -MAX_DESKTOP_COORD, MAX_DESKTOP_COORD);
  m.w = std::clamp(m.w, 1, MAX_DISPLAY_SIDE);
  m.h = std::clamp(m.h, 1, MAX_DISPLAY_SIDE);
  return m;
}

}  // namespace plat
