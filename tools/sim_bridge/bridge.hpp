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

// A thread that waits for datagrams on one loopback port and queues them, up to a bound in
// bytes: whatever the bridge is busy with, what it hears cannot pile up without limit.
class Listener {
 public:
  Listener(Incoming::Kind kind, int port);
  ~Listener();   // stops the thread and waits for it (a fraction of a second at most)
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  static constexpr size_t QUEUE_BYTES = 1 << 20;

  bool listening() const { return bound_; }
  int port() const { return port_; }   // the port held (the one picked for 0)
  const std::string& error() const { return error_; }
  Heard take();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool bound_ = false;
  int port_ = 0;
  std::string error_;
};

// Runs until --duration has passed, the recording is played out, or `stop` turns true.
// Returns the process exit status.
int run_bridge(const Options& opts, const std::atomic<bool>& stop);

}  // namespace simbridge
