// Setting model fields by name, with the conversions that keep odd values harmless.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <variant>

#include "standby/model/ostra.hpp"

namespace ostra {
namespace {

using FieldRef = std::variant<double Ostra::*, bool Ostra::*, int Ostra::*, std::string Ostra::*,
                              std::optional<double> Ostra::*, SpeedMap Ostra::*,
                              std::vector<std::string> Ostra::*, std::optional<MonitorRecord> Ostra::*>;

const std::unordered_map<std::string_view, FieldRef>& field_table() {
  static const std::unordered_map<std::string_view, FieldRef> table = {
      {"pitch", &Ostra::pitch}, {"roll", &Ostra::roll}, {"slip", &Ostra::slip}, {"ias", &Ostra::ias},
      {"tas", &Ostra::tas}, {"alt", &Ostra::alt}, {"vsi", &Ostra::vsi}, {"hdg", &Ostra::hdg},
      {"trk", &Ostra::trk}, {"gs", &Ostra::gs}, {"oat", &Ostra::oat}, {"baro", &Ostra::baro},
      {"std", &Ostra::std}, {"sel_alt", &Ostra::sel_alt}, {"sel_hdg", &Ostra::sel_hdg},
      {"turn_rate", &Ostra::turn_rate}, {"alt_alert", &Ostra::alt_alert}, {"vs_ref", &Ostra::vs_ref},
      {"att_valid", &Ostra::att_valid}, {"air_valid", &Ostra::air_valid}, {"vspeeds", &Ostra::vspeeds},
      {"vspeed_bugs", &Ostra::vspeed_bugs}, {"ap_on", &Ostra::ap_on}, {"ap_flash", &Ostra::ap_flash},
      {"fd_on", &Ostra::fd_on}, {"fd_dual", &Ostra::fd_dual}, {"fd_pitch", &Ostra::fd_pitch},
      {"fd_roll", &Ostra::fd_roll}, {"lat_active", &Ostra::lat_active}, {"lat_armed", &Ostra::lat_armed},
      {"vert_active", &Ostra::vert_active}, {"vert_armed", &Ostra::vert_armed},
      {"vert_ref", &Ostra::vert_ref}, {"gpss", &Ostra::gpss}, {"afcs_demo", &Ostra::afcs_demo},
      {"nav_src", &Ostra::nav_src}, {"cdi", &Ostra::cdi}, {"gsi", &Ostra::gsi}, {"crs", &Ostra::crs},
      {"obs", &Ostra::obs}, {"dist", &Ostra::dist}, {"cdi_scale", &Ostra::cdi_scale},
      {"brg1", &Ostra::brg1}, {"brg2", &Ostra::brg2}, {"brg1_deg", &Ostra::brg1_deg},
      {"brg2_deg", &Ostra::brg2_deg}, {"power", &Ostra::power}, {"power_on", &Ostra::power_on},
      {"_manual_off", &Ostra::_manual_off}, {"connected", &Ostra::connected}, {"page", &Ostra::page},
      {"_page_overridden", &Ostra::_page_overridden}, {"backlight", &Ostra::backlight},
      {"hdg_mode", &Ostra::hdg_mode}, {"baro_units", &Ostra::baro_units}, {"messages", &Ostra::messages},
      {"boot_t", &Ostra::boot_t}, {"booting", &Ostra::booting}, {"mouse_select", &Ostra::mouse_select},
      {"pending_monitor", &Ostra::pending_monitor}, {"monitor_pref", &Ostra::monitor_pref},
      {"_ias_prev", &Ostra::_ias_prev}, {"_alt_prev", &Ostra::_alt_prev},
      {"_ias_smooth", &Ostra::_ias_smooth}, {"_ias_trend", &Ostra::_ias_trend},
      {"_alt_trend", &Ostra::_alt_trend},
  };
  return table;
}

// A real from a number (or a flag as 0/1). Non-finite numbers never reach the drawing.
std::optional<double> as_real(const Value& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<bool> as_flag(const Value& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (auto d = as_real(v)) return *d != 0.0;
  return std::nullopt;
}

std::optional<std::string> as_text(const Value& v) {
  if (v.is_string()) return v.get<std::string>();
  return std::nullopt;
}

std::optional<SpeedMap> as_speed_map(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  SpeedMap out;
  for (const auto& [name, speed] : v.items()) {
    if (auto d = as_real(speed)) out.emplace_back(name, *d);
  }
  return out;
}

// A list of texts; a single text is one message.
std::optional<std::vector<std::string>> as_text_list(const Value& v) {
  if (v.is_string()) return std::vector<std::string>{v.get<std::string>()};
  if (!v.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& e : v) {
    if (e.is_string()) out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<MonitorRecord> as_monitor(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  MonitorRecord m;
  auto text = [&v](const char* key, std::string& out) {
    if (auto it = v.find(key); it != v.end() && it->is_string()) out = it->get<std::string>();
  };
  auto whole = [&v](const char* key, int& out) {
    if (auto it = v.find(key); it != v.end()) {
      if (auto d = as_real(*it)) out = static_cast<int>(std::clamp(std::trunc(*d), -1e9, 1e9));
    }
  };
  text("hw_id", m.hw_id);
  text("device_string", m.device_string);
  text("device_id", m.device_id);
  text("instance", m.instance);
  text("serial", m.serial);
  text("edid_name", m.edid_name);
  text("make", m.make);
  text("pnp", m.pnp);
  text("model", m.model);
  text("adapter", m.adapter);
  whole("x", m.x);
  whole("y", m.y);
  whole("w", m.w);
  whole("h", m.h);
  return m;
}

template <class T, class Conv>
bool assign(T& field, const Value& v, Conv conv) {
  auto got = conv(v);
  if (!got) return false;
  field = std::move(*got);
  return true;
}

}  // namespace

bool Ostra::is_field(std::string_view name) { return field_table().count(name) != 0; }

bool Ostra::is_flight_data(std::string_view name) {
  static const std::array<std::string_view, 43> FLIGHT = {
      "pitch",     "roll",       "slip",      "ias",        "tas",       "alt",        "vsi",
      "hdg",       "trk",        "gs",        "oat",        "baro",      "std",        "sel_alt",
      "sel_hdg",   "turn_rate",  "alt_alert", "vs_ref",     "att_valid", "air_valid",  "ap_on",
      "ap_flash",  "fd_on",      "fd_dual",   "fd_pitch",   "fd_roll",   "lat_active", "lat_armed",
      "vert_active", "vert_armed", "vert_ref", "gpss",      "nav_src",   "cdi",        "gsi",
      "crs",       "obs",        "dist",      "cdi_scale",  "brg1",      "brg2",       "brg1_deg",
      "brg2_deg"};
  return std::find(FLIGHT.begin(), FLIGHT.end(), name) != FLIGHT.end();
}

std::pair<double, double> Ostra::field_range(std::string_view name) {
  // Speeds and heights a little beyond what any readout shows, so a value past a readout's
  // limit is still seen as past it; vertical speeds likewise.
  if (name == "ias" || name == "tas" || name == "gs" || name == "_ias_smooth" || name == "_ias_prev")
    return {-2000.0, 2000.0};
  if (name == "alt" || name == "sel_alt" || name == "_alt_prev") return {-100000.0, 1000000.0};
  if (name == "vsi" || name == "vs_ref") return {-100000.0, 100000.0};
  return {-NUMBER_LIMIT, NUMBER_LIMIT};
}

Ostra::SetResult Ostra::apply_field(std::string_view name, const Value& v) {
  auto it = field_table().find(name);
  if (it == field_table().end() || v.is_null()) return SetResult::Ignored;
  return std::visit(
      [this, &v, name](auto member) -> SetResult {
        auto& field = this->*member;
        using F = std::decay_t<decltype(field)>;
        auto took = [](bool ok) { return ok ? SetResult::Taken : SetResult::Ignored; };
        if constexpr (std::is_same_v<F, double> || std::is_same_v<F, std::optional<double>>) {
          const auto d = as_real(v);
          if (!d) {
            // NaN, an infinity, text or a list: the source says this value is unusable,
            // and the pages must not go on showing the last good one as current.
            invalid_.emplace(name);
            return SetResult::Invalid;
          }
          const auto [lo, hi] = field_range(name);
          field = std::clamp(*d, lo, hi);
          if (auto i = invalid_.find(name); i != invalid_.end()) invalid_.erase(i);
          return SetResult::Taken;
        } else if constexpr (std::is_same_v<F, bool>) {
          return took(assign(field, v, as_flag));
        } else if constexpr (std::is_same_v<F, int>) {
          // The only whole-number field is the backlight: held to the knob's own 10-100,
          // as a darker setting from outside could leave the pilot nothing to read.
          return took(assign(field, v, [](const Value& x) -> std::optional<int> {
            auto d = as_real(x);
            if (!d) return std::nullopt;
            return static_cast<int>(std::clamp(std::trunc(*d), double(BACKLIGHT_MIN), double(BACKLIGHT_MAX)));
          }));
        } else if constexpr (std::is_same_v<F, std::string>) {
          return took(assign(field, v, as_text));
        } else if constexpr (std::is_same_v<F, SpeedMap>) {
          return took(assign(field, v, as_speed_map));
        } else if constexpr (std::is_same_v<F, std::vector<std::string>>) {
          return took(assign(field, v, as_text_list));
        } else {
          return took(assign(field, v, as_monitor));
        }
      },
      it->second);
}

bool Ostra::set_field(std::string_view name, const Value& v) { return apply_field(name, v) == SetResult::Taken; }

}  // namespace ostra
