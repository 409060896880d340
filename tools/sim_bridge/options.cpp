#include "tools/sim_bridge/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "platform/cli_decimal.hpp"
#include "platform/sender_filter.hpp"
#include "platform/udp.hpp"
#include "platform/version.hpp"
#include "tools/sim_bridge/scenario.hpp"
#include "tools/sim_bridge/simconnect_protocol.hpp"

namespace simbridge {

namespace {

// Ports listened on may be 0: any free port, where nothing will be heard.
void add_port(CLI::App& app, const char* name, int& port, const char* what, int lowest) {
  app.add_option(name, port, std::string(what) + " (default " + std::to_string(port) + ")")
      ->type_name("PORT")
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(lowest, 65535));
}

// --to-standby / --to-portrait: every HOST[:PORT] resolved now.
std::vector<plat::Endpoint> destinations(const char* option, const std::vector<std::string>& given, int port) {
  std::vector<plat::Endpoint> out;
  for (const auto& text : given) {
    const auto to = plat::resolve_endpoint(text, static_cast<uint16_t>(port));
    if (!to) throw CLI::ValidationError(option, to.error);
    if (std::find(out.begin(), out.end(), *to) == out.end()) out.push_back(*to);
  }
  return out;
}

struct NetText {
  std::vector<std::string> to_standby, to_portrait, allow;
  std::optional<std::string> listen;
};

void add_net_options(CLI::App& app, NetText& n) {
  app.add_option("--to-standby", n.to_standby,
                 "send to a VantrelOstra at HOST[:PORT] instead of 127.0.0.1 (repeatable; port: --standby-port)")
      ->type_name("HOST[:PORT]")
      ->expected(1)
      ->take_all();
  app.add_option("--to-portrait", n.to_portrait,
                 "send to a PelionPFD at HOST[:PORT] instead of 127.0.0.1 (repeatable; port: --portrait-port)")
      ->type_name("HOST[:PORT]")
      ->expected(1)
      ->take_all();
  app.add_option("--listen", n.listen,
                 "IPv4 address to hear feedback and reports on and to send from (default 127.0.0.1; 0.0.0.0 "
                 "for every interface, which needs --allow)")
      ->type_name("ADDR");
  app.add_option("--allow", n.allow,
                 "take feedback and reports only from this sender or network, e.g. 192.168.1.30 or "
                 "192.168.1.0/24 (repeatable)")
      ->type_name("ADDR[/MASK]")
      ->expected(1)
      ->take_all();
}

void apply_net_options(const NetText& n, Options& o) {
  o.standby_to = destinations("--to-standby", n.to_standby, o.standby_port);
  o.portrait_to = destinations("--to-portrait", n.to_portrait, o.portrait_port);
  if (n.listen) {
    const auto ip = plat::parse_ipv4(*n.listen);
    if (!ip) throw CLI::ValidationError("--listen", ip.error);
    o.listen = *ip;
  }
  const auto allow = plat::parse_allow_list(n.allow);
  if (!allow) throw CLI::ValidationError("--allow", allow.error);
  o.allow = *allow;
  if (const auto why = plat::listen_refusal({o.listen, o.allow})) throw CLI::ValidationError(*why);
}

std::optional<double> plain_number(std::string_view text) {
  double v = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// --simconnect: HOST:PORT, or a pipe name on Windows; nothing given is the simulator's
// own pipe, where there are pipes.
void parse_simconnect(const std::string* text, Options& o) {
  constexpr std::string_view PIPE_PREFIX = R"(\\.\pipe\)";
#ifdef _WIN32
  constexpr bool PIPES = true;
#else
  constexpr bool PIPES = false;
#endif
  if (!text) {
    if (!PIPES)
      throw CLI::ValidationError("--simconnect", "HOST:PORT of the simulator's SimConnect listener is needed here "
                                                 "(the named pipe is on Windows only)");
    return;
  }
  if (text->rfind(PIPE_PREFIX, 0) == 0) {
    if (!PIPES) throw CLI::ValidationError("--simconnect", "named pipes are on Windows only; give HOST:PORT");
    if (text->size() == PIPE_PREFIX.size() || text->size() > 256)
      throw CLI::ValidationError("--simconnect", "'" + *text + "' is no pipe name");
    o.simconnect_pipe = *text;
    return;
  }
  const auto to = plat::resolve_endpoint(*text, 0);
  if (!to) throw CLI::ValidationError("--simconnect", to.error);
  if (to->port == 0) throw CLI::ValidationError("--simconnect", "'" + *text + "' needs a port: HOST:PORT");
  o.simconnect_tcp = *to;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
  // A path not there yet is no link to anything; compare what it would name.
  std::error_code ea, eb;
  const auto ca = std::filesystem::weakly_canonical(a, ea), cb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && ca == cb;
}

}  // namespace

std::optional<LatLon> parse_start(const std::string& text) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const auto lat = plain_number(std::string_view(text).substr(0, comma));
  const auto lon = plain_number(std::string_view(text).substr(comma + 1));
  if (!lat || !lon || std::fabs(*lat) > MAX_START_LAT || std::fabs(*lon) > 180.0) return std::nullopt;
  return LatLon{*lat, *lon};
}

