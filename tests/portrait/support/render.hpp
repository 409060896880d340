#pragma once
// Draws portrait frames off-screen for render tests: fonts opened once per process, a
// state built from datagram text, and timers set as a test needs them.
#include <string_view>

#include "platform/text.hpp"
#include "platform/window.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/link/listener.hpp"

namespace pelion::test {

inline const Fonts& fonts() {
  static const Fonts f = [] {
    plat::init_text();
    return load_fonts();
  }();
  return f;
}

// The defaults with a datagram applied on top.
inline State state_with(std::string_view datagram) {
  StateStore store;
  store.set_state(parse_datagram(datagram).batch);
  return store.get_state();
}

// Draws a whole frame for the state on an existing canvas, as the program does every frame;
// with map_memory, the map starts from what it placed in the frame before.
inline void draw_frame_on(plat::Image& canvas, const State& s, double boot_timer = 20.0, LoopTimers timers = {},
                          MapMemory* map_memory = nullptr) {
  static const Layout layout = make_layout();
  timers.boot_timer = boot_timer;
  const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
  Frame f{canvas, s, layout, hsi, fonts(), timers, map_memory};
  draw_frame(f);
}

// A whole frame for the state, with the boot timer given (past the boot by default).
inline plat::Image render_frame(const State& s, double boot_timer = 20.0, LoopTimers timers = {},
                                MapMemory* map_memory = nullptr) {
  plat::Image canvas(WIDTH, HEIGHT);
  draw_frame_on(canvas, s, boot_timer, timers, map_memory);
  return canvas;
}

inline bool same_pixels(const plat::Image& a, const plat::Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
  return true;
}

inline bool same_rgb(plat::Color a, plat::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// A screen of background colour, and the pixels of one colour in an area.
inline plat::Image blank_screen() {
  plat::Image img(WIDTH, HEIGHT);
  img.fill(BG);
  return img;
}

inline int count_colour(const plat::Image& img, Rect area, Color c) {
  int n = 0;
  for (int y = area.y; y < area.bottom(); ++y)
    for (int x = area.x; x < area.right(); ++x) n += same_rgb(img.pixel(x, y), c);
  return n;
}

}  // namespace pelion::test
