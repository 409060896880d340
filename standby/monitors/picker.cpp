#include "standby/monitors/picker.hpp"

#include <exception>

#include "platform/monitors/monitors.hpp"
#include "standby/layout/layout.hpp"

namespace ostra {

namespace {

constexpr plat::Color PICKER_BG{18, 22, 28};
constexpr plat::Color PICKER_HINT{180, 210, 230};
constexpr int PICKER_FPS = 60;

void show_display(plat::Window& window, const MonitorRecord& shown, const plat::Font& big, const plat::Font& small) {
  const MonitorRecord m = plat::within_limits(shown);
  plat::hint_window_pos(m.x, m.y);
  SDL_Window* win = window.sdl();
  SDL_SetWindowFullscreen(win, 0);
  SDL_SetWindowBordered(win, SDL_FALSE);
  SDL_SetWindowSize(win, m.w, m.h);
  SDL_SetWindowPosition(win, m.x, m.y);
  plat::Image screen(m.w, m.h);
  draw_picker_screen(screen, big, small);
  window.present(screen);
}

}  // namespace

std::optional<PickInput> pick_input(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_QUIT: return PickInput::Cancel;
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) return PickInput::Cancel;
      return std::nullopt;
    case SDL_KEYDOWN:
      switch (ev.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_q: return PickInput::Cancel;
        case SDLK_RETURN:
        case SDLK_SPACE: return PickInput::Choose;
        case SDLK_RIGHT:
        case SDLK_DOWN: return PickInput::Next;
        case SDLK_LEFT:
        case SDLK_UP: return PickInput::Previous;
        default: return std::nullopt;
      }
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT) return PickInput::Choose;
      if (ev.button.button == SDL_BUTTON_RIGHT) return PickInput::Cancel;
      return std::nullopt;
    case SDL_MOUSEWHEEL: {
      const int dy = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
      if (dy > 0) return PickInput::Previous;
      if (dy < 0) return PickInput::Next;
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

std::optional<PickInput> pick_command(std::string_view cmd) {
  if (cmd == "encoderright") return PickInput::Next;
  if (cmd == "encoderleft") return PickInput::Previous;
  if (cmd == "encoderpress" || cmd == "encoderhold") return PickInput::Choose;
  return std::nullopt;
}

void PickerState::apply(PickInput in) {
  if (count == 0) return;
  if (in == PickInput::Next) shown = (shown + 1) % count;
  if (in == PickInput::Previous) shown = (shown + count - 1) % count;
}

void draw_picker_screen(plat::Image& screen, const plat::Font& big, const plat::Font& small) {
  const int w = screen.width(), h = screen.height();
  screen.clear(PICKER_BG);
  screen.rect_outline({8, 8, w - 16, h - 16}, CYAN, 6);
  struct Line {
    const char* text;
    const plat::Font& font;
    plat::Color colour;
  };
  const Line lines[] = {{"This screen?", big, WHITE},
                        {"Turn knob L / R to move", small, PICKER_HINT},
                        {"Push to select", small, PICKER_HINT}};
  int block = 0;
  for (const auto& l : lines) block += l.font.line_height();
  int top = h / 2 - block / 2;
  for (const auto& l : lines) {
    const int lh = l.font.line_height();
    blit_txt(screen, l.font, l.text, l.colour, {double(w / 2), top + lh / 2.0});
    top += lh;
  }
}

std::optional<MonitorRecord> pick_monitor(plat::Window& window, const std::vector<MonitorRecord>& monitors,
                                          const CommandSource& commands) {
  if (monitors.empty() || !window.sdl()) return std::nullopt;
  const plat::Font big = load_font(16), small = load_font(11);
  PickerState state{0, monitors.size()};
  show_display(window, monitors[0], big, small);
  plat::FramePacer pacer(PICKER_FPS);
  for (;;) {
    pacer.wait();
    std::vector<PickInput> inputs;
    if (commands) {
      // A failing source only costs the knob; keys and mouse still work.
      try {
        for (const auto& c : commands()) {
          if (auto in = pick_command(c)) inputs.push_back(*in);
        }
      } catch (const std::exception&) {
      }
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (auto in = pick_input(ev)) inputs.push_back(*in);
    }
    for (PickInput in : inputs) {
      if (in == PickInput::Choose) return monitors[state.shown];
      if (in == PickInput::Cancel) return std::nullopt;
      state.apply(in);
      show_display(window, monitors[state.shown], big, small);
    }
  }
}

std::optional<MonitorRecord> run_mouse_select(plat::Window& window, const CommandSource& commands) {
  return pick_monitor(window, plat::enum_monitors(), commands);
}

}  // namespace ostra
