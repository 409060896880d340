#include "standby/app/options.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "platform/cli_decimal.hpp"
#include "platform/paths.hpp"
#include "platform/quiet_timer.hpp"
#include "platform/version.hpp"
#include "platform/shell_arg.hpp"

namespace ostra {

namespace {

std::string fmt(const char* pattern, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

// Whole number with optional sign and surrounding blanks, nothing else.
std::optional<int> read_int(std::string s) {
  const auto b = s.find_first_not_of(" \t");
  const auto e = s.find_last_not_of(" \t");
  if (b == std::string::npos) return std::nullopt;
  s = s.substr(b, e - b + 1);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::string> unit_from_option(const std::string& unit) {
  if (unit.empty()) return std::nullopt;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(unit[0])));
  if (c != 'A' && c != 'B') return std::nullopt;
  return std::string(1, c);
}

std::optional<std::pair<int, int>> parse_size(const std::string& text) {
  std::string t = text;
  for (auto& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto x = t.find('x');
  if (x == std::string::npos || t.find('x', x + 1) != std::string::npos) return std::nullopt;
  auto w = read_int(t.substr(0, x));
  auto h = read_int(t.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::make_pair(*w, *h);
}

ParseResult parse_options(int argc, const char* const* argv) {
  ParseResult r;
  Options& o = r.opts;
  CLI::App app{"Vantrel Brannick Ostra replica", "VantrelOstra"};
  app.set_version_flag("--version", std::string("VantrelOstra ") + plat::VERSION);
  app.add_flag("--windowed", o.windowed, "normal window on the desktop");
  // Port 0 would bind any free port, where no bridge sends: refused like 70000.
  app.add_option("--port", o.port, fmt("UDP port to listen on (default %d)", 49052))
      ->type_name("PORT")
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(1, 65535));
  app.add_option("--feedback-port", o.feedback_port, fmt("UDP port to send changes back on (default %d)", 49053))
      ->type_name("PORT")
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(1, 65535));
  app.add_flag("--noboot", o.noboot, "skip the boot sequence");
  app.add_option("--shot", o.shot, "render one frame to PNG and exit")->type_name("PNG");
  app.add_option("--size", o.size, fmt("window size, e.g. --size 800x600 (default %dx%d)", 480, 320))->type_name("WxH");
  app.add_flag("--resizable", o.resizable, "allow the window to be dragged to any size");
  app.add_flag("--fullscreen", o.fullscreen, "fullscreen on the current display");
  app.add_flag("--centre,--center", o.centre, "centre the 4:3 render instead of left-aligning it");
  app.add_option("--unit", o.unit,
                 fmt("which physical unit this instance is (A or B); selects the config file and the saved "
                     "monitor (default %s)",
                     "A"))
      ->type_name("A/B")
      ->check(CLI::Validator(
          [](std::string& u) -> std::string {
            // Another letter would silently run as unit A and write over A's file.
            return unit_from_option(u) ? "" : "'" + u + "' is not a unit: A or B";
          },
          "A/B"));
  // A hint printed for a POSIX shell and pasted into cmd.exe arrives with its single quotes.
  app.add_option("--monitor", o.monitor,
                 "hardware-ID / serial / instance of the panel; overrides the monitor saved in this unit's config")
      ->type_name("ID")
      ->transform([](std::string v) { return plat::strip_pasted_quotes(v); });
  app.add_flag("--list-monitors", o.list_monitors, "print every attached display with its hardware ID and exit");
  app.add_option("--border-trim", o.border_trim,
                 fmt("fraction of the black border to reclaim, 0..1 (default %.2f)", 0.77))
      ->type_name("F")
      ->transform(plat::finite_number());
  app.add_flag("--stretch", o.stretch,
               "reclaim the border by stretching the pixels instead of widening the layout");
  app.add_option("--listen", o.listen,
                 "IPv4 address to listen on (default 127.0.0.1; 0.0.0.0 for every interface, which needs --allow)")
      ->type_name("ADDR");
  app.add_option("--allow", o.allow,
                 "accept datagrams only from this sender or network, e.g. 192.168.1.20 or 192.168.1.0/24 "
                 "(repeatable)")
      ->type_name("ADDR[/MASK]")
      ->expected(1)
      ->take_all();
  app.add_option("--feedback-to", o.feedback_to,
                 "send changes to HOST[:PORT] instead of 127.0.0.1 (port: --feedback-port)")
      ->type_name("HOST[:PORT]");
  app.add_option("--report-to", o.report_to, "send monitor reports to HOST[:PORT] (default 127.0.0.1:49006)")
      ->type_name("HOST[:PORT]");
  app.add_flag_function(
      "--smooth,!--no-smooth", [&o](std::int64_t n) { o.smooth = n > 0; },
      "anti-aliased lines, polygons, circles and arcs (--no-smooth: plain, the default); overrides the "
      "unit config's \"smooth\" key");
  app.add_option("--stale-after", o.stale_after,
                 "show \"NO DATA\" over the attitude after so many seconds without flight data (0.5 to 3600; "
                 "default: never); overrides the unit config's \"stale_after\" key")
      ->type_name("SECONDS")
      ->transform(plat::finite_number())
      ->check(CLI::Range(plat::STALE_AFTER_MIN_S, plat::STALE_AFTER_MAX_S));
  app.add_option("--config-dir", o.config_dir,
                 "folder of the unit configuration file (default: the settings folder, see below)")
      ->type_name("DIR");
  app.footer(plat::folder_rule_help("VantrelOstra"));
  try {
    app.parse(argc, argv);
    o.unit_named = app.count("--unit") > 0;
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help() << std::flush;
    r.exit_code = 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << std::endl;
    r.exit_code = 0;
  } catch (const CLI::ParseError& e) {
    std::cerr << "usage: VantrelOstra [options]  (see --help)\n"
              << "VantrelOstra: error: " << e.what() << std::endl;
    r.exit_code = 2;
  }
  return r;
}

}  // namespace ostra
