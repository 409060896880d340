#include "platform/window.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/console.hpp"

namespace plat {

namespace {

// Drivers that draw into memory alone: a window there is seen by nobody.
bool blind_driver(const char* name) {
  return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0);
}

}  // namespace

bool init_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // SDL falls back to its memory-only driver when no display answers; unless that was asked
  // for by name, the instrument would run with no picture at all.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool blind_ok = asked && *asked;
#if defined(__linux__)
  // On an X11 desktop SDL first probes for a Wayland compositor, and after that probe its
  // X11 connection fails now and then (about one start in three under Xvfb here), which
  // ends on the memory-only driver. With a DISPLAY and no Wayland, X11 is asked for directly.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (!blind_ok && SDL_getenv("DISPLAY") && !(wayland && *wayland))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);   // over an empty variable too
  // With neither, every try would only probe Wayland (whose library prints its own
  // complaint about XDG_RUNTIME_DIR each time) and end on the memory-only driver.
  const char* x_display = SDL_getenv("DISPLAY");
  if (!blind_ok && !(x_display && *x_display) && !(wayland && *wayland)) {
    SDL_SetError("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset): run it in the "
                 "desktop session, under xvfb-run, or with SDL_VIDEODRIVER=offscreen for no picture");
    return false;
  }
#endif
  // A display server that is still coming up (a panel computer at boot, a fresh Xvfb) or
  // resetting after its last client left refuses a connection now and then; a few tries
  // over a second ride that out.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    if (blind_ok || !blind_driver(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (!blind_ok) {
    const char* display = SDL_getenv("DISPLAY");
    SDL_SetError("no display to open a window on (DISPLAY=%s); SDL_VIDEODRIVER=offscreen runs without one",
                 display && *display ? display : "unset");
  }
  return false;
}

std::optional<std::pair<int, int>> window_pos_hint() {
  const char* env = std::getenv("SDL_VIDEO_WINDOW_POS");
  if (!env) return std::nullopt;
  int x = 0, y = 0;
  char extra = 0;
  if (std::sscanf(env, "%d,%d%c", &x, &y, &extra) != 2) return std::nullopt;
  return std::make_pair(x, y);
}

void hint_window_pos(int x, int y) {
  const std::string pos = std::to_string(x) + "," + std::to_string(y);
#ifdef _WIN32
  // SDL_setenv would change only the system's copy of the environment on Windows, which the
  // C library's getenv (and SDL_getenv with it) does not read back; _putenv_s changes both.
  _putenv_s("SDL_VIDEO_WINDOW_POS", pos.c_str());
#else
  setenv("SDL_VIDEO_WINDOW_POS", pos.c_str(), 1);
#endif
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
  // Without this SDL would back the window surface with a GL texture where it can, which
  // on a machine without a GPU means Mesa's software rasteriser and its worker threads.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (!SDL_GetWindowSurface(window_)) {
    err_ = std::string("SDL_GetWindowSurface: ") + SDL_GetError();
    return;
  }
  SDL_AddEventWatch(watch_events, this);
  if (opts.hide_cursor) SDL_ShowCursor(SDL_DISABLE);
}

Window::~Window() {
  if (window_) {
    SDL_DelEventWatch(watch_events, this);
    SDL_DestroyWindow(window_);
  }
}

