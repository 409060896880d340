#pragma once
// A datagram over the 4096-byte limit whose last pair straddles the limit, as a bridge
// with a bug might send one.
#include <string>

namespace e2e {

// `size` bytes of empty pieces between `sep` with `pair` placed so that the limit falls
// three bytes before its end: a reader that kept the first `limit` bytes would apply a
// cut value ("ALT=12" for "ALT=12345").
inline std::string straddling_datagram(char sep, const std::string& pair, size_t limit = 4096,
                                       size_t size = 4107) {
  std::string d(limit - (pair.size() - 3), sep);
  d += pair;
  d.resize(size, sep);
  return d;
}

}  // namespace e2e
