// The knob and power-button state machine: what each command word does in each state,
// the model fields it changes and the feedback it sends to the bridge.
#include "standby/ui/ostra_ui.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "standby/model/ostra.hpp"
#include "standby/link/feedback.hpp"

namespace ostra {

// The model wraps its own notes to the line the messages page keeps.
static_assert(MSG_NOTE_CHARS == ui_geom::MSG_CHARS);

const std::vector<SetupRow> OstraUI::SETUP_ROWS = {
    {"brg1", "Bearing Pointer 1", {"None", "GPS1", "VLOC1"}},
    {"brg2", "Bearing Pointer 2", {"None", "GPS2", "VLOC2"}},
    {"baro_units", "Baro Units", {"IN", "HPA", "MB"}},
    {"hdg_mode", "Bug Source", {"HDG", "TRK"}},
    {nullptr, "Monitor Select", {}},
};

namespace {

constexpr int SETUP_MONITOR = 4;  // the Monitor Select action row

constexpr std::array<std::string_view, 6> WORDS = {
    "encoderleft", "encoderright", "encoderpress", "encoderhold", "powerbutton", "powerhold"};

// Angle in 0 <= a < 360, fractions kept. The remainder of a tiny negative value can
// round up to exactly 360, which the bridge must never see.
double wrap360(double a) {
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

// Whole part toward zero, kept inside int so odd datagram values cannot overflow.
int int_part(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), lo, hi));
}

std::string fmt1(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// An angle to one decimal: rounded first, then wrapped, so 359.96 goes out as 0.0 and the
// bridge never sees 360.0.
std::string fmt_angle1(double a) { return fmt1(wrap360(std::round(a * 10.0) / 10.0)); }

std::string fmt_deg(double v) {
  int d = int_part(v);
  if (d < 0 || d > 360) d = ((d % 360) + 360) % 360;   // 367 from outside reads 007
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03d\u00B0", d);
  return buf;
}

// Whole-hundred rounding with halves to even (the default floating-point rounding mode).
double round_hundreds(double ft) { return std::nearbyint(ft / 100.0) * 100.0; }

// The model's text field behind a setup row, by the row's field name.
std::string* setup_field(Ostra& m, const char* name) {
  if (!name) return nullptr;
  std::string_view n = name;
  if (n == "brg1") return &m.brg1;
  if (n == "brg2") return &m.brg2;
  if (n == "baro_units") return &m.baro_units;
  if (n == "hdg_mode") return &m.hdg_mode;
  return nullptr;
}

}  // namespace

OstraUI::OstraUI(Ostra& model) : feedback(send_feedback), m_(model) {}

void OstraUI::_send(std::string_view key, std::string_view value) {
  if (feedback) feedback(key, value);
}

void OstraUI::command(std::string_view word) {
  if (std::find(WORDS.begin(), WORDS.end(), word) == WORDS.end()) return;
  idle = 0.0;
  if (word == "powerhold") {
    m_.power_on = false;
    m_._manual_off = true;
    mode = UIMode::PAGE;
  } else if (word == "powerbutton") {
    if (!m_.power_on) {
      // Switching on restarts the boot but leaves the knob state as it was.
      m_.power_on = true;
      m_._manual_off = false;
      m_.reboot();
    } else {
      mode = mode == UIMode::LIGHT ? UIMode::PAGE : UIMode::LIGHT;
    }
  } else {
    if (!m_.power_on) return;
    if (word == "encoderleft") _turn(-1);
    else if (word == "encoderright") _turn(+1);
    else if (word == "encoderpress") _press();
    else _hold();
  }
  _report_mode();
}

void OstraUI::update(double dt) {
  idle += dt;
  if (mode == UIMode::LIGHT && idle > BACKLIGHT_TIMEOUT) {
    mode = UIMode::PAGE;
    _report_mode();
  }
}

