#include "standby/app/app.hpp"

#include <iostream>
#include <memory>

#include "platform/console.hpp"
#include "platform/image_io.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"
#include "standby/link/feedback.hpp"
#include "standby/app/ostra_app.hpp"
#include "standby/app/net_settings.hpp"
#include "standby/app/panel_startup.hpp"

namespace ostra {

std::optional<KeyAction> key_action(SDL_Keycode key, bool shift) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_q: return KeyAction{KeyAction::Quit, {}};
    case SDLK_LEFT:
    case SDLK_DOWN: return KeyAction{KeyAction::Command, "encoderleft"};
    case SDLK_RIGHT:
    case SDLK_UP: return KeyAction{KeyAction::Command, "encoderright"};
    case SDLK_RETURN:
    case SDLK_SPACE: return KeyAction{KeyAction::Command, "encoderpress"};
    case SDLK_BACKSPACE: return KeyAction{KeyAction::Command, "encoderhold"};
    case SDLK_p: return KeyAction{KeyAction::Command, shift ? "powerhold" : "powerbutton"};
    case SDLK_r: return KeyAction{KeyAction::Reboot, {}};
    case SDLK_b: return KeyAction{KeyAction::ToggleStd, {}};
    default: return std::nullopt;
  }
}

std::optional<KeyAction> key_press(const SDL_KeyboardEvent& ev) {
  // A held key is one press: SDL's auto-repeat would otherwise turn knob steps, the menu
  // and the backlight overlay over and over.
  if (ev.type != SDL_KEYDOWN || ev.repeat != 0) return std::nullopt;
  return key_action(ev.keysym.sym, (ev.keysym.mod & KMOD_SHIFT) != 0);
}

namespace {

void apply_start_settings(const Options& o) {
  FEEDBACK_PORT = o.feedback_port;
  UNIT_ID = unit_from_option(o.unit).value_or("A");
  BORDER_TRIM = std::clamp(o.border_trim, 0.0, 1.0);
  if (o.stretch) FILL_MODE = "stretch";
}

// The network settings: the unit file's keys under the command line. A bad value or an
// unguarded listener ends the start with status 2, as a bad option does.
std::optional<int> apply_net_settings(const Options& o, const std::filesystem::path& config_dir, NetSettings* out) {
  const auto path = unit_config_path(config_dir);
  const auto u8 = path.u8string();
  const auto file = net_choice_from_config(read_config_object(path), std::string(u8.begin(), u8.end()));
  if (!file) {
    std::cerr << "VantrelOstra: error: " << path.filename().string() << ": " << file.error << std::endl;
    return 2;
  }
  const NetChoice choice = overlay(*file, NetChoice{o.listen, o.allow, o.feedback_to, o.report_to, {}, {}});
  const auto net = resolve_net(choice, o.feedback_port);
  if (!net) {
    std::cerr << "VantrelOstra: error: " << net.error << std::endl;
    return 2;
  }
  *out = *net;
  FEEDBACK_TO = net->feedback_to;
  REPORT_TO = net->report_to;
  SEND_FROM = net->send_from();
  TAG_UNIT = o.unit_named || choice.listen || choice.feedback_to || choice.report_to;
  return std::nullopt;
}

// A --config-dir folder that is not there yet is made, as the default one is; one that
// cannot be made ends the start, as the pilot's choices would otherwise be lost unsaid.
bool config_folder_ready(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (std::filesystem::create_directories(dir, ec) && !ec) {
    plat::console_line("[Ostra] --config-dir: made the folder " + dir.string());
    return true;
  }
  std::cerr << "VantrelOstra: error: --config-dir " << dir.string() << ": no such folder and it cannot be made ("
            << (ec ? ec.message() : std::string("a file has that name")) << "); give a folder that can be written"
            << std::endl;
  return false;
}

// After the monitor listing, as a listing ignores the panel size.
void apply_panel_settings(const Options& o) {
  if (o.centre) ALIGN = "centre";
  if (o.size) {
    if (auto wh = parse_size(*o.size)) {
      set_panel_size(wh->first, wh->second);
    } else {
      plat::console_line("[Ostra] Bad --size (expected WxH), using " + std::to_string(PANEL_W) + "x" +
                         std::to_string(PANEL_H));
    }
  }
}

plat::WindowKind window_kind(const Options& o, const PanelLookup& panel) {
  if (o.fullscreen) return plat::WindowKind::Fullscreen;
  if (o.resizable) return plat::WindowKind::Resizable;
  return panel.placed ? plat::WindowKind::Borderless : plat::WindowKind::Normal;
}

// Everything that holds SDL resources lives in here, so it is gone before SDL_Quit.
int run_window(const Options& opts, const NetSettings& net, const PanelLookup& panel,
               const std::filesystem::path& config_dir) {
  // The program is one more host of the facade, with the keys and window kinds of a program.
  const std::string listen_ip = net.listen.ip.text();
  OstraApp app(opts.windowed, SKIP_BOOT, true, listen_ip, opts.port);
  app.allow_only(net.listen.allow);
  if (opts.smooth) app.set_smooth(*opts.smooth);
  if (opts.stale_after) app.set_stale_after(*opts.stale_after);
  app.set_config_dir(config_dir);
  OstraApp::Window w;
  w.kind = window_kind(opts, panel);
  w.keys = OstraApp::Keys::Immediate;
  w.noboot = opts.noboot;
  w.listening_line = "[Ostra] Listening on " + listen_ip + ":" + std::to_string(opts.port);
  if (!app.open(w)) return 1;
  save_first_run_monitor(*app.model(), panel);
  app.set_running(true);

  plat::FramePacer pacer(FPS);
  int status = 0;
  while (app.running()) {
    const double dt = pacer.wait();
    app.handle_events();
    app.frame(dt);
    if (opts.shot) {
      std::string err;
      if (!plat::save_png(app.window()->read_pixels(), *opts.shot, &err)) {
        plat::console_line("[Ostra] shot failed: " + err);
        status = 1;
      }
      break;
    }
  }
  return status;
}

}  // namespace

int run_app(const Options& opts) {
  apply_start_settings(opts);
  const std::filesystem::path config_dir =
      opts.config_dir ? std::filesystem::path(*opts.config_dir) : Ostra::unit_config_dir();
  if (opts.config_dir && !config_folder_ready(config_dir)) return 2;
  NetSettings net;
  if (const auto status = apply_net_settings(opts, config_dir, &net)) return *status;
  if (prepare_panel_start(opts.list_monitors)) return 0;
  // After the listing, whose output is the table alone.
  plat::console_line("[Ostra] folders: " +
                     (opts.config_dir ? std::string("VantrelOstra: settings in ") + config_dir.string() + " (--config-dir)"
                                      : plat::describe_folders(Ostra::PROGRAM, plat::program_folders(Ostra::PROGRAM))));
  apply_panel_settings(opts);
  // The display first: the monitor listing's own X connection, were it the server's only
  // client, would make a fresh X server reset as it closes and drop a connection SDL is
  // just opening.
  if (!plat::init_video()) {
    plat::console_line(std::string("[Ostra] display init failed: ") + SDL_GetError());
    return 1;
  }
  const PanelLookup panel = find_unit_panel({opts.monitor, opts.windowed, opts.size.has_value(), config_dir});
  plat::init_text();
  const int status = run_window(opts, net, panel, config_dir);
  SDL_Quit();
  return status;
}

}  // namespace ostra
