#include "tools/sim_bridge/wire.hpp"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <type_traits>

namespace simbridge {

namespace {

struct KeyOf {
  const char* field;
  const char* key;
};

// The standby instrument's KEY=VALUE keys.
constexpr KeyOf STANDBY_KEYS[] = {
    {"pitch", "PITCH"},       {"roll", "ROLL"},           {"slip", "SLIP"},         {"ias", "IAS"},
    {"tas", "TAS"},           {"alt", "ALT"},             {"vsi", "VSI"},           {"hdg", "HDG"},
    {"trk", "TRK"},           {"gs", "GS"},               {"oat", "OAT"},           {"baro", "BARO"},
    {"std", "STD"},           {"sel_alt", "SELALT"},      {"sel_hdg", "SELHDG"},    {"power", "PWR"},
    {"page", "PAGE"},         {"turn_rate", "TURNRATE"},  {"alt_alert", "ALTALERT"}, {"ap_on", "APON"},
    {"ap_flash", "APFLASH"},  {"fd_on", "FD"},            {"fd_dual", "FDDUAL"},    {"fd_pitch", "FDPITCH"},
    {"fd_roll", "FDROLL"},    {"lat_active", "LATACT"},   {"lat_armed", "LATARM"},  {"vert_active", "VERTACT"},
    {"vert_armed", "VERTARM"}, {"vert_ref", "VERTREF"},   {"vs_ref", "VSREF"},      {"nav_src", "NAVSRC"},
    {"cdi", "CDI"},           {"gsi", "GSI"},             {"crs", "CRS"},           {"obs", "OBS"},
    {"dist", "DIST"},         {"cdi_scale", "CDISCALE"},  {"brg1", "BRG1"},         {"brg2", "BRG2"},
    {"brg1_deg", "BRG1DEG"},  {"brg2_deg", "BRG2DEG"},
};

constexpr const char* PORTRAIT_INT_KEYS[] = {
    "arc_mode",      "baro_mode",      "menu_state",         "power_mode",          "LeftKnobMode",
    "MINS_enabled",  "decltr_level",   "hotkey_index",       "RightKnobMode",       "fms_active_wp",
    "menu_selected", "to_from_state",  "map_range_index",    "vspeeds_enabled",     "centre_needle_mode",
    "Left_Needle_Selected", "Right_Needle_Selected",
};

// Plain text of a value for the KEY=VALUE and "|" forms. Texts go as they are: the ones
// the flight uses hold none of the separators.
std::string text_of(const Field& f) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return x ? "1" : "0";
        else if constexpr (std::is_same_v<T, int>) return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>) return format_number(x);
        else if constexpr (std::is_same_v<T, std::string>) return x;
        else return x.dump();
      },
      f);
}

nlohmann::ordered_json json_of(const Field& f) {
  return std::visit([](const auto& x) { return nlohmann::ordered_json(x); }, f);
}

}  // namespace

const char* standby_key(std::string_view field) {
  for (const auto& k : STANDBY_KEYS)
    if (field == k.field) return k.key;
  return nullptr;
}

bool portrait_int_key(std::string_view key) {
  return std::any_of(std::begin(PORTRAIT_INT_KEYS), std::end(PORTRAIT_INT_KEYS),
                     [&](const char* k) { return key == k; });
}

double rounded(double x, int decimals) {
  const double f = std::pow(10.0, decimals);
  return std::round(x * f) / f;
}

std::optional<FeedbackNumber> feedback_number(std::string_view text) {
  // The pair comes first; the unit (";UNIT=A") and any later field follow a ";".
  text = text.substr(0, text.find(';'));
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string val(text.substr(eq + 1));
  char* end = nullptr;
  const double v = std::strtod(val.c_str(), &end);
  if (val.empty() || end != val.c_str() + val.size() || !std::isfinite(v)) return std::nullopt;
  return FeedbackNumber{text.substr(0, eq), v};
}

std::string format_number(double x) {
  if (!std::isfinite(x)) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 6);
  std::string s(buf, res.ptr);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string standby_kv(const Values& v) {
  std::string out;
  for (const auto& [field, value] : v) {
    const char* key = standby_key(field);
    if (!key) continue;
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    out += text_of(value);
  }
  return out;
}

std::string standby_json(const Values& v) {
  nlohmann::ordered_json obj = nlohmann::ordered_json::object();
  for (const auto& [field, value] : v) obj[field] = json_of(value);
  return obj.dump();
}

Field portrait_bank(std::string_view key, const Field& value) {
  const double* deg = std::get_if<double>(&value);
  if (!deg || (key != "roll" && key != "roll_cmd")) return value;
  if (key == "roll_cmd" && *deg >= PORTRAIT_HIDDEN) return value;
  return *deg == 0.0 ? 0.0 : -*deg;
}

std::string portrait_form(const Values& v) {
  std::string out;
  for (const auto& [key, field] : v) {
    if (!out.empty()) out += '|';
    out += key;
    out += '=';
    const Field value = portrait_bank(key, field);
    // Whole-number keys must not carry a point, or the display keeps the value as text.
    if (portrait_int_key(key) && std::holds_alternative<double>(value)) {
      out += std::to_string(static_cast<long>(std::lround(std::get<double>(value))));
    } else {
      out += text_of(value);
    }
  }
  return out;
}

std::vector<std::string> StandbyEncoder::encode(const Values& values, const Values& events, double now_s) {
  if (json_) {
    Values all = values;
    all.insert(all.end(), events.begin(), events.end());
    return {standby_json(all)};
  }
  std::string kv = standby_kv(values);
  const std::string kv_events = standby_kv(events);
  if (!kv_events.empty()) kv += (kv.empty() ? "" : ";") + kv_events;
  std::vector<std::string> out{std::move(kv)};
  // The keyless fields, compared in place with the last ones sent: no copies and no JSON
  // text on the ticks (nearly all of them) when nothing goes out.
  std::vector<const std::pair<std::string, Field>*> extra;
  bool extra_event = false;
  for (const Values* list : {&values, &events}) {
    for (const auto& entry : *list) {
      if (standby_key(entry.first)) continue;
      extra.push_back(&entry);
      extra_event = extra_event || list == &events;
    }
  }
  if (extra.empty()) return out;
  bool same = extra.size() == last_extra_.size();
  for (size_t i = 0; same && i < extra.size(); ++i) same = *extra[i] == last_extra_[i];
  if (extra_event || !same || now_s - extra_at_ >= 1.0) {
    extra_at_ = now_s;
    last_extra_.clear();
    for (const auto* e : extra) last_extra_.push_back(*e);
    out.push_back(standby_json(last_extra_));
  }
  return out;
}

}  // namespace simbridge
