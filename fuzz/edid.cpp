// The EDID decoder: any bytes a monitor (or a broken cable) reports as its EDID block.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/monitors/edid.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> block(data, size);
  const plat::EdidDetails d = plat::edid_details(block);
  (void)plat::edid_hw_id(d);
  (void)plat::pnp_vendor(block);
  return 0;
}
