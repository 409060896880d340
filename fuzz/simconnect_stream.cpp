// What a SimConnect server sends the bridge: any bytes, cut into pieces at points the input
// chooses, through the reader, and every data block it gives into the instruments' state.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/sim_bridge/simconnect_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte sets the piece size, the second which variables the server refused.
  const size_t piece = 1 + data[0];
  std::vector<uint8_t> refused(simbridge::sc::variables().size() + 1, 0);
  for (size_t i = 0; i < refused.size(); ++i) refused[i] = (data[1] >> (i % 8)) & (i < 8 ? 1 : 0);
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
  simbridge::sc::Reader reader;
  simbridge::SimState s;
  while (!bytes.empty() && !reader.failed()) {
    reader.feed(bytes.substr(0, piece));
    bytes.remove_prefix(std::min(piece, bytes.size()));
    while (auto m = reader.next()) {
      if (const auto* d = std::get_if<simbridge::sc::DataMsg>(&*m)) (void)simbridge::sc::apply(d->payload, refused, s);
    }
  }
  return 0;
}
