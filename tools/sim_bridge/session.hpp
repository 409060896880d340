#pragma once
// What one run of the bridge holds whatever drives it: the socket to the instruments, the
// listeners for what comes back, the recording and the clock.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/udp.hpp"
#include "tools/sim_bridge/bridge.hpp"
#include "tools/sim_bridge/options.hpp"
#include "tools/sim_bridge/recording.hpp"

namespace simbridge {

// One console line, "[sim-bridge] " and the text.
void say(const std::string& line);

class Session {
 public:
  Session(const Options& o, const std::atomic<bool>& stop);

  bool recording_ok() const { return !recorder_ || recorder_->ok(); }
  bool wanted(const std::string& dest) const { return o_.only.empty() || o_.only == dest; }
  double now() const;
  bool over(double t) const { return stop_.load() || (o_.duration > 0.0 && t >= o_.duration); }

  // Sleeps until t seconds after the start, or until the run is over; false when it is.
  bool sleep_until(double t);
  // Sends one datagram to "standby" or "portrait" and records it.
  void send(double t, const std::string& dest, const std::string& payload);
  // Prints what the instrument sent back; each feedback goes to `apply`, which says
  // whether it changed something.
  template <class Apply>
  void drain(double t, Apply&& apply) {
    for (auto* l : {&feedback_, &reports_}) {
      for (const auto& in : l->take()) {
        const bool fb = in.kind == Incoming::Feedback;
        const bool target = fb && apply(in.text);
        say(std::string(fb ? "feedback " : "report ") + in.text + (target ? "  (new target, echoed)" : ""));
        note(t, std::string(fb ? "feedback " : "report ") + in.text);
      }
    }
  }
  // A comment line in the recording.
  void note(double t, const std::string& what) {
    if (recorder_) recorder_->note(t, what);
  }

 private:
  const Options& o_;
  const std::atomic<bool>& stop_;
  Listener feedback_;
  Listener reports_;
  plat::UdpSocket out_;
  std::vector<plat::Endpoint> standby_to_, portrait_to_;
  std::optional<Recorder> recorder_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool send_failed_ = false;
};

}  // namespace simbridge
