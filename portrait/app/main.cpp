// PelionPFD: the portrait primary flight display.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cli_decimal.hpp"
#include "platform/paths.hpp"
#include "platform/settings_file.hpp"
#include "platform/console.hpp"
#include "platform/quiet_timer.hpp"
#include "platform/version.hpp"
#include "platform/window.hpp"
#include "platform/sender_filter.hpp"
#include "portrait/app/app.hpp"
#include "portrait/app/placement.hpp"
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

// Which file was read and which of its keys are in use, or what could not be read: said
// before anything else starts, so a panel's log shows where its settings came from.
void report_settings(const pelion::Settings& s, const std::filesystem::path& path) {
  const auto u8 = path.u8string();
  const std::string name(u8.begin(), u8.end());
  for (const auto& p : s.problems()) plat::console_line("[Settings] problem: " + p);
  if (!s.problems().empty()) plat::console_line(std::string("[Settings] ") + plat::SETTINGS_KEPT_NOTE);
  const auto keys = s.used_keys();
  if (keys.empty()) {
    if (s.problems().empty())
      plat::console_line("[Settings] " + std::string(s.present() ? "no keys in use from " : "no file ") + name +
                         ": the defaults and the command line apply");
    return;
  }
  std::string list;
  for (const auto& k : keys) list += (list.empty() ? "" : ", ") + k;
  plat::console_line("[Settings] " + name + ": using " + list + " (the command line wins over each)");
}

int run(int argc, char** argv) {
  pelion::Options opts;
  CLI::App app{"PelionPFD: portrait 720 x 1280 primary flight display"};
  app.set_version_flag("--version", std::string("PelionPFD ") + plat::VERSION);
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
      "\"smooth\" key of PelionPFD.json in the settings folder)");
  std::optional<double> stale_after;
  app.add_option("--stale-after", stale_after,
                 "Show \"NO DATA\" over the attitude after so many seconds without a datagram (0.5 to 3600; "
                 "default: never; overrides the \"stale_after\" key of PelionPFD.json)")
      ->type_name("SECONDS")
      ->transform(plat::finite_number())
      ->check(CLI::Range(plat::STALE_AFTER_MIN_S, plat::STALE_AFTER_MAX_S));
  bool require_display = false;
  app.add_flag("--require-display", require_display,
               "Stop with a failure status when no 720 x 1280 monitor is attached, instead of opening a "
               "scaled window (for panel computers; also the \"require_display\" key of PelionPFD.json)");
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
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << std::endl;
    return 0;
  } catch (const CLI::ParseError& e) {
    // A value of the wrong type ends the program with the usage line and status 2.
    std::cerr << "usage: PelionPFD [options]  (see --help)\n"
              << "PelionPFD: error: " << e.what() << std::endl;
    return 2;
  }

  // The folders first: the settings file's line below names a file in one of them.
  const plat::Folders folders = plat::program_folders("PelionPFD");
  plat::console_line("[Folders] " + plat::describe_folders("PelionPFD", folders, true));
  const auto settings_path = folders.config / pelion::SETTINGS_FILE;
  const pelion::Settings settings = pelion::Settings::load(settings_path);
  report_settings(settings, settings_path);
  for (const auto& p : settings.problems()) opts.settings_problems.push_back(plat::screen_problem(p, settings_path));
  // A value that cannot be used ends the start, named as the option or the file's key it
  // came from, after the lines above.
  const std::string file_name = pelion::SETTINGS_FILE;
  auto refuse = [](const std::string& what) {
    plat::console_flush();
    std::cerr << "PelionPFD: error: " << what << std::endl;
    return 2;
  };
  opts.smooth = smooth.value_or(settings.flag("smooth").value_or(false));
  if (!stale_after) {
    if (const auto v = settings.number("stale_after"); v && plat::stale_after_ok(*v)) {
      stale_after = v;
    } else if (v) {
      const std::string p = file_name + ": key \"stale_after\" must be from 0.5 to 3600 seconds";
      plat::console_line("[Settings] " + p + "; the \"NO DATA\" flag stays off");
      opts.settings_problems.push_back(p);
    }
  }
  opts.stale_after = stale_after;
  const bool region_from_file = !map_region && settings.text("map_region");
  if (!map_region) map_region = settings.text("map_region");
  if (map_region) {
    std::string why;
    const auto region = pelion::parse_map_region(*map_region, why);
    if (!region)
      return refuse((region_from_file ? file_name + ", key \"map_region\" " : std::string("--map-region ")) +
                    shown(*map_region) + ": " + why);
    opts.map_region = *region;
  }
  // The settings file fills in what the command line leaves out.
  const bool listen_from_file = !listen && settings.text("listen");
  if (!listen) listen = settings.text("listen");
  if (allow.empty()) {
    const auto listed = pelion::allow_from_settings(settings);
    if (!listed) return refuse(file_name + ": " + listed.error);
    allow = *listed;
  }
  const auto net = pelion::listen_settings(listen, allow);
  if (!net) return refuse((listen_from_file ? file_name + " (\"listen\" or \"allow\"): " : std::string()) + net.error);
  opts.net = *net;
  if (const auto warning = plat::allow_warning(net->allow)) plat::console_line("PelionPFD: warning: " + *warning);

  plat::console_line("[UDP] State listener on " + opts.net.ip.text() + ":" + std::to_string(opts.port) +
                     (opts.net.allow.empty() ? std::string() : ", from " + opts.net.allow.text() + " only") +
                     (listen_from_file ? " (listen: " + std::string(pelion::SETTINGS_FILE) + ")" : ""));
  // Without its panel the display opens an ordinary scaled window, so a double-click on a
  // desktop shows the instrument. A panel computer that wants the clear stop asks for it:
  // said and ended before the nav data fetch, so its service gives up after a few quick tries.
  if (!opts.windowed) {
    const bool require = require_display || settings.flag("require_display").value_or(false);
    const bool video = plat::init_video();
    if (!video) plat::console_line(std::string("display init failed: ") + SDL_GetError());
    const bool panel =
        video && (require ? pelion::attached_panel()
                          : pelion::attached_panel("opening a scaled window instead (--require-display stops here)"));
    if (!video || (!panel && require)) {
      plat::console_flush();
      return 1;
    }
    opts.windowed = opts.panel_missing = !panel;
  }
  // Missing nav data files are fetched before anything else starts. The listener starts
  // before the window opens and lives as long as the process.
  pelion::download_ourairports_data();
  std::thread([port = opts.port, net = opts.net] {
    pelion::_udp_listener(port, pelion::state_store(), nullptr, net);
  }).detach();
  return pelion::main(opts);
}

}  // namespace

int main(int argc, char** argv) {
  plat::open_console();
  return plat::finish_console(run(argc, argv), "PelionPFD");
}
