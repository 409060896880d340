#pragma once
// X-Plane through its UDP interface: the bridge subscribes to datarefs with RREF requests,
// X-Plane answers with their values as float32 to the port the requests came from, and the
// pilot's changes go back as DREF writes. All numbers on the wire are little-endian.
//
//   RREF request, 413 bytes:  "RREF" NUL | int32 frequency per second (0 ends it)
//                             | int32 index (echoed in the answers) | char[400] dataref, NUL-padded
//   RREF answer:              "RREF" and one byte | then (int32 index, float32 value) pairs
//   DREF write, 509 bytes:    "DREF" NUL | float32 value | char[500] dataref, NUL-padded
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim_bridge/sim_link.hpp"

namespace simbridge::xp {

inline constexpr size_t RREF_SIZE = 413;
inline constexpr size_t DREF_SIZE = 509;

// One subscribed dataref: what it sets and the factor into the instruments' unit. The
// station ident arrives one byte a dataref; `ident_byte` is that byte's position, -1
// for every other row. True heading and track only serve to turn the track magnetic.
enum class Extra { None, TrueHeading, TrueTrack, IdentByte };
struct Dataref {
  std::string path;
  Qty qty;
  double factor;
  Extra extra = Extra::None;
  int ident_byte = -1;
};
// Every subscription, in index order: the RREF index of a row is its position.
std::span<const Dataref> datarefs();
// Where each of the pilot's settings is written.
const char* setting_dataref(Setting what);

std::optional<std::string> rref_request(int32_t frequency, int32_t index, std::string_view path);
std::optional<std::string> dref_write(std::string_view path, float value);

struct Answer {
  int32_t index;
  float value;
};
// The pairs of an RREF answer; nothing when the datagram is not one.
std::optional<std::vector<Answer>> parse_rref(std::string_view datagram);

// Applies answers to the state. `raw` keeps what arrives for the derived values between
// datagrams (X-Plane may split a subscription over several).
struct Raw {
  double true_hdg = 0.0, true_trk = 0.0;
  char ident[8] = {};
};
void apply(std::span<const Answer> answers, Raw& raw, SimState& s);

// The link: subscribes at X-Plane's host:port at `frequency` per second, hears the
// answers on 127.0.0.1 (or every interface for a remote X-Plane) at listen_port.
std::unique_ptr<SimLink> make_link(const std::string& host, int port, int listen_port, double rate);

}  // namespace simbridge::xp
