// The bridge's recording reader: any text as a recording file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "tools/sim_bridge/recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  if (auto rec = simbridge::parse_recording(in, &error)) {
    // Whatever was read must write back to a line that reads the same datagram.
    for (const auto& d : *rec) {
      std::istringstream again(simbridge::format_line(d));
      auto back = simbridge::parse_recording(again, &error);
      if (!back || back->size() != 1 || (*back)[0].payload != d.payload || (*back)[0].dest != d.dest)
        __builtin_trap();
    }
  }
  return 0;
}
