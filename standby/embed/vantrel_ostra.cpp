// The C interface over OstraApp: every call catches what the facade may throw and turns
// it into a return code, so no exception crosses into a C or Python host.
#include "standby/embed/vantrel_ostra.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/udp.hpp"
#include "standby/app/ostra_app.hpp"
#include "standby/link/feedback.hpp"
#include "standby/link/udp_source.hpp"
#include "standby/model/ostra.hpp"

namespace {
// The instrument's settings (panel size, ports, unit) are process-wide: a second one in
// the same process would share and fight over them, so it is refused.
std::atomic<bool> instrument_alive{false};
}  // namespace

struct ostra_app {
  ostra::OstraApp app;
  ostra_app(bool windowed, bool skip_boot, bool listen_udp, std::string ip, int port)
      : app(windowed, skip_boot, listen_udp, std::move(ip), port) {}
  ~ostra_app() { instrument_alive = false; }
};

namespace {

template <typename F>
int guarded(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return OSTRA_E_INTERNAL;
  } catch (const ostra::Value::exception&) {
    return OSTRA_E_ARGUMENT;   // a JSON text that does not parse, or a bad number in it
  } catch (...) {
    return OSTRA_E_INTERNAL;
  }
}

// A text from the host, held to what a datagram may carry: well-formed UTF-8 of at most a
// datagram's size. Anything else never reaches the model, whose texts are drawn and
// written out as JSON every frame.
bool acceptable_text(const char* text) {
  if (!text) return false;
  const size_t n = ::strnlen(text, ostra::MAX_DATAGRAM + 1);
  return n <= ostra::MAX_DATAGRAM && plat::is_utf8(std::string_view(text, n));
}

// What the model's update takes by name; the others would be dropped without a word.
bool known_field(std::string_view name) { return ostra::Ostra::is_field(name) || name == "page_udp"; }

}  // namespace

extern "C" {

int ostra_create(int windowed, int skip_boot, int listen_udp, const char* udp_ip, int udp_port, ostra_app** out) {
  if (!out) return OSTRA_E_ARGUMENT;
  if (listen_udp && (udp_port < 1 || udp_port > 65535)) return OSTRA_E_ARGUMENT;
  // An address only: looking a name up could hold the host's thread for as long as a
  // resolver that does not answer takes.
  if (udp_ip && (!acceptable_text(udp_ip) || !plat::parse_ipv4(udp_ip))) return OSTRA_E_ARGUMENT;
  if (instrument_alive.exchange(true)) return OSTRA_E_STATE;
  const int rc = guarded([&] {
    *out = new ostra_app(windowed != 0, skip_boot != 0, listen_udp != 0, udp_ip ? udp_ip : "127.0.0.1", udp_port);
    return OSTRA_OK;
  });
  if (rc != OSTRA_OK) instrument_alive = false;
  return rc;
}

int ostra_set_config_dir(ostra_app* app, const char* dir) {
  if (!app || !acceptable_text(dir)) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    if (app->app.opened() || app->app.running()) return OSTRA_E_STATE;
    app->app.set_config_dir(dir);
    return OSTRA_OK;
  });
}

int ostra_set_smooth(ostra_app* app, int on) {
  if (!app) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    if (app->app.opened() || app->app.running()) return OSTRA_E_STATE;
    app->app.set_smooth(on != 0);
    return OSTRA_OK;
  });
}

int ostra_set_feedback_port(int port) {
  if (port < 1 || port > 65535) return OSTRA_E_ARGUMENT;
  ostra::FEEDBACK_PORT = port;
  return OSTRA_OK;
}

int ostra_set_allow(ostra_app* app, const char* senders) {
  if (!app || !senders) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    if (app->app.opened() || app->app.running()) return OSTRA_E_STATE;
    std::vector<std::string> entries;
    std::string_view rest(senders);
    while (!rest.empty()) {
      const size_t comma = rest.find(',');
      std::string_view e = rest.substr(0, comma);
      while (!e.empty() && e.front() == ' ') e.remove_prefix(1);
      while (!e.empty() && e.back() == ' ') e.remove_suffix(1);
      if (!e.empty()) entries.emplace_back(e);
      // Refused before the rest is read: a host's list of thousands costs nothing.
      if (entries.size() > plat::MAX_ALLOW_ENTRIES) return OSTRA_E_ARGUMENT;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const auto list = plat::parse_allow_list(entries);
    if (!list) return OSTRA_E_ARGUMENT;
    app->app.allow_only(*list);
    ostra::TAG_UNIT = true;
    return OSTRA_OK;
  });
}

