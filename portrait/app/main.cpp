// PelionPFD: the portrait primary flight display.
#include <CLI/CLI.hpp>

#include <iostream>
#include <thread>

#include "platform/cli_decimal.hpp"
#include "platform/console.hpp"
#include "portrait/app/app.hpp"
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

  // Missing nav data files are fetched before anything else starts. The listener starts
  // before the window opens and lives as long as the process.
  pelion::download_ourairports_data();
  std::thread([port = opts.port] { pelion::_udp_listener(port); }).detach();
  const int status = pelion::main(opts);
  plat::console_flush();
  return status;
}
