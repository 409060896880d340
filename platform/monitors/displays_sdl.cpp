#include <SDL.h>

#include "platform/monitors/monitors.hpp"
#include "platform/window.hpp"

namespace plat {

std::vector<MonitorRecord> generic_displays() {
  std::vector<MonitorRecord> out;
  const bool started_here = !SDL_WasInit(SDL_INIT_VIDEO);
  if (started_here && !init_video()) return out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect b{};
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    MonitorRecord m;
    if (const char* name = SDL_GetDisplayName(i)) m.device_string = m.adapter = name;
    m.x = b.x;
    m.y = b.y;
    m.w = b.w;
    m.h = b.h;
    out.push_back(std::move(m));
  }
  if (started_here) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return out;
}

}  // namespace plat
