#include "portrait/model/state.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace pelion {

namespace {
StateValue IntV(long long v) { return StateValue(std::in_place_type<long long>, v); }
StateValue RealV(double v) { return StateValue(std::in_place_type<double>, v); }
StateValue BoolV(bool v) { return StateValue(std::in_place_type<bool>, v); }
StateValue TextV(const char* v) { return StateValue(std::in_place_type<std::string>, v); }
}  // namespace

const std::array<StateKey, STATE_KEY_COUNT> STATE_KEYS = {{
    {"power_mode", IntV(0)},
    {"alt", RealV(9800.0)},
    {"current_ias", RealV(105.0)},
    {"selected_ias", RealV(150.0)},
    {"wind_direction", IntV(0)},
    {"pitch", RealV(0.0)},
    {"roll", RealV(0.0)},
    {"fpm_value", RealV(0.0)},
    {"to_from_state", IntV(0)},
    {"cdi_norm", RealV(0.0)},
    {"gs_norm", RealV(0.0)},
    {"LeftKnobMode", IntV(0)},
    {"left_knob_mode_timer", RealV(0.0)},
    {"RightKnobMode", IntV(0)},
    {"right_knob_mode_timer", RealV(0.0)},
    {"use_inhg", BoolV(true)},
    {"use_fahrenheit", BoolV(false)},
    {"MINS_enabled", IntV(1)},
    {"minimums", IntV(1500)},
    {"hotkey_index", IntV(2)},
    {"VOR1_RADIAL", RealV(45.0)},
    {"VOR2_RADIAL", RealV(45.0)},
    {"GPS1_RADIAL", RealV(45.0)},
    {"Left_Needle_Selected", IntV(2)},
    {"Right_Needle_Selected", IntV(1)},
    {"centre_needle_mode", IntV(1)},
    {"selected_alt", IntV(3000)},
    {"ap_heading_deg", IntV(93)},
    {"course_deg", IntV(165)},
    {"heading_deg", RealV(0.0)},
    {"baro_hpa", IntV(1013)},
    {"tas", IntV(142)},
    {"gs", IntV(138)},
    {"oat_c", IntV(12)},
    {"wind_spd", IntV(18)},
    {"VSO", IntV(61)},
    {"VS", IntV(70)},
    {"VFE", IntV(109)},
    {"VNO", IntV(169)},
    {"VNE", IntV(202)},
    {"pitch_cmd", IntV(0)},
    {"roll_cmd", IntV(0)},
    {"arc_mode", IntV(0)},
    {"vor_name", TextV("BHX")},
    {"vor_bearing", RealV(245.0)},
    {"vor_distance", RealV(18.3)},
    {"LeftNavTEXT", TextV("112.80")},
    {"RightNavTEXT", TextV("EGCN")},
    {"fms_waypoints", StateValue(std::in_place_type<Route>)},
    {"fms_active_wp", IntV(0)},
    {"aircraft_lat", RealV(53.3588)},
    {"aircraft_lon", RealV(-1.0108)},
    {"map_range_index", IntV(2)},
    {"show_vor", BoolV(true)},
    {"show_ndb", BoolV(true)},
    {"show_airport", BoolV(true)},
    {"show_waypoints", BoolV(true)},
    {"menu_state", IntV(0)},
    {"baro_mode", IntV(0)},
    {"vspeeds_enabled", IntV(1)},
    {"decltr_level", IntV(2)},
    {"menu_selected", IntV(0)},
}};

std::optional<size_t> key_index(std::string_view name) {
  for (size_t i = 0; i < STATE_KEYS.size(); ++i)
    if (STATE_KEYS[i].name == name) return i;
  return std::nullopt;
}

bool is_int_field(std::string_view key) {
  for (auto k : INT_FIELDS)
    if (k == key) return true;
  return false;
}

