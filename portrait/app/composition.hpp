#pragma once
// The composition of the instruments in their fixed order, and the whole frame built on it.
#include <string_view>
#include <vector>

#include "portrait/frame/frame.hpp"

namespace pelion {

// One step of the composition: a named drawing operation and the state that enables it.
// Steps whose elements are not built yet have no draw function and are skipped.
struct CompositionStep {
  std::string_view name;
  bool (*condition)(const Frame&);
  void (*draw)(Frame&);
};
const std::vector<CompositionStep>& composition();

struct MapKeepOut;

// The boxes and texts of the instrument in the lower half that neither the map nor the
// needles may draw on, and what the map keeps clear of in this frame.
std::vector<plat::Rect> instrument_boxes(const Frame& f);
MapKeepOut map_keep_out(const Frame& f);

// The full rose's radius in both HSI presentations (the range label and the texts placed
// by it are sized from it).
int full_rose_radius(const Frame& f);

// Draws the instruments in the composition's order.
void compose_instruments(Frame& f);

// The whole frame for a snapshot after the timers have advanced: black while off, the
// boot page while booting, else the instruments.
void draw_frame(Frame& f);

}  // namespace pelion
