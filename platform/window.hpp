#pragma once
// The SDL2 window an instrument draws into, and frame pacing.
#include <SDL.h>

#include <cstdint>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/canvas.hpp"
#include "platform/window_place.hpp"

namespace plat {

// Initialises SDL's video subsystem once (idempotent). False with SDL_GetError() on failure,
// which includes finding no display when SDL_VIDEODRIVER names no driver: SDL's memory-only
// fallback is taken only when asked for by name.
bool init_video();

enum class WindowKind { Normal, Borderless, Resizable, Fullscreen };

// "x,y" from SDL_VIDEO_WINDOW_POS: where a window opens when its options name no position.
std::optional<std::pair<int, int>> window_pos_hint();
// Sets that hint for the next window (in the environment both SDL and the hint reader see).
void hint_window_pos(int x, int y);

// Where place_on_desk put a window, and what it fitted it in.
struct DeskResult {
  Rect client;   // the client area, desktop coordinates
  Rect area;     // the display's usable area
  Borders frame;
};
// "607x1080 at 3,25 (frame 3,22,3,3; usable area 1024x768 at 0,0)", for the start's lines.
std::string desk_text(const DeskResult& r);

struct WindowOptions {
  std::string title;
  int w = 0, h = 0;
  WindowKind kind = WindowKind::Normal;
  std::optional<int> x, y;    // position on the desktop; centred/undefined when absent
  bool hide_cursor = false;
};

// The window presents through its own surface: SDL hands those pixels to the display
// server directly (shared memory under X11), never through a GL texture. On a machine
// without a GPU that texture copy ran on software OpenGL and cost more than all the
// drawing; with a GPU it only adds an upload of a picture the CPU already made.
class Window {
 public:
  // Opens the window. Absent x/y leave the position to the window manager. Check ok().
  explicit Window(const WindowOptions& opts);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return window_ && err_.empty(); }
  const std::string& error() const { return err_; }
  SDL_Window* sdl() const { return window_; }
  uint32_t id() const;

  // Current size of the drawable area in pixels.
  int width() const;
  int height() const;
  void set_title(const std::string& title);
  void move_to(int x, int y);
  void resize(int w, int h);

  // The frame the system draws around the client area; zeros where it draws none or does
  // not say (a borderless window, a display server without a window manager).
  Borders borders() const;
  // The usable area (without task bars and docks) of the display the window is on; the
  // display's whole bounds where the system does not say.
  Rect usable_area() const;
  // Sizes and moves an ordinary window to its desk place (platform/window_place): the whole
  // frame on the usable area, beside the other instrument's place. `want` is the client
  // size it asks for; the result says what it got.
  DeskResult place_on_desk(Size want, DeskPlace place);

  // An image of w x h pixels to draw the next frame into, for a frame shown unscaled at
  // (x, y). Where it fits inside the window and the window keeps 32-bit RGB pixels, it is
  // a view of the window's own pixels, so present() copies nothing; otherwise an image of
  // its own. Valid until the next call: a resized window gets new pixels.
  Image& canvas(int w, int h, int x, int y);

  // True when the window has lost what it showed since the last present (new pixels after
  // a resize, an exposure): the next frame must be drawn and presented even if nothing it
  // shows has changed.
  bool needs_redraw() const;

  // Shows the canvas with its top-left corner at (x, y), scaled smoothly to
  // draw_w x draw_h when that differs from its size, black around it. Copied, not
  // blended: a translucent pixel shows as if composited over black. Rows equal to what the
  // window already shows are not sent again; returns false when nothing was sent.
  bool present(const Image& canvas, int x, int y, int draw_w, int draw_h);
  bool present(const Image& canvas) { return present(canvas, 0, 0, canvas.width(), canvas.height()); }

  // What the window shows now, window-sized and opaque.
  Image read_pixels() const;

 private:
  static int SDLCALL watch_events(void* self, SDL_Event* ev);
  SDL_Surface* surface();
  bool direct_format(const SDL_Surface* s) const;
  bool is_view(const Image& canvas, const SDL_Surface* s) const;
  // Copies the rows of src that differ into the surface at (x, y); the changed band.
  SDL_Rect copy_changed_rows(const Image& src, SDL_Surface* s, int x, int y);
  void draw_into(const Image& src, SDL_Surface* s, const SDL_Rect& dst);
  // Makes scaled_src_ a copy of src; false when it already was one.
  bool keep_source(const Image& src);
  void fill_around(SDL_Surface* s, const SDL_Rect& dst);

  SDL_Window* window_ = nullptr;
  SDL_Surface* shown_surface_ = nullptr;   // the surface the last present drew into
  SDL_Rect shown_rect_{0, 0, 0, 0};        // where that present put its picture
  bool lost_ = true;                       // the window must be sent whole next time
  Image view_;                             // canvas(): the window's pixels, or
  Image own_;                              //           an image of its own
  SDL_Surface* view_surface_ = nullptr;
  SDL_Rect view_rect_{0, 0, 0, 0};
  // Kept across frames: a new picture-sized image a frame costs the page faults of a fresh
  // allocation each time, and under Wine tens of milliseconds.
  Image scaled_src_;                       // last source of a scaled present
  bool scaled_src_valid_ = false;
  Image staging_;                          // a scaled picture before SDL converts it
  std::string err_;
};

// Sleeps until the next frame is due at a fixed rate; never spins. Frames keep a fixed
// schedule (60 fps alternates 16 and 17 ms sleeps); after a stall of more than one period
// the schedule restarts from now instead of running the missed frames back to back.
class FramePacer {
 public:
  // Where time comes from; SDL_GetTicks64 and SDL_Delay unless a test supplies its own.
  struct Clock {
    std::function<uint64_t()> now_ms;
    std::function<void(uint32_t)> sleep_ms;
  };

  explicit FramePacer(double fps);
  FramePacer(double fps, Clock clock);
  // Waits for the next frame and returns the seconds since the previous call's return
  // (whole milliseconds / 1000, as SDL's tick counter gives them). The first call
  // returns the time since construction.
  double wait();

 private:
  void count_frame();
  double period_ms_;
  uint64_t last_ms_;
  double next_due_ms_;
  Clock clock_;
  // Frame work statistics, printed every stats_every_s_ seconds when FRAME_STATS_EVERY is set
  // in the environment (the soak tool reads them); work is the time between two waits.
  double stats_every_s_ = 0;
  std::chrono::steady_clock::time_point work_start_{}, stats_start_{};
  bool first_wait_ = true;  // before it lies set-up, not a frame
  long frames_ = 0, over_ = 0;
  double worst_ms_ = 0;
};

}  // namespace plat
