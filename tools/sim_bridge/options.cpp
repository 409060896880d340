#include "tools/sim_bridge/options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "platform/cli_decimal.hpp"
#include "tools/sim_bridge/scenario.hpp"

namespace simbridge {

namespace {

// Ports listened on may be 0: any free port, where nothing will be heard.
void add_port(CLI::App& app, const char* name, int& port, const char* what, int lowest) {
  app.add_option(name, port, std::string(what) + " (default " + std::to_string(port) + ")")
      ->type_name("PORT")
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(lowest, 65535));
}

// A range check passes NaN (every comparison with it is false): refused first.
const CLI::Validator FINITE(
    [](std::string& text) -> std::string {
      double v = 0.0;
      const char* b = text.data();
      const auto res = std::from_chars(b, b + text.size(), v);
      if (res.ec == std::errc() && res.ptr == b + text.size() && !std::isfinite(v)) return "'" + text + "' is not a finite number";
      return {};
    },
    "", "FINITE");

std::optional<double> plain_number(std::string_view text) {
  double v = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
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

bool strict_ipv4(const std::string& text) {
  std::string_view rest = text;
  for (int part = 0; part < 4; ++part) {
    const auto dot = rest.find('.');
    const auto field = rest.substr(0, dot);
    if ((part < 3) == (dot == std::string_view::npos)) return false;
    if (field.empty() || field.size() > 3 || field.find_first_not_of("0123456789") != std::string_view::npos) return false;
    if (field.size() > 1 && field[0] == '0') return false;
    int v = 0;
    std::from_chars(field.data(), field.data() + field.size(), v);
    if (v > 255) return false;
    rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
  }
  return true;
}

ParseResult parse_options(int argc, const char* const* argv) {
  ParseResult r;
  Options& o = r.opts;
  CLI::App app{"Drives VantrelOstra and PelionPFD over loopback UDP from a synthetic flight, FlightGear or X-Plane.",
               "sim-bridge"};
  app.add_option("--sim", o.sim, "where the flight comes from (default demo)")
                  ->type_name("demo|flightgear|xplane")
                  ->check(CLI::IsMember({"demo", "flightgear", "xplane"}));
  add_port(app, "--standby-port", o.standby_port, "UDP port VantrelOstra listens on", 1);
  add_port(app, "--feedback-port", o.feedback_port, "UDP port to hear VantrelOstra's feedback on; 0 any free port", 0);
  add_port(app, "--report-port", o.report_port, "UDP port to hear VantrelOstra's monitor reports on; 0 any free port", 0);
  add_port(app, "--portrait-port", o.portrait_port, "UDP port PelionPFD listens on", 1);
  auto* rate = app.add_option("--rate", o.rate, "datagrams per second to each instrument (default 30)")
                   ->type_name("HZ")
                   ->check(FINITE)
                   ->check(CLI::Range(0.1, 1000.0));
  app.add_option("--duration", o.duration, "stop after this many seconds; 0 runs for ever (default 0)")
      ->type_name("S")
      ->check(FINITE)
      ->check(CLI::NonNegativeNumber);
  auto* speed = app.add_option("--speed", o.speed,
                               "fly the flight this many times faster than the clock; the instruments' "
                               "power-up always takes its real time (default 1)")
                    ->type_name("X")
                    ->check(FINITE)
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
  app.add_option("--xplane-host", o.xplane_host, "IPv4 address of X-Plane (default 127.0.0.1)")
      ->type_name("IP")
      ->check(CLI::Validator(
          [](std::string& t) -> std::string {
            return strict_ipv4(t) ? "" : "'" + t + "' is not an IPv4 address of four decimal numbers (no leading zeros)";
          },
          "", "IPV4"));
  add_port(app, "--xplane-port", o.xplane_port, "X-Plane's UDP port", 1);
  add_port(app, "--xplane-listen-port", o.xplane_listen_port,
           "UDP port where X-Plane's answers reach the bridge; 0 any free port", 0);
  try {
    app.parse(argc, argv);
    // Recording over the file being played would empty it before it is read.
    if (o.record && o.replay &&
        std::filesystem::weakly_canonical(*o.record) == std::filesystem::weakly_canonical(*o.replay)) {
      throw CLI::ValidationError("--record", "must not name the file given to --replay");
    }
    // A replay and the pace and place of the synthetic flight belong to the demo source.
    for (const auto* opt : {replay, speed, start}) {
      if (o.sim != "demo" && opt->count()) throw CLI::ValidationError(opt->get_name(), "needs --sim demo");
    }
    if (start->count() && replay->count()) throw CLI::ValidationError("--start", "does not go with --replay");
    if (start->count()) o.start = parse_start(start_text);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help() << std::flush;
    r.exit_code = 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "sim-bridge: error: " << e.what() << "\n"
              << "usage: sim-bridge [options]  (see --help)" << std::endl;
    r.exit_code = 2;
  }
  return r;
}

}  // namespace simbridge
