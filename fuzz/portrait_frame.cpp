// One datagram into the portrait display's state, then a whole frame drawn off-screen on
// the canvas every earlier input drew on, as the program keeps it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/link/listener.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool text_ok = plat::init_text();
  static const pelion::Fonts fonts = pelion::load_fonts();
  static const pelion::Layout layout = pelion::make_layout();
  static plat::Image canvas(pelion::WIDTH, pelion::HEIGHT);
  static pelion::StateStore store;
  static pelion::LoopTimers timers;
  if (!text_ok) return 0;
  const auto d = pelion::parse_datagram(std::string_view(reinterpret_cast<const char*>(data), size));
  if (d.error) return 0;
  store.set_state(d.batch);
  store.set_state({{"power_mode", 1LL}});  // drawing the instruments is the point
  const pelion::State s = store.get_state();
  timers.boot_timer = 20.0;
  timers.advance(s, 1.0 / 60);
  const pelion::HsiGeometry hsi = pelion::hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
  pelion::Frame f{canvas, s, layout, hsi, fonts, timers};
  pelion::draw_frame(f);
  // A canvas left in an error state would never show later data.
  if (cairo_status(canvas.cr()) != CAIRO_STATUS_SUCCESS) __builtin_trap();
  return 0;
}
