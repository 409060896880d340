// PelionPFD: the portrait primary flight display.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <thread>

#include "platform/cli_decimal.hpp"
#include "portrait/app/app.hpp"
#include "portrait/app/settings.hpp"
#include "portrait/navmap/fetch.hpp"

int main(int argc, char** argv) {
  pelion::Options opts;
  CLI::App app{"PelionPFD: portrait 720 x 1280 primary flight display"};
  app.add_flag("--windowed", opts.windowed,
               "Ordinary window, scaled down to fit when the desktop is smaller than 720 x 1280");
  app.add_option("--port", opts.port, "UDP port of the state listener on 127.0.0.1")
      ->capture_default_str()
      ->transform(plat::decimal_integer())
      ->check(CLI::Range(1, 65535));
  std::optional<bool> smooth;
  app.add_flag_function(
      "--smooth,!--no-smooth", [&smooth](std::int64_t n) { smooth = n > 0; },
      "Anti-aliased lines, polygons, circles and arcs (--no-smooth: plain, the default; overrides the "
      "\"smooth\" key of PelionPFD.json beside the program)");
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

  // Missing nav data files are fetched before anything else starts. The listener starts
  // before the window opens and lives as long as the process.
  pelion::download_ourairports_data();
  std::thread([port = opts.port] { pelion::_udp_listener(port); }).detach();
  return pelion::main(opts);
}
