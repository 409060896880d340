#pragma once
// One attached display with its identity and its place on the desktop.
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

}  // namespace plat
