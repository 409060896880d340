#pragma once
// Top-level window management the panel placement needs: find our window by its caption,
// strip its frame, and lay it over a monitor. Win32 calls on Windows, SDL elsewhere.
#include <string>

namespace plat {

// HWND on Windows, SDL_Window* elsewhere; null when there is none.
using NativeWindow = void*;

// The top-level window with exactly this caption (on SDL, among this process's windows).
NativeWindow find_window(const std::string& title);
// Removes caption, sizing frame, system menu and the minimised/maximised state.
void remove_title_bar(NativeWindow w);
// Brings the window out of a minimised or maximised state.
void restore_window(NativeWindow w);
// Shows the window above the others at exactly (x, y, width, height).
void place_window_on_top(NativeWindow w, int x, int y, int width, int height);

}  // namespace plat
