#pragma once
// The receiving end every listener shares: a bind that keeps trying while the address is
// not there yet (a panel computer whose network comes up after the program), a receive
// queue large enough to ride out a flood, and datagrams taken in batches with strangers'
// dropped before anything reads them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/net_address.hpp"
#include "platform/sender_filter.hpp"
#include "platform/udp.hpp"

namespace plat {

// Several seconds of the bridge's traffic, and tens of milliseconds of a 100,000-a-second
// flood: the thread drains far faster than any sender fills it.
inline constexpr size_t LISTEN_QUEUE_BYTES = 8u << 20;
inline constexpr double BIND_RETRY_SECONDS = 3.0;

// Why the listener is not receiving, for the instrument's own screen: a port held by
// another program is otherwise only seen by whoever reads the console. Written by the
// listener thread, read by the frame loop.
class BindStatus {
 public:
  // Empty while bound (or before the first try).
  std::string problem() const;
  void set(std::string problem);

 private:
  mutable std::mutex lock_;
  std::string problem_;
};

// A bind failure as the screen says it: the system's reason, cut short and made printable, and
// that it is tried again.
std::string bind_problem_text(const std::string& error, double retry_seconds = BIND_RETRY_SECONDS);

struct ListenPlan {
  Ipv4 ip = Ipv4::loopback();
  uint16_t port = 0;
  AllowList allow;
  std::string prefix;        // of the listener's lines: "[Ostra] UDP: "
  std::string bind_failed;   // of a bind failure's line: "[Ostra] UDP bind failed: "
  // Said once bound; empty: a line is said only when binding worked after failing.
  std::string bound_line;
  size_t max_bytes = 4096;   // kept of each datagram; a longer one arrives cut (truncated())
  double wake_seconds = 0.2; // how soon a stop takes effect
  double retry_seconds = BIND_RETRY_SECONDS;
  std::shared_ptr<BindStatus> status;   // when given, holds the failure while it lasts
};

class DatagramListener {
 public:
  explicit DatagramListener(ListenPlan plan);

  // One try. A failure is said once ("...; trying again every 3 s"), again only when its
  // reason changes.
  bool try_bind();
  // Tries every retry_seconds until bound (true) or stop turns true (false).
  bool bind(const std::atomic<bool>& stop);
  bool bound() const { return bound_; }
  uint16_t port() const { return sock_.local_port(); }
  const std::string& error() const { return error_; }
  uint64_t dropped() const { return senders_.dropped(); }

  // Receives until stop turns true or the socket fails: every datagram from an allowed
  // sender goes to on_datagram(const UdpSocket::Batch::Item&); on_quiet() runs after each
  // batch and each quiet spell, for the caller's rate-limited lines.
  template <class OnDatagram, class OnQuiet>
  void serve(const std::atomic<bool>& stop, OnDatagram&& on_datagram, OnQuiet&& on_quiet) {
    while (!stop.load(std::memory_order_relaxed)) {
      const auto status = sock_.recv_batch(batch_);
      if (status == UdpSocket::RecvStatus::Error) {
        error_ = sock_.error();
        return;
      }
      if (status == UdpSocket::RecvStatus::Ok) {
        const auto now = SenderFilter::Clock::now();
        for (const auto& item : batch_.items())
          if (senders_.admit(item.from, now)) on_datagram(item);
      } else {
        senders_.tick();
      }
      on_quiet();
    }
  }

 private:
  void on_bound();   // sizes the queue, sets the time-out, says so
  ListenPlan plan_;
  UdpSocket sock_;
  bool bound_ = false;
  std::string error_;
  std::string said_error_;   // the failure last said
  double failing_since_ = -1;
  SenderFilter senders_;
  UdpSocket::Batch batch_;
};

// "8 MB", "416 kB": a queue size for a console line.
std::string byte_size_text(size_t bytes);

}  // namespace plat
