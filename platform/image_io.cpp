#include "platform/image_io.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

namespace plat {

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

void set_err(std::string* err, std::string text) {
  if (err) *err = std::move(text);
}

// Locks a surface for direct pixel access where SDL requires it.
class Lock {
 public:
  explicit Lock(SDL_Surface* s) : s_(SDL_MUSTLOCK(s) ? s : nullptr) {
    if (s_ && SDL_LockSurface(s_) != 0) s_ = nullptr;
  }
  ~Lock() { if (s_) SDL_UnlockSurface(s_); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_Surface* s_;
};

}  // namespace

bool save_png(const Image& img, const std::string& path, std::string* err) {
  if (img.empty()) {
    set_err(err, "cannot save an empty image");
    return false;
  }
  // ARGB8888 is the same packed layout as Cairo's pixels; only the alpha is undone.
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, img.width(), img.height(), 32,
                                              SDL_PIXELFORMAT_ARGB8888));
  if (!s) {
    set_err(err, SDL_GetError());
    return false;
  }
  {
    Lock lock(s.get());
    const uint8_t* src = img.data();
    for (int y = 0; y < img.height(); ++y) {
      const auto* in =
          reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * img.stride());
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                              static_cast<size_t>(y) * s->pitch);
      for (int x = 0; x < img.width(); ++x) {
        const Color c = unpack_premultiplied(in[x]);
        out[x] = (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
      }
    }
  }
  // SDL_image writes 32-bit surfaces with an alpha channel as RGBA PNGs.
  if (IMG_SavePNG(s.get(), path.c_str()) != 0) {
    set_err(err, std::string("IMG_SavePNG: ") + IMG_GetError());
    return false;
  }
  return true;
}

Image load_png(const std::string& path, std::string* err) {
  SurfacePtr loaded(IMG_Load(path.c_str()));
  if (!loaded) {
    set_err(err, std::string("IMG_Load: ") + IMG_GetError());
    return Image();
  }
  SurfacePtr s(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!s) {
    set_err(err, SDL_GetError());
    return Image();
  }
  Image img(s->w, s->h);
  if (img.width() != s->w || img.height() != s->h) {
    set_err(err, "image too large: " + std::to_string(s->w) + "x" + std::to_string(s->h));
    return Image();
  }
  {
    Lock lock(s.get());
    uint8_t* dst = img.mutable_data();
    for (int y = 0; y < s->h; ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                         static_cast<size_t>(y) * s->pitch);
      auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * img.stride());
      for (int x = 0; x < s->w; ++x) {
        const uint32_t p = in[x];
        out[x] = pack_premultiplied(Color((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24));
      }
    }
  }
  img.mark_dirty();
  return img;
}

}  // namespace plat