int SDLCALL Window::watch_events(void* self, SDL_Event* ev) {
  auto* w = static_cast<Window*>(self);
  // The server keeps no copy of an obscured window: an exposure must be answered with
  // the whole picture, even when the next frame is unchanged.
  if (ev->type == SDL_WINDOWEVENT && ev->window.windowID == w->id() &&
      (ev->window.event == SDL_WINDOWEVENT_EXPOSED || ev->window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
    w->lost_ = true;
  return 0;
}

uint32_t Window::id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

int Window::width() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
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

Borders Window::borders() const {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!window_ || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return {};
  return {top, left, bottom, right};
}

Rect Window::usable_area() const {
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_Rect r{};
  if (SDL_GetDisplayUsableBounds(display, &r) == 0 && r.w > 0 && r.h > 0) return {r.x, r.y, r.w, r.h};
  if (SDL_GetDisplayBounds(display, &r) == 0 && r.w > 0 && r.h > 0) return {r.x, r.y, r.w, r.h};
  return {};
}

DeskResult Window::place_on_desk(Size want, DeskPlace place) {
  DeskResult out{{}, usable_area(), borders()};
  if (!window_ || out.area.w <= 0 || out.area.h <= 0) {
    out.client = {0, 0, width(), height()};
    return out;
  }
  out.client = desk_place(out.area, out.frame, want, place);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != out.client.w || h != out.client.h) SDL_SetWindowSize(window_, out.client.w, out.client.h);
  SDL_SetWindowPosition(window_, out.client.x, out.client.y);
  return out;
}

std::string desk_text(const DeskResult& r) {
  const auto n = [](int v) { return std::to_string(v); };
  return n(r.client.w) + "x" + n(r.client.h) + " at " + n(r.client.x) + "," + n(r.client.y) + " (frame " +
         n(r.frame.top) + "," + n(r.frame.left) + "," + n(r.frame.bottom) + "," + n(r.frame.right) +
         "; usable area " + n(r.area.w) + "x" + n(r.area.h) + " at " + n(r.area.x) + "," + n(r.area.y) + ")";
}

SDL_Surface* Window::surface() {
  if (!ok()) return nullptr;
  // Cheap while the window keeps its size; after a resize SDL makes a new surface.
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (s != shown_surface_) lost_ = true;
  return s;
}

// Cairo's ARGB32 word with the alpha byte ignored: pixels copy and draw unconverted.
bool Window::direct_format(const SDL_Surface* s) const {
  const SDL_PixelFormat* f = s->format;
  return f->BytesPerPixel == 4 && f->Rmask == 0x00ff0000u && f->Gmask == 0x0000ff00u &&
         f->Bmask == 0x000000ffu && f->Amask == 0 && s->pitch % 4 == 0;
}

bool Window::is_view(const Image& canvas, const SDL_Surface* s) const {
  return !view_.empty() && &canvas == &view_ && view_surface_ == s;
}

bool Window::needs_redraw() const {
  if (lost_ || !window_) return true;
  return SDL_GetWindowSurface(window_) != shown_surface_;
}

Image& Window::canvas(int w, int h, int x, int y) {
  SDL_Surface* s = surface();
  const SDL_Rect want{x, y, w, h};
  const bool fits = s && w > 0 && h > 0 && x >= 0 && y >= 0 && x + w <= s->w && y + h <= s->h;
  if (fits && direct_format(s)) {
    if (view_surface_ != s || !SDL_RectEquals(&view_rect_, &want) || view_.empty()) {
      auto* origin = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
      view_ = Image::wrap(origin, w, h, s->pitch);
      view_surface_ = view_.empty() ? nullptr : s;
      view_rect_ = want;
    }
    if (!view_.empty()) return view_;
  }
  view_ = Image();
  view_surface_ = nullptr;
  if (own_.width() != w || own_.height() != h) own_ = Image(w, h);
  return own_;
}

SDL_Rect Window::copy_changed_rows(const Image& src, SDL_Surface* s, int x, int y) {
  const uint8_t* from = src.data();
  auto* to = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch + x * 4;
  const size_t row_bytes = static_cast<size_t>(src.width()) * 4;
  int first = -1, last = -1;
  for (int r = 0; r < src.height(); ++r) {
    const uint8_t* a = from + static_cast<size_t>(r) * src.stride();
    uint8_t* b = to + static_cast<size_t>(r) * s->pitch;
    if (std::memcmp(a, b, row_bytes) == 0) continue;
    std::memcpy(b, a, row_bytes);
    if (first < 0) first = r;
    last = r;
  }
  if (first < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{x, y + first, src.width(), last - first + 1};
}

// Scaled or converted: Cairo scales into the window's own pixels where their format
// allows, else into an image that SDL then converts.
void Window::draw_into(const Image& src, SDL_Surface* s, const SDL_Rect& dst) {
  const bool direct = direct_format(s);
  Image target;
  if (direct) {
    target = Image::wrap(static_cast<uint8_t*>(s->pixels), s->w, s->h, s->pitch);
  } else if (staging_.width() != dst.w || staging_.height() != dst.h) {
    staging_ = Image(dst.w, dst.h);
  }
  Image& into = direct ? target : staging_;
  if (into.empty()) return;
  cairo_t* cr = into.cr();
  cairo_save(cr);
  if (direct) cairo_translate(cr, dst.x, dst.y);
  cairo_rectangle(cr, 0, 0, dst.w, dst.h);
  cairo_clip(cr);
  cairo_scale(cr, double(dst.w) / src.width(), double(dst.h) / src.height());
  cairo_set_source_surface(cr, src.surface(), 0, 0);
  cairo_pattern_t* pat = cairo_get_source(cr);
  cairo_pattern_set_filter(pat, dst.w == src.width() && dst.h == src.height() ? CAIRO_FILTER_NEAREST
                                                                              : CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_flush(into.surface());
  if (!direct) {
    SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormatFrom(staging_.mutable_data(), staging_.width(),
                                                          staging_.height(), 32, staging_.stride(),
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!tmp) return;
    SDL_SetSurfaceBlendMode(tmp, SDL_BLENDMODE_NONE);
    SDL_Rect to = dst;
    SDL_BlitSurface(tmp, nullptr, s, &to);
    SDL_FreeSurface(tmp);
  }
}

bool Window::keep_source(const Image& src) {
  if (scaled_src_.width() != src.width() || scaled_src_.height() != src.height()) {
    scaled_src_ = Image(src.width(), src.height());
    scaled_src_valid_ = false;
  }
  if (scaled_src_.empty()) return true;   // nothing to compare with: always changed
  const uint8_t* from = src.data();
  uint8_t* to = scaled_src_.mutable_data();
  const size_t row_bytes = static_cast<size_t>(src.width()) * 4;
  bool changed = !scaled_src_valid_;
  for (int r = 0; r < src.height(); ++r) {
    const uint8_t* a = from + static_cast<size_t>(r) * src.stride();
    uint8_t* b = to + static_cast<size_t>(r) * scaled_src_.stride();
    if (!changed && std::memcmp(a, b, row_bytes) == 0) continue;
    changed = true;
    std::memcpy(b, a, row_bytes);
  }
  scaled_src_.mark_dirty();
  scaled_src_valid_ = true;
  return changed;
}

// Black everywhere but dst, which a view may already hold the new frame in.
void Window::fill_around(SDL_Surface* s, const SDL_Rect& dst) {
  const Uint32 black = SDL_MapRGB(s->format, 0, 0, 0);
  if (dst.w <= 0 || dst.h <= 0) {
    SDL_FillRect(s, nullptr, black);
    return;
  }
  const SDL_Rect bands[] = {
      {0, 0, s->w, dst.y},                                    // above
      {0, dst.y + dst.h, s->w, s->h - (dst.y + dst.h)},       // below
      {0, dst.y, dst.x, dst.h},                               // left
      {dst.x + dst.w, dst.y, s->w - (dst.x + dst.w), dst.h},  // right
  };
  for (const SDL_Rect& b : bands) {
    if (b.w > 0 && b.h > 0) SDL_FillRect(s, &b, black);
  }
}

bool Window::present(const Image& canvas, int x, int y, int draw_w, int draw_h) {
  SDL_Surface* s = surface();
  if (!s) return false;
  const bool shown = !canvas.empty() && draw_w > 0 && draw_h > 0;
  const SDL_Rect dst = shown ? SDL_Rect{x, y, draw_w, draw_h} : SDL_Rect{0, 0, 0, 0};
  if (!SDL_RectEquals(&dst, &shown_rect_)) lost_ = true;
  const bool whole = lost_;
  if (&canvas == &view_ && view_surface_ != s) {
    // The window got new pixels since canvas(): the old ones are gone, and so is the frame.
    lost_ = true;
    return false;
  }
  if (whole) {
    fill_around(s, dst);
    scaled_src_valid_ = false;
  }
  SDL_Rect changed{0, 0, 0, 0};
  const bool unscaled = shown && draw_w == canvas.width() && draw_h == canvas.height();
  const bool inside = shown && x >= 0 && y >= 0 && x + draw_w <= s->w && y + draw_h <= s->h;
  if (!shown) {
    // Nothing but the black fill.
  } else if (is_view(canvas, s)) {
    // Drawn in place. A view is only handed out for an unscaled frame that fits, and after
    // a fill the frame must have been drawn again: the caller asked needs_redraw().
    changed = dst;
  } else if (unscaled && inside && direct_format(s)) {
    changed = copy_changed_rows(canvas, s, x, y);
  } else {
    // Scaled or converted pictures are compared at the source, which is far smaller.
    if (keep_source(canvas)) {
      draw_into(canvas, s, dst);
      changed = dst;
    }
  }
  shown_surface_ = s;
  shown_rect_ = dst;
  lost_ = false;
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  if (changed.w <= 0 || changed.h <= 0) return false;
  const SDL_Rect all{0, 0, s->w, s->h};
  if (!SDL_IntersectRect(&changed, &all, &changed)) return false;
  return SDL_UpdateWindowSurfaceRects(window_, &changed, 1) == 0;
}

Image Window::read_pixels() const {
  if (!ok()) return Image();
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s) return Image();
  Image out(s->w, s->h);
  if (out.empty()) return out;
  uint8_t* data = out.mutable_data();
  if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, data,
                        out.stride()) != 0)
    return Image();
  // The window is opaque whatever its pixels keep in the alpha byte.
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
  char line[160];
  std::snprintf(line, sizeof line, "[frames] %ld in %.1f s, %ld over the %.1f ms budget, worst %.1f ms", frames_,
                span_s, over_, period_ms_, worst_ms_);
  console_line(line);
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
