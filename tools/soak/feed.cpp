#include "tools/soak/feed.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace soak {

namespace {

struct Range {
  const char* key;
  double lo, hi;
};

// Numeric keys of each instrument with the span a flight covers.
constexpr std::array<Range, 20> kStandbyNumbers = {{
    {"PITCH", -20, 20},      {"ROLL", -60, 60},     {"SLIP", -1, 1},       {"IAS", 40, 200},
    {"TAS", 40, 220},        {"ALT", -500, 25000},  {"VSI", -2500, 2500},  {"HDG", 0, 360},
    {"TRK", 0, 360},         {"GS", 0, 250},        {"OAT", -40, 40},      {"BARO", 28.5, 31},
    {"SELALT", 0, 25000},    {"SELHDG", 0, 360},    {"TURNRATE", -6, 6},   {"FDPITCH", -15, 15},
    {"FDROLL", -30, 30},     {"CDI", -2.5, 2.5},    {"GSI", -2.5, 2.5},    {"CRS", 0, 360},
}};
constexpr std::array<Range, 22> kPortraitNumbers = {{
    {"pitch", -20, 20},          {"roll", -60, 60},            {"alt", -500, 25000},
    {"current_ias", 40, 200},    {"selected_ias", 60, 160},    {"wind_direction", 0, 360},
    {"fpm_value", -2500, 2500},  {"cdi_norm", -2.5, 2.5},      {"gs_norm", -2.5, 2.5},
    {"heading_deg", 0, 360},     {"ap_heading_deg", 0, 360},   {"course_deg", 0, 360},
    {"selected_alt", 0, 25000},  {"baro_hpa", 950, 1050},      {"tas", 40, 220},
    {"VOR1_RADIAL", 0, 360},     {"VOR2_RADIAL", 0, 360},      {"GPS1_RADIAL", 0, 360},
    {"vor_bearing", 0, 360},     {"vor_distance", 0, 200},     {"aircraft_lat", 50, 56},
    {"aircraft_lon", -6, 2},
}};
constexpr std::array<std::string_view, 6> kStandbyTexts = {"LATACT", "LATARM", "VERTACT", "VERTARM", "NAVSRC",
                                                           "BRG1"};
constexpr std::array<std::string_view, 3> kPortraitTexts = {"vor_name", "LeftNavTEXT", "RightNavTEXT"};

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

Feed::Feed(uint64_t seed, double malformed, double hostile)
    : rng_(seed), malformed_(malformed), hostile_(hostile) {}

double Feed::uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
int Feed::pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

Kind Feed::next_kind() {
  const double r = uniform(0, 1);
  if (r < hostile_) return Kind::Hostile;
  if (r < hostile_ + malformed_) return Kind::Malformed;
  return Kind::Valid;
}

std::string Feed::standby_valid() {
  if (pick(10) == 0) {
    std::string json = "{";
    for (const char* k : {"alt", "ias", "hdg"}) {
      if (json.size() > 1) json += ", ";
      json += "\"" + std::string(k) + "\": " + num(uniform(0, 360));
    }
    return json + "}";
  }
  std::string out;
  for (const Range& r : kStandbyNumbers) out += std::string(r.key) + "=" + num(uniform(r.lo, r.hi)) + ";";
  out += "PWR=1;APON=" + std::to_string(pick(2));
  return out;
}

std::string Feed::portrait_valid() {
  std::string out = "power_mode=1";
  for (const Range& r : kPortraitNumbers) out += "|" + std::string(r.key) + "=" + num(uniform(r.lo, r.hi));
  out += "|to_from_state=" + std::to_string(pick(3)) + "|map_range_index=" + std::to_string(pick(6));
  out += "|vor_name=EGCN|LeftNavTEXT=112.80";
  return out;
}

std::string Feed::malformed(bool standby) {
  switch (pick(5)) {
    case 0: {
      std::string bytes(static_cast<size_t>(pick(300)), '\0');
      for (char& c : bytes) c = static_cast<char>(pick(256));
      return bytes;
    }
    case 1: return standby ? "ALT=\xff\xfe;IAS=80" : "alt=\xc3\x28|roll=2";
    case 2: {
      const std::string whole = standby ? standby_valid() : portrait_valid();
      return whole.substr(0, static_cast<size_t>(pick(static_cast<int>(whole.size()))));
    }
    case 3: return standby ? "ALT=abc;IAS=;=5;;HDG" : "alt=abc|roll=|=5||heading_deg";
    default: return standby ? "{\"alt\": 12, \"ias\": [" : "{\"alt\": 1";
  }
}

std::string Feed::hostile(bool standby) {
  const std::string wide(static_cast<size_t>(1000 + pick(2500)), 'W');
  switch (pick(4)) {
    case 0: {
      if (standby) return std::string(kStandbyTexts[pick(kStandbyTexts.size())]) + "=" + wide;
      return "power_mode=1|" + std::string(kPortraitTexts[pick(kPortraitTexts.size())]) + "=" + wide;
    }
    case 1: {
      static constexpr std::array<const char*, 6> huge = {"1.7976931348623157e308", "-1.7976931348623157e308",
                                                          "5.8e307", "1e300", "nan", "inf"};
      const char* v = huge[pick(huge.size())];
      if (standby) return std::string(kStandbyNumbers[pick(kStandbyNumbers.size())].key) + "=" + v;
      return "power_mode=1|" + std::string(kPortraitNumbers[pick(kPortraitNumbers.size())].key) + "=" + v;
    }
    case 2: {
      const size_t depth = 2000;
      return std::string(depth, '[') + std::string(depth, ']');
    }
    default: return std::string(5000, standby ? 'A' : 'a');  // longer than the receive limit
  }
}

}  // namespace soak
