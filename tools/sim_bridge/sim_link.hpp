#pragma once
// A real simulator behind the bridge: it fills a SimState from the simulator's datagrams
// and passes the pilot's changes back.
#include <string>

#include "tools/sim_bridge/sim_state.hpp"

namespace simbridge {

class SimLink {
 public:
  virtual ~SimLink() = default;
  // "FlightGear", "X-Plane": for the console lines.
  virtual std::string name() const = 0;
  // Opens the sockets and prints how to connect the simulator; false, with the reason,
  // when it cannot.
  virtual bool open(std::string* why) = 0;
  // Waits at most wait_s for the simulator and applies what arrives; true when the state
  // took new values.
  virtual bool receive(SimState& s, double wait_s) = 0;
  // Sends one pilot's change; `s` holds it with the settings the simulator last reported.
  virtual void write(const Change& c, const SimState& s) = 0;
  // Called every few seconds while the simulator is silent (X-Plane subscribes again, so
  // a simulator started or restarted after the bridge is picked up).
  virtual void idle() {}
  // Called once at the end of the run.
  virtual void close() {}
};

}  // namespace simbridge
