#include <SDL.h>

#include "platform/monitors/placement.hpp"

namespace plat {

namespace {
SDL_Window* sdl(NativeWindow w) { return static_cast<SDL_Window*>(w); }
}  // namespace

NativeWindow find_window(const std::string& title) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  // SDL numbers windows from 1 upwards in creation order and has no list of them; a
  // program of ours opens a handful, so a bounded walk over the numbers finds them all.
  for (Uint32 id = 1; id <= 4096; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (!w) continue;
    const char* t = SDL_GetWindowTitle(w);
    if (t && title == t) return w;
  }
  return nullptr;
}

void remove_title_bar(NativeWindow w) {
  if (!w) return;
  SDL_SetWindowResizable(sdl(w), SDL_FALSE);
  SDL_SetWindowBordered(sdl(w), SDL_FALSE);
}

void restore_window(NativeWindow w) {
  if (w) SDL_RestoreWindow(sdl(w));
}

void place_window_on_top(NativeWindow w, int x, int y, int width, int height) {
  if (!w) return;
  SDL_SetWindowSize(sdl(w), width, height);
  SDL_SetWindowPosition(sdl(w), x, y);
  SDL_ShowWindow(sdl(w));
  SDL_RaiseWindow(sdl(w));
}

}  // namespace plat