ParseResult parse_options(int argc, const char* const* argv) {
  ParseResult r;
  Options& o = r.opts;
  CLI::App app{"Drives VantrelOstra and PelionPFD over loopback UDP from a synthetic flight, FlightGear, X-Plane "
               "or a SimConnect simulator (Microsoft Flight Simulator, Prepar3D).",
               "sim-bridge"};
  app.set_version_flag("--version", std::string("sim-bridge ") + plat::VERSION);
  app.add_option("--sim", o.sim, "where the flight comes from (default demo)")
                  ->type_name("demo|flightgear|xplane|msfs")
                  ->check(CLI::IsMember({"demo", "flightgear", "xplane", "msfs"}));
  add_port(app, "--standby-port", o.standby_port, "UDP port VantrelOstra listens on", 1);
  add_port(app, "--feedback-port", o.feedback_port, "UDP port to hear VantrelOstra's feedback on; 0 any free port", 0);
  add_port(app, "--report-port", o.report_port, "UDP port to hear VantrelOstra's monitor reports on; 0 any free port", 0);
  add_port(app, "--portrait-port", o.portrait_port, "UDP port PelionPFD listens on", 1);
  auto* rate = app.add_option("--rate", o.rate, "datagrams per second to each instrument (default 30)")
                   ->type_name("HZ")
                   ->check(plat::finite_number())
                   ->check(CLI::Range(0.1, 1000.0));
  app.add_option("--duration", o.duration, "stop after this many seconds; 0 runs for ever (default 0)")
      ->type_name("S")
      ->check(plat::finite_number())
      // CLI11's own range check would print the largest double in full.
      ->check(CLI::Validator(
          [](std::string& t) -> std::string {
            const bool negative = t.starts_with('-') && plain_number(t).value_or(0) < 0;
            return negative ? "'" + t + "' is negative (0 runs for ever)" : "";
          },
          "", "NONNEGATIVE"));
  auto* speed = app.add_option("--speed", o.speed,
                               "fly the flight this many times faster than the clock; the instruments' "
                               "power-up always takes its real time (default 1)")
                    ->type_name("X")
                    ->check(plat::finite_number())
                    ->check(CLI::Range(0.1, 100.0));
  std::string start_text;
  auto* start = app.add_option("--start", start_text,
                               "where the demo flight takes off, in decimal degrees (default 53.4871,-0.9974, "
                               "Robin Hood; latitudes within 80)")
                    ->type_name("LAT,LON")
                    ->check(CLI::Validator(
                        [](std::string& t) -> std::string {
                          return parse_start(t) ? "" : "'" + t + "' is not LAT,LON in degrees (latitude within 80)";
                        },
                        "", "LATLON"));
  app.add_option("--only", o.only, "send to one instrument only")
      ->type_name("standby|portrait")
      ->check(CLI::IsMember({"standby", "portrait"}));
  auto* json = app.add_flag("--json", o.json, "send the standby instrument JSON objects instead of KEY=VALUE");
  app.add_option("--record", o.record, "write every datagram sent, with its time and destination, to FILE")
      ->type_name("FILE");
  auto* replay = app.add_option("--replay", o.replay, "send the datagrams of a recording instead of flying")
                     ->type_name("FILE")
                     ->check(CLI::ExistingFile);
  replay->excludes(rate)->excludes(speed)->excludes(json);
  add_port(app, "--fg-port", o.fg_port, "UDP port to hear FlightGear's generic output on", 1);
  add_port(app, "--fg-input-port", o.fg_input_port, "UDP port of FlightGear's generic input", 1);
  const CLI::Validator ipv4(
      [](std::string& t) -> std::string {
        return plat::parse_ipv4(t) ? "" : "'" + t + "' is not an IPv4 address of four decimal numbers (no leading zeros)";
      },
      "", "IPV4");
  std::string fg_host;
  auto* fg_host_opt = app.add_option("--fg-host", fg_host,
                                     "IPv4 address of the computer FlightGear runs on (default 127.0.0.1; another "
                                     "computer needs --listen with this one's address)")
                          ->type_name("IP")
                          ->check(ipv4);
  app.add_option("--xplane-host", o.xplane_host, "IPv4 address of X-Plane (default 127.0.0.1)")
      ->type_name("IP")
      ->check(ipv4);
  add_port(app, "--xplane-port", o.xplane_port, "X-Plane's UDP port", 1);
  add_port(app, "--xplane-listen-port", o.xplane_listen_port,
           "UDP port where X-Plane's answers reach the bridge; 0 any free port", 0);
  std::string simconnect;
  auto* simconnect_opt =
      app.add_option("--simconnect", simconnect,
                     "SimConnect's TCP listener (SimConnect.xml) for --sim msfs; on Windows the default is the "
                     "simulator's named pipe, and a pipe may be named here as \\\\.\\pipe\\NAME")
          ->type_name("HOST:PORT");
  std::string versions_text;
  for (const auto& v : sc::versions()) versions_text += (versions_text.empty() ? "" : "|") + std::string(v.name);
  auto* version_opt =
      app.add_option("--simconnect-version", o.simconnect_version,
                     "SimConnect protocol announced at the open: msfs (Microsoft Flight Simulator 2020 and "
                     "2024, the default), msfs2024, fsx (Prepar3D, FSX)")
          ->type_name(versions_text)
          ->check(CLI::Validator(
              [](std::string& t) -> std::string {
                return sc::version_named(t) ? "" : "'" + t + "' is not a SimConnect version this bridge speaks";
              },
              "", "VERSION"));
  NetText net;
  add_net_options(app, net);
  try {
    app.parse(argc, argv);
    apply_net_options(net, o);
    if (fg_host_opt->count()) {
      o.fg_host = *plat::parse_ipv4(fg_host);
      // FlightGear is told where to send its lines: an address of this computer that it
      // can reach, given by the user (the default 127.0.0.1 reaches only this computer).
      if (!(o.fg_host == plat::Ipv4::loopback()) &&
          (!net.listen || o.listen.is_any() || (o.listen.is_loopback() != o.fg_host.is_loopback())))
        throw CLI::ValidationError(
            "--fg-host", "FlightGear on " + o.fg_host.text() +
                             " sends its lines to the address the bridge listens on, so add --listen with this "
                             "computer's address on the network FlightGear reaches (e.g. --listen 192.168.1.20" +
                             (o.fg_host.is_loopback() ? ", or --listen 127.0.0.2 when both are on loopback" : "") +
                             "), and --allow " + o.fg_host.text() + " where that address is not on loopback");
    }
    for (const auto* opt : {simconnect_opt, version_opt}) {
      if (o.sim != "msfs" && opt->count()) throw CLI::ValidationError(opt->get_name(), "needs --sim msfs");
    }
    if (o.sim == "msfs") parse_simconnect(simconnect_opt->count() ? &simconnect : nullptr, o);
    // Recording over the file being played would empty it before it is read: the files
    // themselves are compared (device and inode), so a hard link or a symbolic link to it
    // is caught as well as the same path.
    if (o.record && o.replay && same_file(*o.record, *o.replay))
      throw CLI::ValidationError("--record", "must not name the file given to --replay (nor a link to it)");
    // A replay and the pace and place of the synthetic flight belong to the demo source.
    for (const auto* opt : {replay, speed, start}) {
      if (o.sim != "demo" && opt->count()) throw CLI::ValidationError(opt->get_name(), "needs --sim demo");
    }
    if (start->count() && replay->count()) throw CLI::ValidationError("--start", "does not go with --replay");
    if (start->count()) o.start = parse_start(start_text);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help() << std::flush;
    r.exit_code = 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << std::endl;
    r.exit_code = 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "sim-bridge: error: " << e.what() << "\n"
              << "usage: sim-bridge [options]  (see --help)" << std::endl;
    r.exit_code = 2;
  }
  return r;
}

}  // namespace simbridge
