#pragma once
// An SDL surface owned by a unique_ptr, freed with SDL_FreeSurface.

#include <SDL.h>

#include <memory>

namespace plat {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace plat
