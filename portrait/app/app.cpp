#include "portrait/app/app.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <utility>

#include "platform/console.hpp"
#include "platform/quiet_timer.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/app/notices.hpp"
#include "portrait/app/placement.hpp"
#include "portrait/app/settings.hpp"
#include "portrait/navmap/nav_map.hpp"
#include "portrait/navmap/navdata.hpp"

namespace pelion {

WindowSize windowed_size(int desktop_w, int desktop_h) {
  if (desktop_w <= 0 || desktop_h <= 0) return {WIDTH, HEIGHT};
  const double k = std::min({1.0, double(desktop_w) / WIDTH, double(desktop_h) / HEIGHT});
  return {std::max(1, int(std::floor(WIDTH * k))), std::max(1, int(std::floor(HEIGHT * k)))};
}

namespace {

// Usable desktop of the first display (work area without panels where the platform
// knows it).
std::pair<int, int> desktop_size() {
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0) return {r.w, r.h};
  SDL_DisplayMode m{};
  if (SDL_GetDesktopDisplayMode(0, &m) == 0) return {m.w, m.h};
  return {0, 0};
}

// The notices over this frame: the settings file's, the listener's bind failure while it
// lasts, and in the first seconds of a window opened for want of the panel, that.
std::vector<std::string> screen_notices(const std::vector<std::string>& file_notices, bool panel_missing,
                                        double seconds_shown) {
  std::vector<std::string> out = file_notices;
  if (const std::string bind = listener_status()->problem(); !bind.empty()) add_notice(out, bind);
  if (panel_missing && seconds_shown < PANEL_NOTICE_SECONDS)
    add_notice(out, "NO " + std::to_string(WIDTH) + " x " + std::to_string(HEIGHT) +
                        " PANEL FOUND: shown in a scaled window (--require-display stops instead).");
  return out;
}

// True when the user asked to quit.
bool handle_events() {
  SDL_Event ev;
  bool quit = false;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) quit = true;
    if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE) quit = true;
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
  }
  return quit;
}

int run_window(const Options& opts) {
  plat::WindowOptions wo;
  wo.title = WINDOW_TITLE;
  wo.w = WIDTH;
  wo.h = HEIGHT;
  WindowSize shown{WIDTH, HEIGHT};
  if (opts.windowed) {
    const auto [dw, dh] = desktop_size();
    shown = windowed_size(dw, dh);
    wo.w = shown.w;
    wo.h = shown.h;
  }
  plat::Window window(wo);
  if (!window.ok()) {
    plat::console_line("Window failed: " + window.error());
    return 1;
  }
  // Created centred, which on a framed desktop puts the title bar above the screen and the
  // picture over the standby: moved to its own place with the whole frame on the screen,
  // unless a position was asked for.
  if (opts.windowed && !plat::window_pos_hint()) {
    const plat::DeskResult placed = window.place_on_desk({WIDTH, HEIGHT}, plat::DeskPlace::Portrait);
    shown = {placed.client.w, placed.client.h};
    plat::console_line("Window " + plat::desk_text(placed));
  }
  plat::FramePacer pacer(FPS);
  const Fonts fonts = load_fonts();
  // Without the panel there is nothing to show on: stop before the nav data is loaded.
  if (!opts.windowed && !place_on_panel()) return 1;
  // The map's region: the default one or a fixed one is cut here as before; one that
  // follows the aircraft starts empty and fills in from a background load.
  const MapRegionSetting& mr = opts.map_region;
  std::unique_ptr<RegionFollower> follower;
  if (mr.mode == MapRegionSetting::Mode::Follow) {
    regional_waypoints().clear();
    regional_bounds() = {mr.lat, mr.lon, mr.radius_nm};
    plat::console_line("Loading navdata for the whole world in the background; the map follows the aircraft (" +
                       std::to_string(int(mr.radius_nm)) + " NM)");
    follower = std::make_unique<RegionFollower>(mr.radius_nm, [](const LoadStop& stop) {
      return WorldNavData::load(get_navdata_path("airports.csv"), get_navdata_path("navaids.csv"), stop);
    });
  } else {
    regional_bounds() = {mr.lat, mr.lon, mr.radius_nm};
    // Loaded on this thread, before the first frame: a SIGTERM or a closed window (a quit
    // event) ends the load between two blocks, and the loop below then ends the program.
    regional_waypoints() = load_regional_waypoints(mr.lat, mr.lon, mr.radius_nm, [] {
      SDL_PumpEvents();
      return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
    });
  }

  const Layout layout = make_layout();
  const std::vector<std::string> file_notices = notice_lines(opts.settings_problems);
  std::vector<std::string> shown_notices;
  std::optional<uint64_t> first_frame_ms;
  LoopTimers timers;
  MapMemory map_memory;
  std::optional<FrameInputs> shown_inputs;
  plat::QuietTimer quiet;
  quiet.set_limit(opts.stale_after);
  unsigned long long batches = 0;
  for (;;) {
    const double dt = pacer.wait();
    if (handle_events()) return 0;
    const State s = get_state();
    timers.advance(s, dt);
    quiet.advance(dt, std::exchange(batches, s.batches()) != s.batches());
    timers.stale = quiet.stale();
    bool new_region = false;
    if (follower)   // swapped in whole between two frames
      if (auto region = follower->poll(s.num("aircraft_lat"), s.num("aircraft_lon"))) {
        regional_waypoints() = std::move(region->waypoints);
        regional_bounds() = region->bounds;
        new_region = true;
      }
    if (!first_frame_ms) first_frame_ms = SDL_GetTicks64();
    std::vector<std::string> notices = screen_notices(file_notices, opts.panel_missing,
                                                      double(SDL_GetTicks64() - *first_frame_ms) / 1000.0);
    FrameInputs inputs = FrameInputs::of(s, timers);
    if (inputs == shown_inputs && notices == shown_notices && !window.needs_redraw() && !new_region) continue;
    shown_inputs = std::move(inputs);
    shown_notices = std::move(notices);
    const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
    // Unscaled, the frame is drawn straight into the window's own pixels.
    plat::Image& canvas = window.canvas(WIDTH, HEIGHT, 0, 0);
    canvas.set_antialias(opts.smooth);
    Frame f{canvas, s, layout, hsi, fonts, timers, &map_memory};
    draw_frame(f);
    draw_notices(canvas, shown_notices, layout.screen_rect, full_rose_radius(f));
    window.present(canvas, 0, 0, shown.w, shown.h);
  }
}

}  // namespace

