// PelionPFD: the portrait primary flight display.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cli_decimal.hpp"
#include "platform/paths.hpp"
#include "platform/console.hpp"
#include "platform/sender_filter.hpp"
#include "portrait/app/app.hpp"
#include "portrait/app/settings.hpp"
#include "portrait/navmap/fetch.hpp"

namespace {

// A value from the command line or a file as it may be printed: control characters
// replaced, and cut to a line's length.
std::string shown(std::string_view v) {
  std::string out;
  for (char c : v.substr(0, 64)) out.push_back((static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c);
  if (v.size() > 64) out += "...";
  return "\"" + out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  pelion::Options opts;
  CLI::App app{"PelionPFD: portrait 720 x 1280 primary flight display"};
  app.add_flag("--windowed", opts.windowed,
               "Ordinary window, scaled down to fit when the desktop is smaller than 720 x 1280");
  app.add_option("--port", opts.port, "UDP port of the state listener on 127.0.0.1")
      ->capture_default_str()
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(1, 65535));
  std::optional<std::string> listen;
  std::vector<std::string> allow;
  app.add_option("--listen", listen,
                 "IPv4 address of the state listener (default 127.0.0.1; 0.0.0.0 for every interface, which "
                 "needs --allow)")
      ->type_name("ADDR");
  app.add_option("--allow", allow,
                 "take datagrams only from this sender or network, e.g. 192.168.1.20 or 192.168.1.0/24 "
                 "(repeatable)")
      ->type_name("ADDR[/MASK]")
      ->expected(1)
      ->take_all();
  std::optional<bool> smooth;
  app.add_flag_function(
      "--smooth,!--no-smooth", [&smooth](std::int64_t n) { smooth = n > 0; },
      "Anti-aliased lines, polygons, circles and arcs (--no-smooth: plain, the default; overrides the "
      "\"smooth\" key of PelionPFD.json beside the program)");
  std::optional<std::string> map_region;
  app.add_option("--map-region", map_region,
                 "follow[,NM] (the map's region follows the aircraft) or LAT,LON[,NM] (a fixed region); "
                 "default: 300 NM around 53.3588,-1.0108 (overrides the \"map_region\" key of PelionPFD.json "
                 "in the settings folder)");
  app.footer(plat::folder_rule_help("PelionPFD", true));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help() << std::flush;
    return 0;
  } catch (const CLI::ParseError& e) {
    // A value of the wrong type ends the program with the usage line and status 2.
    std::cerr << "usage: PelionPFD [options]  (see --help)\n"
              << "PelionPFD: error: " << e.what() << std::endl;
    return 2;
  }

  const pelion::Settings settings = pelion::Settings::load(pelion::Settings::default_path());
  opts.smooth = smooth.value_or(settings.flag("smooth").value_or(false));
  if (!map_region) map_region = settings.text("map_region");
  if (map_region) {
    std::string why;
    const auto region = pelion::parse_map_region(*map_region, why);
    if (!region) {
      std::cerr << "usage: PelionPFD [options]  (see --help)\n"
                << "PelionPFD: error: --map-region " << shown(*map_region) << ": " << why << std::endl;
      return 2;
    }
    opts.map_region = *region;
  }
  // The settings file beside the program fills in what the command line leaves out.
  if (!listen) listen = settings.text("listen");
  if (allow.empty()) {
    const auto listed = pelion::allow_from_settings(settings);
    if (!listed) {
      std::cerr << "PelionPFD: error: " << pelion::SETTINGS_FILE << ": " << listed.error << std::endl;
      return 2;
    }
    allow = *listed;
  }
  const auto net = pelion::listen_settings(listen, allow);
  if (!net) {
    std::cerr << "PelionPFD: error: " << net.error << std::endl;
    return 2;
  }
  opts.net = *net;
  if (const auto warning = plat::allow_warning(net->allow)) plat::console_line("PelionPFD: warning: " + *warning);

  // Missing nav data files are fetched before anything else starts. The listener starts
  // before the window opens and lives as long as the process.
  plat::console_line("[Folders] " + plat::describe_folders("PelionPFD", plat::program_folders("PelionPFD"), true));
  pelion::download_ourairports_data();
  std::thread([port = opts.port, net = opts.net] {
    pelion::_udp_listener(port, pelion::state_store(), nullptr, net);
  }).detach();
  const int status = pelion::main(opts);
  plat::console_flush();
  return status;
}
