#include "standby/app/app.hpp"

#include <iostream>
#include <memory>

#include "platform/image_io.hpp"
#include "platform/text.hpp"
#include "platform/window.hpp"
#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"
#include "standby/link/feedback.hpp"
#include "standby/link/udp_source.hpp"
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
  UNIT_ID = unit_from_option(o.unit);
  BORDER_TRIM = std::clamp(o.border_trim, 0.0, 1.0);
  if (o.stretch) FILL_MODE = "stretch";
}

// After the monitor listing, as a listing ignores the panel size.
void apply_panel_settings(const Options& o) {
  if (o.centre) ALIGN = "centre";
  if (o.size) {
    if (auto wh = parse_size(*o.size)) {
      set_panel_size(wh->first, wh->second);
    } else {
      std::cout << "[Ostra] Bad --size (expected WxH), using " << PANEL_W << "x" << PANEL_H << std::endl;
    }
  }
}

plat::WindowKind window_kind(const Options& o, const PanelLookup& panel) {
  if (o.fullscreen) return plat::WindowKind::Fullscreen;
  if (o.resizable) return plat::WindowKind::Resizable;
  return panel.placed ? plat::WindowKind::Borderless : plat::WindowKind::Normal;
}

// The knob words the listener gathered; the picker drops the data that came with them.
CommandSource listener_commands(UDPSource& udp) {
  return [&udp] {
    std::vector<std::string> words;
    const Value data = udp.take();
    if (auto it = data.find("_cmds"); it != data.end()) {
      for (const auto& c : *it) {
        if (c.is_string()) words.push_back(c.get<std::string>());
      }
    }
    return words;
  };
}

struct Loop {
  plat::Window& window;
  Ostra& model;
  UDPSource& udp;
  plat::WindowKind kind;
  plat::Image canvas{OSTRA_W, OSTRA_H};
  bool running = true;

  void serve_monitors() {
    PanelWindow pw{window, kind, canvas};
    serve_monitor_requests(model, pw, listener_commands(udp));
  }

  void resize_to(int w, int h) {
    if (w == PANEL_W && h == PANEL_H) return;
    set_panel_size(w, h);
    canvas = plat::Image(OSTRA_W, OSTRA_H);
    model.rebuild_fonts();
  }

  void handle_events() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) {
        running = false;
      } else if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_RESIZED ||
                                                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        int w = ev.window.data1, h = ev.window.data2;
        if (w <= 0 || h <= 0) {
          w = window.width();
          h = window.height();
        }
        resize_to(w, h);
      } else if (ev.type == SDL_KEYDOWN) {
        if (auto act = key_press(ev.key)) handle_key(*act);
      }
    }
  }

  void handle_key(const KeyAction& act) {
    switch (act.kind) {
      case KeyAction::Quit: running = false; break;
      case KeyAction::Command: model.command(act.command); break;
      case KeyAction::Reboot: model.reboot(); break;
      case KeyAction::ToggleStd: model.std = !model.std; break;
    }
  }

  void apply_data(double dt) {
    Value data = udp.take();
    Value cmds = Value::array();
    if (auto it = data.find("_cmds"); it != data.end()) {
      cmds = std::move(*it);
      data.erase("_cmds");
    }
    model.update(dt, data);
    for (const auto& c : cmds) {
      if (c.is_string()) model.command(c.get<std::string>());
    }
  }

  void draw() {
    model.draw(canvas);
    window.present(canvas, OSTRA_X, OSTRA_Y, DRAW_W, OSTRA_H);
  }
};

// Everything that holds SDL resources lives in here, so it is gone before SDL_Quit.
int run_window(const Options& opts, const PanelLookup& panel) {
  plat::WindowOptions wo;
  wo.title = "VantrelOstra";
  wo.w = PANEL_W;
  wo.h = PANEL_H;
  wo.kind = window_kind(opts, panel);
  wo.hide_cursor = true;
  plat::Window window(wo);
  if (!window.ok()) {
    std::cout << "[Ostra] window failed: " << window.error() << std::endl;
    return 1;
  }
  if (opts.fullscreen) set_panel_size(window.width(), window.height());

  Ostra model;
  if (opts.noboot) model.booting = false;
  save_first_run_monitor(model, panel);

  // Said only once the port is bound, so a bridge that waits for this line loses nothing.
  UDPSource udp(UDP_LISTEN_IP, opts.port);
  if (udp.start()) std::cout << "[Ostra] Listening on " << UDP_LISTEN_IP << ":" << opts.port << std::endl;

  Loop loop{window, model, udp, wo.kind};
  plat::FramePacer pacer(FPS);
  int status = 0;
  while (loop.running) {
    const double dt = pacer.wait();
    loop.handle_events();
    loop.apply_data(dt);
    loop.serve_monitors();
    loop.draw();
    if (opts.shot) {
      std::string err;
      if (!plat::save_png(window.read_pixels(), *opts.shot, &err)) {
        std::cout << "[Ostra] shot failed: " << err << std::endl;
        status = 1;
      }
      break;
    }
  }
  udp.stop();
  return status;
}

}  // namespace

int run_app(const Options& opts) {
  apply_start_settings(opts);
  if (prepare_panel_start(opts.list_monitors)) return 0;
  apply_panel_settings(opts);
  const PanelLookup panel =
      find_unit_panel({opts.monitor, opts.windowed, opts.size.has_value(), plat::executable_dir()});
  if (!plat::init_video()) {
    std::cout << "[Ostra] display init failed: " << SDL_GetError() << std::endl;
    return 1;
  }
  plat::init_text();
  const int status = run_window(opts, panel);
  SDL_Quit();
  return status;
}

}  // namespace ostra
