#pragma once
// Identity fields decoded from a monitor's EDID block. Pure: no platform calls, so every
// monitor source and the tests share it.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace plat {

struct EdidDetails {
  std::string serial;
  std::string edid_name;
  std::string make;
  std::string pnp;
  std::string model;
  uint16_t product_code = 0;
};

// All fields empty when the block is shorter than 128 bytes. Only the base block is read.
EdidDetails edid_details(std::span<const uint8_t> edid);

// (make, pnp) from bytes 8-9; both empty when a letter is out of range or the block is short.
std::pair<std::string, std::string> pnp_vendor(std::span<const uint8_t> edid);

// The hardware ID the system gives a monitor: PnP code and product code as four upper-case
// hex digits ("DEL2009"); empty without a valid PnP code.
std::string edid_hw_id(const EdidDetails& d);

}  // namespace plat
