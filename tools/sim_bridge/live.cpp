#include "tools/sim_bridge/live.hpp"

#include <algorithm>
#include <utility>

#include "platform/udp_listen.hpp"

#include "tools/sim_bridge/wire.hpp"

namespace simbridge {

namespace {

// Whether the simulator is heard, and the console lines when that changes.
class Presence {
 public:
  Presence(Session& s, std::string name) : s_(s), name_(std::move(name)) {}

  bool heard() const { return heard_ && !silent_; }
  bool ever() const { return heard_; }

  void data(double now) {
    last_ = now;
    if (!heard_) {
      heard_ = true;
      tell(now, "data from " + name_);
    } else if (silent_) {
      silent_ = false;
      tell(now, "data from " + name_ + " again");
    }
  }
  void check(double now) {
    if (heard_ && !silent_ && now - last_ >= SILENCE_S) {
      silent_ = true;
      tell(now, "no data from " + name_ + " for 2 s; the instruments keep their last picture");
    }
  }

 private:
  void tell(double now, const std::string& line) {
    say(line);
    s_.note(now, line);
  }

  Session& s_;
  std::string name_;
  bool heard_ = false;
  bool silent_ = false;
  double last_ = 0.0;
};

}  // namespace

int run_live(const Options& o, Session& s, SimLink& link) {
  // A socket that cannot be bound yet (an address that comes up later, a port another
  // program holds) is tried again every few seconds, with a line when the reason changes.
  std::string why, said;
  while (!link.open(&why)) {
    if (why != said) say(why + "; trying again every " + std::to_string(int(plat::BIND_RETRY_SECONDS)) + " s");
    said = why;
    if (!s.sleep_until(s.now() + plat::BIND_RETRY_SECONDS)) return 0;
  }
  SimState state;
  Selections selections;
  StandbyEncoder standby(o.json);
  Presence presence(s, link.name());
  const double period = 1.0 / o.rate;
  double due = 0.0;
  double idle_at = -1e9;
  bool fresh = false;   // simulator data not yet passed on
  while (true) {
    double now = s.now();
    if (s.over(now)) break;
    if (now < due) {
      // Between ticks the bridge waits on the simulator's socket.
      if (link.receive(state, std::min(due - now, 0.1))) {
        fresh = true;
        presence.data(s.now());
      }
      continue;
    }
    due = std::max(due + period, now);
    s.drain(now, [&](const std::string& text) {
      const auto change = parse_change(text);
      // Until the simulator has spoken there are no settings to send beside a change.
      if (!change || !presence.ever()) return false;
      selections.change(*change, now);
      SimState shown = state;
      selections.overlay(shown, now);
      link.write(*change, shown);
      return true;
    });
    presence.check(now);
    if (!presence.heard() && now - idle_at >= SILENCE_S) {
      idle_at = now;
      link.idle();
    }
    // A silent simulator leaves the instruments on their last picture: nothing is sent.
    if (!presence.heard() || !fresh) continue;
    fresh = false;
    SimState shown = state;
    selections.overlay(shown, now);
    if (s.wanted("standby")) {
      for (const auto& d : standby.encode(standby_values(shown), {}, now)) s.send(now, "standby", d);
    }
    if (s.wanted("portrait")) s.send(now, "portrait", portrait_form(portrait_values(shown)));
  }
  link.close();
  return 0;
}

}  // namespace simbridge
