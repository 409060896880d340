#include "platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace plat {

bool init_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

std::optional<std::pair<int, int>> window_pos_hint() {
  const char* env = std::getenv("SDL_VIDEO_WINDOW_POS");
  if (!env) return std::nullopt;
  int x = 0, y = 0;
  char extra = 0;
  if (std::sscanf(env, "%d,%d%c", &x, &y, &extra) != 2) return std::nullopt;
  return std::make_pair(x, y);
}

Window::Window(const WindowOptions& opts) {
  if (!init_video()) {
    err_ = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  switch (opts.kind) {
    case WindowKind::Normal: break;
    case WindowKind::Borderless: flags |= SDL_WINDOW_BORDERLESS; break;
    case WindowKind::Resizable: flags |= SDL_WINDOW_RESIZABLE; break;
    // Desktop fullscreen keeps the display mode, so no mode switch flickers the screen.
    case WindowKind::Fullscreen: flags |= SDL_WINDOW_FULLSCREEN_DESKTOP; break;
  }
  const auto hint = window_pos_hint();
  const int x = opts.x.value_or(hint ? hint->first : SDL_WINDOWPOS_UNDEFINED);
  const int y = opts.y.value_or(hint ? hint->second : SDL_WINDOWPOS_UNDEFINED);
  window_ = SDL_CreateWindow(opts.title.c_str(), x, y, opts.w, opts.h, flags);
  if (!window_) {
    err_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
    return;
  }
  // Read when textures are created: stretched presents filter bilinearly.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // No vsync: FramePacer sets the rate, and a blocked present would distort it.
  // Without a display there is no GPU either: Mesa's software GL would compile shaders
  // and run worker threads for what is one texture copy, so plain software rendering is
  // cheaper there. SDL_RENDER_DRIVER in the environment still wins.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headless = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
  if (headless) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    // The software renderer draws into the window surface, which SDL would otherwise
    // emulate with a GL texture: keep that in plain memory too.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  renderer_ = SDL_CreateRenderer(window_, -1, headless ? 0 : SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    err_ = std::string("SDL_CreateRenderer: ") + SDL_GetError();
    return;
  }
  if (opts.hide_cursor) SDL_ShowCursor(SDL_DISABLE);
}

Window::~Window() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

uint32_t Window::id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

int Window::width() const {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return w;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0) return h;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void Window::set_title(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::move_to(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

void Window::resize(int w, int h) {
  if (window_) SDL_SetWindowSize(window_, w, h);
}

void Window::present(const Image& canvas, int x, int y, int draw_w, int draw_h) {
  if (!ok()) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (!canvas.empty() && draw_w > 0 && draw_h > 0) {
    if (!texture_ || tex_w_ != canvas.width() || tex_h_ != canvas.height()) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   canvas.width(), canvas.height());
      tex_w_ = texture_ ? canvas.width() : 0;
      tex_h_ = texture_ ? canvas.height() : 0;
      if (!texture_) err_ = std::string("SDL_CreateTexture: ") + SDL_GetError();
      // Copy, not blend: a translucent canvas pixel shows its premultiplied colour, which
      // is exactly that pixel composited over the black background.
      if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    // Cairo ARGB32 and SDL ARGB8888 are both one native-endian 32-bit word per pixel.
    if (texture_ && SDL_UpdateTexture(texture_, nullptr, canvas.data(), canvas.stride()) == 0) {
      const SDL_Rect dst{x, y, draw_w, draw_h};
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_);
}

Image Window::read_pixels() const {
  if (!ok()) return Image();
  Image out(width(), height());
  if (out.empty()) return out;
  uint8_t* data = out.mutable_data();
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, data, out.stride()) != 0)
    return Image();
  // The window is opaque whatever alpha the back buffer keeps.
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * out.stride());
    for (int x = 0; x < out.width(); ++x) row[x] |= 0xff000000u;
  }
  out.mark_dirty();
  return out;
}

// --- FramePacer --------------------------------------------------------------------------------

FramePacer::FramePacer(double fps)
    : FramePacer(fps, Clock{[] { return static_cast<uint64_t>(SDL_GetTicks64()); },
                            [](uint32_t ms) { SDL_Delay(ms); }}) {}

FramePacer::FramePacer(double fps, Clock clock)
    : period_ms_(fps > 0 ? 1000.0 / fps : 0.0), last_ms_(0), next_due_ms_(0),
      clock_(std::move(clock)) {
  last_ms_ = clock_.now_ms();
  next_due_ms_ = static_cast<double>(last_ms_) + period_ms_;
  if (const char* env = std::getenv("FRAME_STATS_EVERY")) {
    const double every = std::atof(env);
    if (every > 0 && every < 1e6) stats_every_s_ = every;
  }
  stats_start_ = work_start_ = std::chrono::steady_clock::now();
}

void FramePacer::count_frame() {
  const auto now = std::chrono::steady_clock::now();
  if (std::exchange(first_wait_, false)) {
    stats_start_ = now;
    return;
  }
  const double work_ms = std::chrono::duration<double, std::milli>(now - work_start_).count();
  ++frames_;
  if (work_ms > period_ms_) ++over_;
  worst_ms_ = std::max(worst_ms_, work_ms);
  const double span_s = std::chrono::duration<double>(now - stats_start_).count();
  if (span_s < stats_every_s_) return;
  std::printf("[frames] %ld in %.1f s, %ld over the %.1f ms budget, worst %.1f ms\n", frames_, span_s, over_,
              period_ms_, worst_ms_);
  std::fflush(stdout);
  frames_ = over_ = 0;
  worst_ms_ = 0;
  stats_start_ = now;
}

double FramePacer::wait() {
  if (stats_every_s_ > 0) count_frame();
  uint64_t now = clock_.now_ms();
  if (static_cast<double>(now) < next_due_ms_) {
    clock_.sleep_ms(static_cast<uint32_t>(std::ceil(next_due_ms_ - static_cast<double>(now))));
    now = clock_.now_ms();
  }
  // Keep the fractional schedule unless this frame is already more than a period late.
  next_due_ms_ += period_ms_;
  if (static_cast<double>(now) > next_due_ms_) next_due_ms_ = static_cast<double>(now) + period_ms_;
  const double dt = static_cast<double>(now - last_ms_) / 1000.0;
  last_ms_ = now;
  if (stats_every_s_ > 0) work_start_ = std::chrono::steady_clock::now();
  return dt;
}

}  // namespace plat
