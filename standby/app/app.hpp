#pragma once
// The standalone program: start-up, the 30 fps frame loop and shutdown.
#include <SDL.h>

#include <optional>
#include <string>

#include "standby/app/options.hpp"

namespace ostra {

inline constexpr const char* UDP_LISTEN_IP = "127.0.0.1";
inline constexpr int FPS = 30;

// What a key press does.
struct KeyAction {
  enum Kind { Quit, Command, Reboot, ToggleStd } kind;
  std::string command;   // for Command
};
std::optional<KeyAction> key_action(SDL_Keycode key, bool shift);
// The action of a key event: only the first key-down of a press, never its auto-repeats.
std::optional<KeyAction> key_press(const SDL_KeyboardEvent& ev);

// Runs the program with parsed options; returns the process exit status.
int run_app(const Options& opts);

}  // namespace ostra
