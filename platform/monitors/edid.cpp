#include "platform/monitors/edid.hpp"

#include <array>
#include <cstdio>
#include <string_view>
#include <tuple>

namespace plat {

namespace {

constexpr size_t EDID_BLOCK = 128;

struct Vendor {
  std::string_view code, name;
};
constexpr std::array<Vendor, 23> PNP_VENDORS{{
    {"ACR", "Acer"},     {"AOC", "AOC"},     {"APP", "Apple"},     {"AUO", "AUO"},       {"BOE", "BOE"},
    {"BNQ", "BenQ"},     {"CMN", "ChiMei"},  {"DEL", "Dell"},      {"EIZ", "EIZO"},      {"GSM", "LG"},
    {"HSD", "HannStar"}, {"HWP", "HP"},      {"INL", "InnoLux"},   {"IVM", "iiyama"},    {"LEN", "Lenovo"},
    {"LGD", "LG"},       {"MSI", "MSI"},     {"NEC", "NEC"},       {"PHL", "Philips"},   {"SAM", "Samsung"},
    {"SHP", "Sharp"},    {"SNY", "Sony"},    {"VSC", "ViewSonic"},
}};

// Bytes 5-17 of a display descriptor. Only printable ASCII is kept: the standard allows
// nothing else there, and a stray control byte must not reach the console or a report line.
std::string descriptor_text(std::span<const uint8_t> block) {
  std::string s;
  for (size_t i = 5; i < 18; ++i) {
    if (block[i] >= 0x20 && block[i] < 0x7F) s += char(block[i]);
  }
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool short_number(const std::string& s) {
  if (s.size() >= 4) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::pair<std::string, std::string> pnp_vendor(std::span<const uint8_t> edid) {
  if (edid.size() < 10) return {};
  const unsigned v = (unsigned(edid[8]) << 8) | edid[9];
  std::string code;
  for (int shift : {10, 5, 0}) {
    const unsigned letter = (v >> shift) & 0x1F;
    if (letter < 1 || letter > 26) return {};
    code += char('A' + letter - 1);
  }
  for (const auto& vendor : PNP_VENDORS) {
    if (vendor.code == code) return {std::string(vendor.name), code};
  }
  return {code, code};
}

EdidDetails edid_details(std::span<const uint8_t> edid) {
  EdidDetails d;
  if (edid.size() < EDID_BLOCK) return d;
  const uint32_t number = uint32_t(edid[12]) | uint32_t(edid[13]) << 8 | uint32_t(edid[14]) << 16 |
                          uint32_t(edid[15]) << 24;
  if (number != 0xFFFFFFFFu && number >= 1000) d.serial = std::to_string(number);

  for (size_t off : {54, 72, 90, 108}) {
    const auto block = edid.subspan(off, 18);
    // A block with a pixel clock is a detailed timing, not a descriptor.
    if (block[0] != 0 || block[1] != 0 || block[2] != 0) continue;
    const std::string text = descriptor_text(block);
    if (text.empty()) continue;
    if (block[3] == 0xFF && !short_number(text)) d.serial = text;
    if (block[3] == 0xFC) d.edid_name = text;
  }

  std::tie(d.make, d.pnp) = pnp_vendor(edid);
  d.product_code = uint16_t(edid[10] | edid[11] << 8);
  if (!d.edid_name.empty()) {
    d.model = d.edid_name;
  } else if (d.product_code != 0) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", unsigned(d.product_code));
    d.model = hex;
  }
  return d;
}

std::string edid_hw_id(const EdidDetails& d) {
  if (d.pnp.empty()) return {};
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", unsigned(d.product_code));
  return d.pnp + hex;
}

}  // namespace plat
