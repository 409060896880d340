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

namespace plat {

// Initialises SDL's video subsystem once (idempotent). False with SDL_GetError() on failure.
bool init_video();

enum class WindowKind { Normal, Borderless, Resizable, Fullscreen };

// "x,y" from SDL_VIDEO_WINDOW_POS: where a window opens when its options name no position.
std::optional<std::pair<int, int>> window_pos_hint();

struct WindowOptions {
  std::string title;
  int w = 0, h = 0;
  WindowKind kind = WindowKind::Normal;
  std::optional<int> x, y;    // position on the desktop; centred/undefined when absent
  bool hide_cursor = false;
};

class Window {
 public:
  // Opens the window and an accelerated renderer (software when none), without vsync.
  // Absent x/y leave the position to the window manager. Check ok().
  explicit Window(const WindowOptions& opts);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ok() const { return window_ && renderer_; }
  const std::string& error() const { return err_; }
  SDL_Window* sdl() const { return window_; }
  uint32_t id() const;

  // Current size of the drawable area in pixels.
  int width() const;
  int height() const;
  void set_title(const std::string& title);
  void move_to(int x, int y);
  void resize(int w, int h);

  // Clears the window to black, puts the canvas with its top-left corner at (x, y),
  // scaled smoothly to draw_w x draw_h when that differs from the canvas size, and
  // shows the result. The canvas is copied, not blended: a translucent pixel shows as
  // if composited over black.
  void present(const Image& canvas, int x, int y, int draw_w, int draw_h);
  void present(const Image& canvas) { present(canvas, 0, 0, canvas.width(), canvas.height()); }

  // What the window shows now (after present), window-sized and opaque. Read straight
  // after present(): accelerated renderers may not keep the shown frame afterwards.
  Image read_pixels() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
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
