#pragma once
// One attached display with its identity and its place on the desktop.
#include <string>

namespace ostra {

struct MonitorRecord {
  std::string hw_id;
  std::string device_string;
  std::string device_id;
  std::string instance;
  std::string serial;
  std::string edid_name;
  std::string make;
  std::string pnp;
  std::string model;
  std::string adapter;
  int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace ostra
