#pragma once
// The bridge's command line.
#include <optional>
#include <string>
#include <vector>

#include "platform/net_address.hpp"

#include "tools/sim_bridge/flight_model.hpp"

namespace simbridge {

struct Options {
  std::string sim = "demo";    // "demo", "flightgear", "xplane" or "msfs"
  int standby_port = 49052;    // where VantrelOstra listens
  int feedback_port = 49053;   // where VantrelOstra sends its feedback
  int report_port = 49006;     // where VantrelOstra sends its monitor reports
  int portrait_port = 49200;   // where PelionPFD listens
  double rate = 30.0;          // datagrams per second to each instrument
  double duration = 0.0;       // seconds; 0 runs for ever
  double speed = 1.0;          // how much faster than the clock the flight runs
  std::string only;            // "", "standby" or "portrait"
  bool json = false;           // the standby datagrams as JSON objects
  std::optional<LatLon> start;  // where the demo flight takes off; none: Robin Hood
  std::optional<std::string> record;
  std::optional<std::string> replay;
  int fg_port = 5505;          // where FlightGear's generic output reaches the bridge
  int fg_input_port = 5506;    // where FlightGear's generic input hears the pilot's settings
  plat::Ipv4 fg_host = plat::Ipv4::loopback();   // the computer FlightGear runs on
  std::string xplane_host = "127.0.0.1";
  int xplane_port = 49000;     // X-Plane's UDP port
  int xplane_listen_port = 0;  // the bridge's own port, where X-Plane answers; 0 any free port
  // SimConnect: a TCP listener, else the named pipe (the simulator's own by default).
  std::optional<plat::Endpoint> simconnect_tcp;
  std::optional<std::string> simconnect_pipe;
  std::string simconnect_version = "msfs";
  // A cockpit on several computers: where each instrument is (one or more of each, from
  // --to-standby / --to-portrait, names resolved once; see standby_dests), the address the bridge hears feedback and reports on and sends from,
  // and the senders it takes them from (empty: whoever reaches the address).
  std::vector<plat::Endpoint> standby_to;
  std::vector<plat::Endpoint> portrait_to;
  plat::Ipv4 listen = plat::Ipv4::loopback();
  plat::AllowList allow;
};

// The instruments a run sends to: the ones given, else 127.0.0.1 at the port option.
inline std::vector<plat::Endpoint> standby_dests(const Options& o) {
  if (!o.standby_to.empty()) return o.standby_to;
  return {{plat::Ipv4::loopback(), static_cast<uint16_t>(o.standby_port)}};
}
inline std::vector<plat::Endpoint> portrait_dests(const Options& o) {
  if (!o.portrait_to.empty()) return o.portrait_to;
  return {{plat::Ipv4::loopback(), static_cast<uint16_t>(o.portrait_port)}};
}

struct ParseResult {
  Options opts;
  std::optional<int> exit_code;   // set when the program should end now: 0 after help, 2 on bad arguments
};

// "LAT,LON" in decimal degrees, latitude within the demo's limits; nothing otherwise.
std::optional<LatLon> parse_start(const std::string& text);

// Help goes to standard output; a bad argument gets one clear line on standard error.
ParseResult parse_options(int argc, const char* const* argv);

}  // namespace simbridge