std::string number_text(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in scientific form, then laid out as fixed or scientific.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  const auto e_pos = sci.find('e');
  std::string mant = sci.substr(0, e_pos);
  const int exp = std::atoi(sci.c_str() + e_pos + 1);
  std::string sign;
  if (!mant.empty() && mant[0] == '-') {
    sign = "-";
    mant.erase(0, 1);
  }
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  if (exp < -4 || exp >= 16) {
    std::string m = digits.substr(0, 1);
    if (digits.size() > 1) m += "." + digits.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return sign + m + eb;
  }
  std::string out;
  if (exp < 0) {
    out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  } else {
    const size_t int_len = static_cast<size_t>(exp) + 1;
    if (digits.size() <= int_len) {
      out = digits + std::string(int_len - digits.size(), '0') + ".0";
    } else {
      out = digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
  }
  return sign + out;
}

int trunc_int(double v) {
  if (std::isnan(v)) return 0;
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<int>(v);
}

State::State() {
  for (size_t i = 0; i < STATE_KEY_COUNT; ++i) values_[i] = STATE_KEYS[i].def;
}

const StateValue& State::value(std::string_view key) const {
  const auto i = key_index(key);
  // Readers name keys from the fixed table; an unknown name is a programming error that
  // falls back to the first entry rather than reading out of bounds.
  return values_[i.value_or(0)];
}

StateValue& State::value(std::string_view key) { return values_[key_index(key).value_or(0)]; }

namespace {
// The number a value holds, or nothing when it is of another kind or not finite.
std::optional<double> as_number(const StateValue& v) {
  if (auto p = std::get_if<long long>(&v)) return static_cast<double>(*p);
  if (auto p = std::get_if<double>(&v)) return std::isfinite(*p) ? std::optional<double>(*p) : std::nullopt;
  if (auto p = std::get_if<bool>(&v)) return *p ? 1.0 : 0.0;
  return std::nullopt;
}
}  // namespace

double State::num(std::string_view key) const {
  // Held far beyond any flight value but well inside the range where angle * pi, pixel
  // offsets and products of two readings stay finite, so no reading can overflow a
  // transform into an error the drawing context never leaves.
  if (auto n = as_number(value(key))) return std::clamp(*n, -NUM_LIMIT, NUM_LIMIT);
  const auto i = key_index(key).value_or(0);
  return as_number(STATE_KEYS[i].def).value_or(0.0);
}

bool State::valid(std::string_view key) const {
  const StateValue& def = STATE_KEYS[key_index(key).value_or(0)].def;
  if (!std::holds_alternative<long long>(def) && !std::holds_alternative<double>(def)) return true;
  return as_number(value(key)).has_value();
}

double State::reading(std::string_view key) const {
  return valid(key) ? num(key) : std::numeric_limits<double>::quiet_NaN();
}

long long State::whole(std::string_view key) const {
  if (auto p = std::get_if<long long>(&value(key))) return *p;
  return trunc_int(num(key));
}

bool State::flag(std::string_view key) const {
  return std::visit(
      [](const auto& x) -> bool {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::string> || std::is_same_v<X, Route>) {
          return !x.empty();
        } else {
          return x != 0;
        }
      },
      value(key));
}

std::string State::text(std::string_view key) const {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::string>) return x;
        else if constexpr (std::is_same_v<X, Route>) return {};
        else if constexpr (std::is_same_v<X, bool>) return x ? "True" : "False";
        else if constexpr (std::is_same_v<X, double>) return number_text(x);
        else return std::to_string(x);
      },
      value(key));
}

Route State::route(std::string_view key) const {
  if (auto p = std::get_if<Route>(&value(key))) return *p;
  return {};
}

void StateStore::set_state(const StateBatch& batch) {
  std::lock_guard lock(_lock);
  for (const auto& [key, v] : batch) {
    if (auto i = key_index(key)) _state.values_[*i] = v;
  }
  ++_state.batches_;
}

State StateStore::get_state() const {
  std::lock_guard lock(_lock);
  return _state;
}

StateStore& state_store() {
  static StateStore store;
  return store;
}

void set_state(const StateBatch& batch) { state_store().set_state(batch); }
State get_state() { return state_store().get_state(); }

}  // namespace pelion
