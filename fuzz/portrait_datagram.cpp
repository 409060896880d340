// The portrait listener's path for one datagram: parse, type, apply, then every reader of
// the table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "portrait/link/listener.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto d = pelion::parse_datagram(std::string_view(reinterpret_cast<const char*>(data), size));
  if (d.error) return 0;
  pelion::StateStore store;
  store.set_state(d.batch);
  const pelion::State s = store.get_state();
  for (const auto& k : pelion::STATE_KEYS) {
    (void)s.num(k.name);
    (void)s.whole(k.name);
    (void)s.flag(k.name);
    (void)s.text(k.name);
    (void)s.route(k.name);
  }
  return 0;
}
