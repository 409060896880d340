// What the bridge hears from a simulator: any bytes as a FlightGear output line and as an
// X-Plane RREF answer, applied to the state the instruments are fed from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/sim_bridge/flightgear.hpp"
#include "tools/sim_bridge/xplane.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  simbridge::SimState s;
  (void)simbridge::fg::parse_line(bytes, s);
  if (auto answers = simbridge::xp::parse_rref(bytes)) {
    simbridge::xp::Raw raw;
    simbridge::xp::apply(*answers, raw, s);
  }
  return 0;
}
