#pragma once
// Helpers for the lower half's tests: whole frames
// without the moving map, so that probes and reference pictures see only the HSI, the
// bezel and the menus over the upper half.
#include <string_view>

#include "portrait/support/render.hpp"

namespace pelion::test {

inline bool is_map_step(std::string_view name) {
  return name == "draw_nav_map" || name == "draw_fms_route" || name == "draw_range_labels";
}

// The running frame for a state, every composition step but the map's; with smooth,
// shapes anti-aliased.
inline plat::Image render_without_map(const State& s, LoopTimers timers = {}, bool smooth = false) {
  static const Layout layout = make_layout();
  plat::Image canvas(WIDTH, HEIGHT);
  canvas.set_antialias(smooth);
  canvas.fill(BG);
  const HsiGeometry hsi = hsi_geometry(layout.hsi_rect, s.whole("arc_mode") == 1);
  Frame f{canvas, s, layout, hsi, fonts(), timers};
  for (const auto& step : composition())
    if (step.draw && !is_map_step(step.name) && step.condition(f)) step.draw(f);
  return canvas;
}

}  // namespace pelion::test
