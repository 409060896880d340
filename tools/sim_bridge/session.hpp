#pragma once
// What one run of the bridge holds whatever drives it: the socket to the instruments, the
// listeners for what comes back, the recording and the clock.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "platform/console.hpp"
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
  const std::string& recording_error() const { return recorder_->error(); }
  // Where feedback and reports are heard: "feedback on 49053, reports on 49006", naming
  // only the ports actually held.
  std::string hearing() const;
  bool wanted(const std::string& dest) const { return o_.only.empty() || o_.only == dest; }
  double now() const;
  bool over(double t) const { return stop_.load() || (o_.duration > 0.0 && t >= o_.duration); }

  // Sleeps until t seconds after the start, or until the run is over; false when it is.
  bool sleep_until(double t);
  // Sends one datagram to "standby" or "portrait" and records it.
  void send(double t, const std::string& dest, const std::string& payload);
  // Prints what the instrument sent back; each feedback goes to `apply`, which says
  // whether it changed something.
  // They are printed with control characters escaped, as in a recording, so a datagram
  // cannot write to the terminal.
  template <class Apply>
  void drain(double t, Apply&& apply) {
    for (auto* l : {&feedback_, &reports_}) {
      const bool fb = l == &feedback_;
      auto heard = l->take();
      for (const auto& in : heard.items) {
        const bool target = fb && apply(in.text);
        const std::string what = std::string(fb ? "feedback " : "report ") + escape(in.text);
        say(what + (target ? "  (new target, echoed)" : ""));
        note(t, what);
      }
      if (heard.dropped > 0) {
        say(std::to_string(heard.dropped) + (fb ? " feedback" : " report") +
            " datagrams dropped: more arrived than the bridge could take");
      }
    }
    send_lines_.post_tick();
  }
  // A comment line in the recording (the text is escaped there).
  void note(double t, const std::string& what) {
    if (recorder_ && recorder_->ok() && !recorder_->note(t, what)) recording_failed();
  }

 private:
  const Options& o_;
  const std::atomic<bool>& stop_;
  Listener feedback_;
  Listener reports_;
  plat::UdpSocket out_;
  void recording_failed();

  std::optional<Recorder> recorder_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  // Every failed send is reported, a flood of them as a count.
  plat::LineLimiter send_lines_{"[sim-bridge] ", "failed sends"};
};

}  // namespace simbridge
