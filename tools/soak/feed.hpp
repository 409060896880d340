#pragma once
// What the soak run sends: random but valid instrument state, with a share of malformed
// and hostile datagrams mixed in.
#include <cstdint>
#include <random>
#include <string>

namespace soak {

enum class Kind { Valid, Malformed, Hostile };

class Feed {
 public:
  // malformed and hostile are the shares (0..1) of datagrams of those kinds.
  Feed(uint64_t seed, double malformed, double hostile);

  // Chooses the kind of the next datagram by the shares.
  Kind next_kind();

  // The standby instrument's KEY=VALUE form (one in ten as a JSON object).
  std::string standby_valid();
  // The portrait display's key=value|... form, power on.
  std::string portrait_valid();
  // Broken datagrams: random bytes, bytes that are not UTF-8, a valid one cut short,
  // numbers that do not read, unclosed JSON.
  std::string malformed(bool standby);
  // Well-formed but hostile: texts far wider than any field, numbers near the largest
  // double, deeply nested JSON, datagrams longer than the receive limit.
  std::string hostile(bool standby);

 private:
  double uniform(double lo, double hi);
  int pick(int n);
  std::mt19937_64 rng_;
  double malformed_, hostile_;
};

}  // namespace soak