std::vector<MenuItem> OstraUI::items() const {
  const bool pfd = m_.page == "PFD";
  std::vector<MenuItem> list{
      {"back", "Back", "action"},
      {"hdg", m_.hdg_mode == "TRK" ? "Track" : "Heading", "edit"},
      {"alt", "Altitude", "edit"},
  };
  if (pfd) list.push_back({"hsi", "HSI", "page"});
  else list.push_back({"pfd", "PFD", "page"});
  if (!pfd && m_.nav_src.starts_with("VLOC")) list.push_back({"crs", "Course", "edit"});
  if (!pfd && m_.obs) list.push_back({"obs", "OBS", "edit"});
  // Pending messages get their own page, reached from just before Setup so that every
  // other item keeps its place.
  if (!m_.messages.empty()) list.push_back({"msg", "Messages", "action"});
  list.push_back({"setup", "Setup", "action"});
  return list;
}

std::string OstraUI::value_of(const MenuItem& item) const {
  if (item.id == "hdg") return m_.sel_hdg && !m_.invalid("sel_hdg") ? fmt_deg(*m_.sel_hdg) : "---\u00B0";
  if (item.id == "alt") {
    if (!m_.sel_alt || m_.invalid("sel_alt")) return "-----";
    return std::to_string(int_part(*m_.sel_alt)) + "'";
  }
  if (item.id == "crs") return m_.invalid("crs") ? "---\u00B0" : fmt_deg(m_.crs);
  if (item.id == "obs") return m_.invalid("obs") ? "---\u00B0" : fmt_deg(m_.obs.value_or(0.0));
  if (item.id == "msg") return std::to_string(m_.messages.size());
  return "";
}

std::string OstraUI::_mode_str() const {
  if (!m_.power_on) return "OFF";
  if (!m_.connected) return "WAITING";
  switch (mode) {
    case UIMode::PAGE: return m_.page;
    case UIMode::LIGHT: return "LIGHT";
    default: return "MENU";  // menu, edits, setup and messages all read as the menu
  }
}

void OstraUI::_report_mode() {
  std::string s = _mode_str();
  if (_last_mode_str == s) return;
  _last_mode_str = s;
  _send("MODE", s);
}

int OstraUI::_limit_menu(int n) {
  cursor = std::clamp(cursor, 0, std::max(0, n - 1));
  scroll = std::clamp(scroll, cursor - 3, cursor);
  scroll = std::clamp(scroll, 0, std::max(0, n - TILE_VIS));
  return cursor;
}

void OstraUI::_turn(int d) {
  switch (mode) {
    case UIMode::LIGHT:
      m_.backlight = std::clamp(m_.backlight + 10 * d, BACKLIGHT_MIN, BACKLIGHT_MAX);
      _send("BACKLIGHT", std::to_string(m_.backlight));  // also when pinned at a limit
      break;
    case UIMode::MENU: {
      const int n = static_cast<int>(items().size());
      cursor = _limit_menu(n) + d;
      _limit_menu(n);
      break;
    }
    case UIMode::EDIT: _edit(d); break;
    case UIMode::SETUP: cursor = std::clamp(cursor + d, 0, SETUP_BACK); break;
    case UIMode::SETUP_EDIT: _step_setup(d); break;
    case UIMode::MSG: {
      const int last = std::max(0, static_cast<int>(m_.messages.size()) - 1);
      cursor = std::clamp(std::clamp(cursor, 0, last) + d, 0, last);
      break;
    }
    case UIMode::PAGE: break;  // the knob adjusts nothing on a page
  }
}

void OstraUI::_edit(int d) {
  // A failed value is no base to count from: the edit starts from the aircraft's own.
  auto base = [this](std::string_view field, const std::optional<double>& v, double own) {
    const double b = m_.invalid(field) ? own : v.value_or(own);
    m_.mark_valid(field);
    return b;
  };
  if (edit_id == "hdg") {
    m_.sel_hdg = wrap360(base("sel_hdg", m_.sel_hdg, m_.hdg) + d);
    _send("SELHDG", fmt_angle1(*m_.sel_hdg));
  } else if (edit_id == "alt") {
    double v = round_hundreds(base("sel_alt", m_.sel_alt, m_.alt)) + 100.0 * d;
    m_.sel_alt = std::clamp(v, -1000.0, 30000.0);
    _send("SELALT", std::to_string(static_cast<long long>(*m_.sel_alt)));
  } else if (edit_id == "crs") {
    m_.crs = wrap360(base("crs", m_.crs, m_.hdg) + d);
    _send("CRS", fmt_angle1(m_.crs));
  } else if (edit_id == "obs") {
    m_.obs = wrap360(base("obs", m_.obs, 0.0) + d);
    _send("OBS", fmt_angle1(*m_.obs));
  }
}

