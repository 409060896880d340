#include "standby/app/panel_startup.hpp"

#include <SDL.h>

#include <algorithm>

#include "platform/console.hpp"
#include "platform/monitors/match.hpp"
#include "platform/monitors/monitors.hpp"
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"
#include "standby/link/feedback.hpp"
#include "standby/monitors/monitor_text.hpp"
#include "platform/shell_arg.hpp"

namespace ostra {

namespace {

const std::string& or_none(const std::string& s) {
  static const std::string none = "- (none reported)";
  return s.empty() ? none : s;
}

// "Matched" only when the identification itself chose the monitor; otherwise the rule that did.
std::string match_headline(const std::string& id, plat::MatchRule rule) {
  if (plat::matched(rule)) return "[Ostra] Matched '" + id + "' on:";
  return "[Ostra] No monitor matches '" + id + "'; using the " + std::to_string(PANEL_W) + " x " +
         std::to_string(PANEL_H) + (rule == plat::MatchRule::Size ? " panel" : " display") + " by the size rule:";
}

void print_match(const std::string& headline, const MonitorRecord& m, const std::vector<MonitorRecord>& all) {
  plat::console_line(headline);
  plat::console_line("[Ostra]   adapter    : " + m.adapter);
  plat::console_line("[Ostra]   make/model : " + or_dash(m.make) + " " + or_dash(m.model));
  plat::console_line("[Ostra]   hardware ID: " + m.hw_id);
  plat::console_line("[Ostra]   EDID name  : " + or_none(m.edid_name));
  plat::console_line("[Ostra]   serial     : " + or_none(m.serial));
  plat::console_line("[Ostra]   instance   : " + m.instance);
  plat::console_line("[Ostra]   geometry   : " + std::to_string(m.w) + "x" + std::to_string(m.h) + " at " +
                     std::to_string(m.x) + "," + std::to_string(m.y));
  send_report(monitor_report(m));
  std::string others;
  int twins = 0;
  for (const auto& o : all) {
    if (o.adapter == m.adapter) continue;
    if (!others.empty()) others += ", ";
    others += o.adapter + " " + or_dash(o.hw_id) + " " + std::to_string(o.w) + "x" + std::to_string(o.h);
    // Monitors without an EDID all have an empty ID; that is no sign of a twin panel.
    if (!m.hw_id.empty() && o.hw_id == m.hw_id) ++twins;
  }
  if (!others.empty()) plat::console_line("[Ostra]   also attached: " + others);
  if (twins > 0) {
    plat::console_line("[Ostra]   NOTE: " + std::to_string(twins) +
                       " other panel(s) share this hardware ID - use the serial, the instance or its count, "
                       "e.g. --monitor " + plat::shell_arg(m.hw_id + "#2") + " for the second, to be certain.");
  }
}

void print_not_found(const std::string& id) {
  plat::console_line("[Ostra] Monitor '" + id + "' not found - here is what is attached:");
  print_monitors();
  plat::console_line("[Ostra] Running " + std::to_string(PANEL_W) + "x" + std::to_string(PANEL_H) +
                     " windowed. Re-run with --monitor <ID> using a string from the list above.");
}

std::string monitor_of(const Value& cfg) {
  if (!cfg.is_object()) return {};
  auto it = cfg.find("monitor");
  return it != cfg.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool prepare_panel_start(bool list_monitors) {
  plat::set_dpi_aware();
  if (!list_monitors) return false;
  print_monitors();
  return true;
}

std::string saved_monitor(const std::filesystem::path& config_dir) {
  return monitor_of(read_config_object(unit_config_path(config_dir)));
}

PanelLookup find_unit_panel(const PanelRequest& req) {
  PanelLookup out;
  const Value cfg = read_config_object(unit_config_path(req.config_dir));
  out.config_found = !cfg.is_null();
  const std::string saved = monitor_of(cfg);
  const std::string id = req.monitor ? *req.monitor : !saved.empty() ? saved : MONITOR_ID;
  plat::console_line("[Ostra] Unit " + UNIT_ID + " - looking for monitor '" + id + "'");

  const auto all = plat::enum_monitors();
  const auto found = plat::find_monitor(all, id, PANEL_W, PANEL_H, plat::generic_displays);
  if (found) out.monitor = found->monitor;
  if (req.windowed) return out;
  if (!out.monitor) {
    print_not_found(id);
    return out;
  }
  const MonitorRecord& m = *out.monitor;
  // Named before the panel size follows the monitor's: the size the rule looked for.
  const std::string headline = match_headline(id, found->rule);
  plat::hint_window_pos(m.x, m.y);   // where SDL opens the next window
  if (!req.size_given) set_panel_size(m.w, m.h);
  print_match(headline, m, all);
  out.placed = true;
  return out;
}

void save_first_run_monitor(Ostra& model, const PanelLookup& lookup) {
  if (lookup.config_found || !lookup.monitor) return;
  model.monitor_pref = plat::monitor_identification(*lookup.monitor);
  if (model._save_config())
    plat::console_line("[Ostra] First run - saved monitor '" + model.monitor_pref + "' to config");
  else
    plat::console_line("[Ostra] First run - monitor '" + model.monitor_pref + "' found but not saved (see above)");
}

void move_to_monitor(const MonitorRecord& target, PanelWindow& pw, Ostra& model) {
  const MonitorRecord m = plat::within_limits(target);
  plat::hint_window_pos(m.x, m.y);   // where SDL opens the next window
  set_panel_size(m.w, m.h);
  SDL_Window* win = pw.window.sdl();
  if (win) {
    const bool fullscreen = pw.kind == plat::WindowKind::Fullscreen;
    // A full-screen window only changes display once it is a window again.
    if (fullscreen) SDL_SetWindowFullscreen(win, 0);
    SDL_SetWindowPosition(win, m.x, m.y);
    SDL_SetWindowBordered(win, pw.kind == plat::WindowKind::Borderless ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowSize(win, PANEL_W, PANEL_H);
    // Window managers may place a resized window anew: put it back on the panel.
    SDL_SetWindowPosition(win, m.x, m.y);
    if (fullscreen) SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  model.rebuild_fonts();
  plat::console_line("[Ostra] moved to " + m.adapter + " at " + std::to_string(m.x) + "," + std::to_string(m.y) +
                     " (" + std::to_string(m.w) + "x" + std::to_string(m.h) + ")");
  pw.canvas = plat::Image(OSTRA_W, OSTRA_H);
}

std::optional<MonitorRecord> place_on_attached(const MonitorRecord& request,
                                               const std::vector<MonitorRecord>& attached) {
  const MonitorRecord r = plat::within_limits(request);
  for (const MonitorRecord& raw : attached) {
    const MonitorRecord a = plat::within_limits(raw);
    if (r.x < a.x || r.y < a.y || r.x >= a.x + a.w || r.y >= a.y + a.h) continue;
    MonitorRecord out = r;
    out.w = std::min(r.w, a.w);
    out.h = std::min(r.h, a.h);
    out.x = std::min(r.x, a.x + a.w - out.w);
    out.y = std::min(r.y, a.y + a.h - out.h);
    return out;
  }
  return std::nullopt;
}

std::optional<std::string> unreadable_size(int w, int h) {
  if (w < DESIGN_W_BASE || h < 240)
    return "smaller than the " + std::to_string(DESIGN_W_BASE) + "x240 the instrument needs to be read";
  // Wider than 4:3 the layout widens (or the image stretches) into the spare width; taller,
  // the image is centred. Beyond these shapes most of the window would stay black.
  if (3LL * w > 8LL * h) return "wider than 8:3, more than the layout can widen into";
  if (h > w) return "taller than it is wide, where the image would fill less than three quarters of it";
  return std::nullopt;
}

void serve_pending_move(Ostra& model, PanelWindow& pw, const MonitorList& list) {
  if (!model.pending_monitor) return;
  const MonitorRecord request = *model.pending_monitor;
  model.pending_monitor.reset();
  // Requests come by datagram: a flood of them gives a few lines and then a count.
  static plat::LineLimiter refused("[Ostra] ", "move requests refused");
  const auto refuse = [&](const std::string& why) {
    refused.post("[Ostra] move request refused: " + std::to_string(request.x) + "," + std::to_string(request.y) +
                 " (" + std::to_string(request.w) + "x" + std::to_string(request.h) + ") " + why +
                 "; the window stays where it is");
  };
  auto m = place_on_attached(request, list ? list() : std::vector<MonitorRecord>{});
  if (!m) return refuse("lies on no attached monitor");
  // The size the window would get, after fitting it onto the monitor.
  if (const auto why = unreadable_size(m->w, m->h))
    return refuse(m->w == request.w && m->h == request.h ? *why : "fits its monitor only at " + std::to_string(m->w) +
                                                                       "x" + std::to_string(m->h) + ", " + *why);
  move_to_monitor(*m, pw, model);
  send_report(monitor_report(*m));
}

void serve_monitor_requests(Ostra& model, PanelWindow& pw, const CommandSource& commands, const MonitorList& list) {
  serve_pending_move(model, pw, list);
  if (!model.mouse_select) return;
  model.mouse_select = false;
  SDL_Window* win = pw.window.sdl();
  int x = 0, y = 0, w = 0, h = 0;
  Uint32 flags = 0;
  if (win) {
    SDL_GetWindowPosition(win, &x, &y);
    SDL_GetWindowSize(win, &w, &h);
    flags = SDL_GetWindowFlags(win);
  }
  if (auto chosen = pick_monitor(pw.window, list ? list() : std::vector<MonitorRecord>{}, commands)) {
    move_to_monitor(*chosen, pw, model);
    model.monitor_pref = plat::monitor_identification(*chosen);
    model._save_config();
    send_report(monitor_report(*chosen));
  } else if (win) {
    // A cancelled pick puts the window back where it was, so the layout, canvas and
    // window agree again.
    SDL_SetWindowBordered(win, (flags & SDL_WINDOW_BORDERLESS) ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowSize(win, w, h);
    SDL_SetWindowPosition(win, x, y);
    if (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

}  // namespace ostra
