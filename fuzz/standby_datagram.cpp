// The standby listener's path for one datagram: UTF-8 clean-up, both forms, command words,
// and the merge into what the frame loop takes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "standby/link/udp_source.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostra::UDPSource src;
  src.merge(ostra::parse_datagram(std::string_view(reinterpret_cast<const char*>(data), size)));
  (void)src.take();
  return 0;
}
