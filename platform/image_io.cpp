#include "platform/image_io.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "platform/atomic_file.hpp"
#include "platform/sdl_surface.hpp"

namespace plat {

namespace {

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

// An SDL stream that appends to a string: the PNG is made in memory and then written as
// one file, so a failed encode or write never leaves a cut picture.
struct StringStream {
  static Sint64 size(SDL_RWops* rw) { return Sint64(text(rw).size()); }
  static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only telling the position is supported; the encoder writes straight through.
    if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return Sint64(text(rw).size());
    return SDL_SetError("seek not supported");
  }
  static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
  static size_t write(SDL_RWops* rw, const void* p, size_t size, size_t n) {
    text(rw).append(static_cast<const char*>(p), size * n);
    return n;
  }
  static int close(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
  }
  static std::string& text(SDL_RWops* rw) { return *static_cast<std::string*>(rw->hidden.unknown.data1); }

  static SDL_RWops* open(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = size;
    rw->seek = seek;
    rw->read = read;
    rw->write = write;
    rw->close = close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    return rw;
  }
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
  std::string png;
  SDL_RWops* rw = StringStream::open(png);
  if (!rw || IMG_SavePNG_RW(s.get(), rw, 1) != 0) {
    set_err(err, std::string("IMG_SavePNG: ") + IMG_GetError());
    return false;
  }
  std::string why;
  if (!save_file_atomic(path, png, &why)) {
    set_err(err, why);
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
