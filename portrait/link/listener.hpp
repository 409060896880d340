#pragma once
// The datagram listener: "|"-separated key=value pairs from the bridge, typed and written
// into the state table one whole datagram at a time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/sender_filter.hpp"
#include "platform/udp.hpp"
#include "platform/udp_listen.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

inline constexpr uint16_t STATE_PORT = 49200;
inline constexpr size_t MAX_DATAGRAM = 4096;

// The typing rule for one value: an integer for INT_FIELDS (sign and digits only), a real
// otherwise (sign, digits, point, exponent), with white space around allowed; failing
// that, the text with its white space removed.
StateValue type_value(std::string_view key, std::string_view raw);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// beyond U+10FFFF). Gives the offset of the first bad byte when they are not.
std::optional<size_t> utf8_error_at(std::string_view bytes);

// One datagram turned into the batch it writes, or the error text that drops it.
struct ParsedDatagram {
  StateBatch batch;                  // in first-seen order, later pairs of a key replacing earlier ones
  std::optional<std::string> error;  // set when the datagram is dropped
};
ParsedDatagram parse_datagram(std::string_view bytes);

// Receives on 127.0.0.1:port (or the address of `net`) and applies every datagram to the
// store, printing "[UDP] Error: ..." for a datagram it drops. Datagrams from senders
// outside net.allow are dropped unread and counted. A port that cannot be bound (an
// address not there yet, a port another program holds) is tried again every few seconds.
// Returns only when stop is given, soon after it turns true.
// The process's listener's bind failure while it lasts, for the screen.
const std::shared_ptr<plat::BindStatus>& listener_status();

void _udp_listener(uint16_t port = STATE_PORT, StateStore& store = state_store(),
                   const std::atomic<bool>* stop = nullptr, plat::ListenSettings net = {});

// A listener on its own thread that can be stopped, for tests and hosts that need a clean
// shutdown. Port 0 picks a free port.
class Listener {
 public:
  explicit Listener(uint16_t port = STATE_PORT, StateStore& store = state_store(), plat::ListenSettings net = {});
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds (one try) and starts receiving; false (with the error printed) when the port
  // is taken.
  bool start();
  void stop();
  uint16_t port() const { return port_; }

 private:
  uint16_t port_;
  StateStore& store_;
  plat::ListenSettings net_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace pelion