void OstraUI::_step_setup(int d) {
  if (cursor < 0 || cursor >= static_cast<int>(SETUP_ROWS.size())) return;
  const SetupRow& row = SETUP_ROWS[cursor];
  std::string* field = setup_field(m_, row.field);
  if (!field || row.options.empty()) return;
  // A value that is none of the options (say an empty text from a datagram) steps as
  // if it were the first one.
  auto it = std::find(row.options.begin(), row.options.end(), *field);
  const int at = it == row.options.end() ? 0 : static_cast<int>(it - row.options.begin());
  const int last = static_cast<int>(row.options.size()) - 1;
  *field = row.options[std::clamp(at + d, 0, last)];
  m_.request_save();  // on every step, changed or not (at most once a frame)
}

void OstraUI::_press() {
  switch (mode) {
    case UIMode::LIGHT:
    case UIMode::MSG: mode = UIMode::PAGE; break;
    case UIMode::PAGE:
      mode = UIMode::MENU;
      cursor = scroll = 0;
      break;
    case UIMode::MENU: {
      const auto list = items();
      const MenuItem& item = list[_limit_menu(static_cast<int>(list.size()))];
      if (item.id == "back") {
        mode = UIMode::PAGE;
      } else if (item.id == "setup") {
        mode = UIMode::SETUP;
        cursor = 0;
      } else if (item.id == "msg") {
        mode = UIMode::MSG;
        cursor = 0;
      } else if (item.kind == "page") {
        m_.page = item.id == "hsi" ? "HSI" : "PFD";
        m_._page_overridden = true;  // the bridge's page_udp no longer overrides the pilot
        m_.request_save();
        mode = UIMode::PAGE;
      } else {
        mode = UIMode::EDIT;
        edit_id = item.id;
      }
      break;
    }
    case UIMode::EDIT:
      mode = UIMode::MENU;
      edit_id.reset();
      break;
    case UIMode::SETUP:
      if (cursor == SETUP_BACK) {
        mode = UIMode::MENU;
        cursor = scroll = 0;
      } else if (cursor == SETUP_MONITOR) {
        m_.mouse_select = true;  // the frame loop runs the picker and clears the flag
      } else {
        mode = UIMode::SETUP_EDIT;
      }
      break;
    case UIMode::SETUP_EDIT: mode = UIMode::SETUP; break;
  }
}

void OstraUI::_hold() {
  std::string target;
  if (mode == UIMode::EDIT) {
    target = edit_id.value_or("");
  } else if (mode == UIMode::MENU) {
    const auto list = items();
    target = list[_limit_menu(static_cast<int>(list.size()))].id;
  } else if (mode == UIMode::PAGE && m_.page == "HSI") {
    target = "hdg";  // on the HSI page a hold syncs the heading bug
  }
  if (target == "hdg") {
    m_.sel_hdg = std::nearbyint(m_.hdg_mode == "TRK" ? m_.trk : m_.hdg);
    m_.mark_valid("sel_hdg");
  } else if (target == "alt") {
    m_.sel_alt = round_hundreds(m_.alt);
    m_.mark_valid("sel_alt");
  } else if (target == "crs") {
    m_.crs = std::nearbyint(m_.hdg);
    m_.mark_valid("crs");
  }
}

std::string OstraUI::_setup_value(const SetupRow& row) const {
  const std::string* field = setup_field(m_, row.field);
  return field ? *field : std::string();
}

const plat::Font& OstraUI::f_micro() const { return m_.f_micro; }
const plat::Font& OstraUI::f_tiny() const { return m_.f_tiny; }
const plat::Font& OstraUI::f_small() const { return m_.f_small; }
const plat::Font& OstraUI::f_med() const { return m_.f_med; }

}  // namespace ostra
