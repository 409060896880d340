#pragma once
// The bridge driven by a real simulator.
#include "tools/sim_bridge/options.hpp"
#include "tools/sim_bridge/session.hpp"
#include "tools/sim_bridge/sim_link.hpp"

namespace simbridge {

// Seconds without data after which the bridge says the simulator has gone quiet.
inline constexpr double SILENCE_S = 2.0;

// Relays the simulator to the instruments at --rate while data arrives, and the pilot's
// changes back to the simulator, until the run is over. Returns the exit status.
int run_live(const Options& o, Session& s, SimLink& link);

}  // namespace simbridge