int main(const Options& opts) {
  if (!plat::init_video()) {
    plat::console_line(std::string("display init failed: ") + SDL_GetError());
    return 1;
  }
  if (!plat::init_text()) {
    plat::console_line(std::string("SDL_ttf init failed: ") + TTF_GetError());
    return 1;
  }
  const int rc = run_window(opts);
  SDL_Quit();
  return rc;
}

plat::Parsed<plat::ListenSettings> listen_settings(const std::optional<std::string>& listen,
                                                   const std::vector<std::string>& allow) {
  plat::Parsed<plat::ListenSettings> out;
  plat::ListenSettings net;
  if (listen) {
    const auto ip = plat::parse_ipv4(*listen);
    if (!ip) {
      out.error = "--listen: " + ip.error;
      return out;
    }
    net.ip = *ip;
  }
  const auto list = plat::parse_allow_list(allow);
  if (!list) {
    out.error = "--allow: " + list.error;
    return out;
  }
  net.allow = *list;
  if (const auto why = plat::listen_refusal(net)) {
    out.error = *why;
    return out;
  }
  out.value = std::move(net);
  return out;
}

plat::Parsed<std::vector<std::string>> allow_from_settings(const Settings& s) {
  plat::Parsed<std::vector<std::string>> out;
  std::vector<std::string> list;
  const auto it = s.values().find("allow");
  if (it != s.values().end() && !it->is_null()) {
    if (it->is_string()) {
      list.push_back(it->get<std::string>());
    } else if (it->is_array() && std::all_of(it->begin(), it->end(), [](const auto& e) { return e.is_string(); })) {
      for (const auto& e : *it) list.push_back(e.get<std::string>());
    } else {
      out.error = "key \"allow\" must be a text or a list of texts";
      return out;
    }
  }
  out.value = std::move(list);
  return out;
}

std::shared_future<int> start(const Options& opts) {
  std::thread([port = opts.port, net = opts.net] { _udp_listener(port, state_store(), nullptr, net); }).detach();
  std::packaged_task<int()> task([opts] { return main(opts); });
  std::shared_future<int> done = task.get_future().share();
  std::thread(std::move(task)).detach();
  return done;
}

}  // namespace pelion
