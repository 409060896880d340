#pragma once
// FlightGear through its generic protocol. The protocol file sim-bridge.xml (shipped beside
// the bridge) makes FlightGear send one line of comma-separated property values per tick,
// and take the pilot's settings back as one line of three values.
//
// The settings go back through generic input rather than FlightGear's telnet property
// server: the property server listens on every network interface whatever host it is
// given, and lets anyone who reaches it read and write any property, while a generic input
// socket is bound to 127.0.0.1 and can set only the three properties the file names, each
// held to its range by FlightGear itself.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tools/sim_bridge/sim_link.hpp"

namespace simbridge::fg {

inline constexpr const char* PROTOCOL = "sim-bridge";

// One value of the output line: the property, what it sets, and the factor that turns
// FlightGear's unit into the instruments'.
struct Field {
  const char* node;
  Qty qty;
  double factor;
};
// The numbers of a line, in order; the NAV1 station ident follows them as the last value.
std::span<const Field> output_fields();
inline constexpr const char* IDENT_NODE = "/instrumentation/nav[0]/nav-id";
// The properties of the input line, in order: selected altitude, heading bug, NAV1 course.
std::span<const char* const> input_nodes();

// Reads one output line (with or without its line break) into `s`. A line that does not
// hold every number leaves `s` as it was and gives false.
bool parse_line(std::string_view line, SimState& s);
// The input line carrying the three settings of `s`.
std::string input_line(const SimState& s);
// "fgfs --generic=... --generic=..." for the ports in use.
std::string fgfs_command(int out_port, int in_port, double out_hz);

// The protocol file FlightGear needs a copy of: beside the bridge, in the build's share/
// folder, or where the package installed it. Empty when none is there.
std::filesystem::path protocol_file();

// The link: hears FlightGear's lines on 127.0.0.1:listen_port and sends settings to
// FlightGear's input on 127.0.0.1:input_port.
std::unique_ptr<SimLink> make_link(int listen_port, int input_port, double out_hz);

}  // namespace simbridge::fg
