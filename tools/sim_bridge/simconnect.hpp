#pragma once
// Microsoft Flight Simulator and Prepar3D through SimConnect, spoken by the bridge itself
// (simconnect_protocol.hpp): over TCP to the simulator's network listener, or on Windows
// through the simulator's local named pipe. The bridge opens, defines one block of
// simulation variables, asks for it every simulator frame when something in it changed,
// and sends the pilot's settings back as key events.
#include <memory>
#include <optional>
#include <string>

#include "platform/net_address.hpp"
#include "tools/sim_bridge/sim_link.hpp"
#include "tools/sim_bridge/simconnect_protocol.hpp"

namespace simbridge::sc {

// Where SimConnect clients on Windows find Microsoft Flight Simulator by default.
inline constexpr const char* DEFAULT_PIPE = R"(\\.\pipe\Microsoft Flight Simulator\SimConnect)";
// Seconds between attempts while the simulator is not there, and the longest wait for a
// connection, for the answer to the open and for the rest of a message begun.
inline constexpr double RETRY_S = 3.0;
inline constexpr double ANSWER_S = 5.0;

// A TCP listener, or else a named pipe.
struct Target {
  std::optional<plat::Endpoint> tcp;
  std::string pipe = DEFAULT_PIPE;
  std::string text() const { return tcp ? tcp->text() : pipe; }
};

std::unique_ptr<SimLink> make_link(Target where, const Version& version);

}  // namespace simbridge::sc
