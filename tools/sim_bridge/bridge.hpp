#pragma once
// The running bridge: flies (or replays) and sends at a steady rate, sleeping in between,
// while two listener threads gather the standby instrument's feedback and reports.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net_address.hpp"
#include "tools/sim_bridge/options.hpp"

namespace simbridge {

struct Incoming {
  enum Kind { Feedback, Report } kind;
  std::string text;
};

// What a listener gathered since the last take, and how many datagrams it had to drop
// because the queue was full.
struct Heard {
  std::vector<Incoming> items;
  long long dropped = 0;
};

// A thread that waits for datagrams on one port of `ip` and queues those of the allowed
// senders (all when the list is empty; the others are dropped unread and counted), up to a
// bound in bytes: whatever the bridge is busy with, what it hears cannot pile up without limit.
class Listener {
 public:
  Listener(Incoming::Kind kind, int port, plat::Ipv4 ip = plat::Ipv4::loopback(), plat::AllowList allow = {});
  ~Listener();   // stops the thread and waits for it (a fraction of a second at most)
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  static constexpr size_t QUEUE_BYTES = 1 << 20;

  // Whether the port is held. One that could not be bound at first (another program holds
  // it, the address is not there yet) is tried again every few seconds, with a line each
  // way.
  bool listening() const;
  int port() const;   // the port held (the one picked for 0)
  const std::string& error() const { return error_; }   // why the first try failed
  Heard take();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  std::string error_;
};

// Runs until --duration has passed, the recording is played out, or `stop` turns true.
// Returns the process exit status.
int run_bridge(const Options& opts, const std::atomic<bool>& stop);

}  // namespace simbridge
