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
#include <vector>

#include "platform/net_address.hpp"
#include "platform/shell_arg.hpp"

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
// What the printed fgfs command depends on, found on this machine.
struct Setup {
  std::string fgfs;         // fgfs by its full path; empty when it is not installed
  bool session_bus = true;  // a D-Bus session bus to use (FlightGear aborts without one)
  std::string data;         // the folder whose Protocol/ holds sim-bridge.xml; empty when not found
  plat::Shell shell = plat::NATIVE_SHELL;   // what the printed command is pasted into
};
// fgfs on the path, else where it installs: /usr/games (Debian's place, not on root's
// path), or on Windows bin\fgfs.exe of the newest FlightGear* folder in Program Files; the
// session bus from the environment (Windows has none and needs none); the protocol file in
// share/flightgear beside the bridge's folder, or in the data folders (flightgear\ beside
// the bridge in the Windows zip).
Setup find_setup();
// A command that starts FlightGear ready for the bridge, to paste as it stands: the
// protocol file read from where the bridge has it, and options that get a modest machine
// into the air within a minute (no scenery download, a small window, airborne near KSFO,
// whose scenery comes with FlightGear).
// With FlightGear on another computer (remote), its lines go to bridge_ip and its input
// listens on every interface of that computer.
// For cmd.exe the command first changes to fgfs.exe's folder: a line that began with a
// quoted program path would lose its first and last quotes under `cmd /c`.
std::string fgfs_command(const Setup& setup, int out_port, int in_port, double out_hz,
                         const std::string& bridge_ip = "127.0.0.1", bool remote = false);
// The same connection as lines for FlightGear's launcher (Settings, "Additional Settings"),
// one option a line, a value with spaces in double quotes as the launcher reads them.
std::vector<std::string> launcher_lines(const Setup& setup, int out_port, int in_port, double out_hz,
                                        const std::string& bridge_ip = "127.0.0.1", bool remote = false);

// Where FlightGear runs and where the bridge hears it. On one computer (fg_host 127.0.0.1)
// both sides use 127.0.0.1; otherwise the bridge hears on bridge_ip, takes lines from
// fg_host only and sends the pilot's settings there.
struct Peer {
  plat::Ipv4 fg_host = plat::Ipv4::loopback();
  plat::Ipv4 bridge_ip = plat::Ipv4::loopback();
  bool remote() const { return !(fg_host == plat::Ipv4::loopback()); }
};

// The link: hears FlightGear's lines on listen_port and sends settings to FlightGear's input
// on input_port, at the addresses the peer gives.
std::unique_ptr<SimLink> make_link(int listen_port, int input_port, double out_hz, Peer peer = {});

}  // namespace simbridge::fg