int ostra_set_feedback_to(const char* host_port) {
  return guarded([&] {
    if (!host_port) {
      ostra::FEEDBACK_TO.reset();
      return OSTRA_OK;
    }
    const int port = ostra::FEEDBACK_PORT;
    const auto to = plat::resolve_endpoint(host_port, port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0);
    if (!to) return OSTRA_E_ARGUMENT;
    ostra::FEEDBACK_TO = *to;
    ostra::TAG_UNIT = true;
    return OSTRA_OK;
  });
}

int ostra_set_report_to(const char* host_port) {
  return guarded([&] {
    const plat::Endpoint fallback{plat::Ipv4::loopback(), static_cast<uint16_t>(ostra::REPORT_PORT)};
    if (!host_port) {
      ostra::REPORT_TO = fallback;
      return OSTRA_OK;
    }
    const auto to = plat::resolve_endpoint(host_port, fallback.port);
    if (!to) return OSTRA_E_ARGUMENT;
    ostra::REPORT_TO = *to;
    ostra::TAG_UNIT = true;
    return OSTRA_OK;
  });
}

int ostra_init_display(ostra_app* app) {
  if (!app) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    if (app->app.opened() || app->app.running()) return OSTRA_E_STATE;
    return app->app.init_display() ? OSTRA_OK : OSTRA_E_DISPLAY;
  });
}

int ostra_tick(ostra_app* app) {
  if (!app) return OSTRA_E_ARGUMENT;
  return guarded([&] { return app->app.tick() ? 1 : 0; });
}

int ostra_update(ostra_app* app, const char* const* fields, const double* values, size_t count) {
  if (!app || (count > 0 && (!fields || !values))) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    ostra::Value batch = ostra::Value::object();
    for (size_t i = 0; i < count; ++i) {
      if (!acceptable_text(fields[i]) || !known_field(fields[i]) || !std::isfinite(values[i])) return OSTRA_E_ARGUMENT;
      batch[fields[i]] = values[i];
    }
    app->app.update(batch);
    return OSTRA_OK;
  });
}

int ostra_update_text(ostra_app* app, const char* field, const char* value) {
  if (!app || !acceptable_text(field) || !acceptable_text(value) || !known_field(field)) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    ostra::Value one = ostra::Value::object();
    one[field] = value;
    app->app.update(one);
    return OSTRA_OK;
  });
}

int ostra_update_json(ostra_app* app, const char* json) {
  if (!app || !acceptable_text(json)) return OSTRA_E_ARGUMENT;
  return guarded([&] {
    // The datagram path's own limits: size (above), nesting depth and UTF-8.
    const ostra::Value v = ostra::parse_json_bounded(json);
    if (!v.is_object()) return OSTRA_E_ARGUMENT;
    for (const auto& [name, value] : v.items()) {
      if (!known_field(name)) return OSTRA_E_ARGUMENT;
    }
    app->app.update(v);
    return OSTRA_OK;
  });
}

int ostra_command(ostra_app* app, const char* word) {
  if (!app || !acceptable_text(word)) return OSTRA_E_ARGUMENT;
  return guarded([&] { return app->app.command(word) ? OSTRA_OK : OSTRA_E_FULL; });
}

const char* ostra_parse_arduino(const char* line) {
  if (!line) return nullptr;
  try {
    const auto word = ostra::OstraApp::parse_arduino(line);
    if (!word) return nullptr;
    // Hand back the table's own text, which lives as long as the program.
    for (const auto& t : ostra::OstraApp::_CMD_MAP) {
      if (t.command && *t.command == *word) return t.command->data();
    }
  } catch (...) {
  }
  return nullptr;
}

int ostra_backlight_pwm(const ostra_app* app) {
  if (!app) return OSTRA_E_ARGUMENT;
  return app->app.backlight_pwm();
}

int ostra_start(ostra_app* app) {
  if (!app) return OSTRA_E_ARGUMENT;
  return guarded([&] { return app->app.start() ? OSTRA_OK : OSTRA_E_STATE; });
}

int ostra_stop(ostra_app* app) {
  if (!app) return OSTRA_E_ARGUMENT;
  app->app.stop();
  return OSTRA_OK;
}

int ostra_join(ostra_app* app, double timeout_s) {
  if (!app || std::isnan(timeout_s)) return OSTRA_E_ARGUMENT;
  return guarded([&] { return app->app.join(timeout_s) ? OSTRA_OK : OSTRA_E_TIMEOUT; });
}

void ostra_destroy(ostra_app* app) {
  try {
    delete app;
  } catch (...) {
  }
}

}  // extern "C"
