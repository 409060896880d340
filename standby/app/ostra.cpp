// The parts of the instrument that tie the model to the knob UI and the pages: the
// constructor that makes the UI, the per-frame update that drives its timers and mode
// report, control words, and the frame's choice of screen and page.
#include "standby/model/ostra.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "standby/layout/layout.hpp"
#include "standby/ui/ostra_ui.hpp"

namespace ostra {

Ostra::Ostra() : Ostra(unit_config_dir()) {}

std::filesystem::path Ostra::unit_config_dir() {
  auto dir = plat::program_folders(PROGRAM).config;
  // An installed program's folder under ~/.config may not exist yet; a failure shows
  // when the configuration is saved.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

Ostra::Ostra(std::filesystem::path config_dir) : booting(!SKIP_BOOT), config_dir_(std::move(config_dir)) {
  rebuild_fonts();
  _load_config();
  ui_ = std::make_unique<OstraUI>(*this);
}

Ostra::~Ostra() {
  if (save_pending_) _save_config();
}

void Ostra::request_save() {
  if (saved_this_frame_) {
    save_pending_ = true;
    return;
  }
  saved_this_frame_ = true;
  _save_config();
}

void Ostra::update(double dt, const Value& fields) {
  // A step that is not a time (NaN, negative) counts as untimed: added to the boot timer
  // or the knob's idle time it would hold them there for good.
  if (!(dt >= 0)) dt = 0;
  // A new frame: the save held back from the last one goes out now and is this frame's.
  saved_this_frame_ = save_pending_;
  if (save_pending_) {
    save_pending_ = false;
    _save_config();
  }
  const bool any = fields.is_object() && !fields.empty();
  if (any && afcs_demo) {
    for (const auto& key : AFCS_KEYS) {
      if (fields.contains(key)) {
        afcs_demo = false;
        break;
      }
    }
  }
  // Only flight data ends the waiting screen: a datagram of unknown names or nulls would
  // otherwise show a level attitude and zeros as if a bridge had sent them.
  bool flight_data = false;
  if (any) {
    for (const auto& [name, value] : fields.items()) {
      if (value.is_null() || is_own_bookkeeping(name)) continue;
      if (name == "power") {
        if (set_field("power", value) && !_manual_off) power_on = power;
      } else if (name == "page_udp") {
        if (!_page_overridden && value.is_string()) {
          std::string p = value.get<std::string>();
          std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::toupper(c); });
          page = p;
        }
      } else if (apply_field(name, value) != SetResult::Ignored && is_flight_data(name)) {
        flight_data = true;
      }
    }
  }
  quiet.advance(dt, flight_data);
  _keep_notes_first();
  if (flight_data && !connected) {
    connected = true;
    ui_->_report_mode();
  }
  if (dt > 0 && std::isfinite(dt)) run_filters(dt);
  ui_->update(dt);
  if (booting) {
    boot_t += dt;
    if (boot_t >= BOOT_SPLASH_SECS + BOOT_ALIGN_SECS) booting = false;
  }
}

void Ostra::run_filters(double dt) {
  const double k = std::min(1.0, dt * IAS_SMOOTH);
  const double kt = std::min(1.0, dt * 2.0);
  // Rates over a step of at least a millisecond: with the inputs held to their ranges
  // they stay finite however short a host's step.
  const double rate_dt = std::max(dt, 1e-3);
  // An input marked invalid holds its filter; the next valid sample starts it afresh, as
  // does a filter that somehow came to hold a value that is not finite (it would never
  // recover by itself).
  if (invalid("ias")) {
    ias_restart_ = true;
  } else {
    if (ias_restart_ || !std::isfinite(_ias_smooth.value_or(0.0)) || !std::isfinite(_ias_trend) ||
        !std::isfinite(_ias_prev)) {
      _ias_smooth = ias;
      _ias_trend = 0.0;
      _ias_prev = ias;
      ias_restart_ = false;
    }
    _ias_smooth = _ias_smooth ? *_ias_smooth + (ias - *_ias_smooth) * k : ias;
    _ias_trend += ((ias - _ias_prev) / rate_dt * 6.0 - _ias_trend) * kt;
    _ias_prev = ias;
  }
  if (invalid("alt")) {
    alt_restart_ = true;
  } else {
    if (alt_restart_ || !std::isfinite(_alt_trend) || !std::isfinite(_alt_prev)) {
      _alt_trend = 0.0;
      _alt_prev = alt;
      alt_restart_ = false;
    }
    _alt_trend += ((alt - _alt_prev) / rate_dt * 6.0 - _alt_trend) * kt;
    _alt_prev = alt;
  }
}

void Ostra::command(std::string_view cmd) {
  auto b = cmd.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) b = cmd.size();
  auto e = cmd.find_last_not_of(" \t\r\n\f\v");
  std::string word(cmd.substr(b, e == std::string_view::npos ? 0 : e + 1 - b));
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
  ui_->command(word);
}

bool Ostra::shows_page() const { return power_on && connected && !(booting && boot_t < BOOT_SPLASH_SECS); }

void Ostra::draw(plat::Image& canvas) {
  canvas.set_antialias(smooth);
  // The PFD page's sky and ground cover every pixel, so a clear under them would only
  // cost a frame's worth of memory traffic.
  const bool pfd_covers = shows_page() && !booting && page != "HSI" && attitude_ok();
  if (!pfd_covers) canvas.clear(BLACK);
  if (!power_on) return;
  if (!connected) {
    _draw_waiting(canvas);
    ui_->draw(canvas);
    return;
  }
  if (booting && boot_t < BOOT_SPLASH_SECS) {
    _draw_splash(canvas);
    return;
  }
  if (page == "HSI" && !booting) {
    draw_hsi(canvas);
  } else {
    draw_pfd(canvas);
  }
  if (quiet.stale()) _draw_no_data(canvas);
  ui_->draw(canvas);
  _draw_backlight_dim(canvas);
}

}  // namespace ostra
