// PelionPFD: the portrait primary flight display.
#include <CLI/CLI.hpp>

#include <thread>

#include "portrait/core/app.hpp"
#include "portrait/navmap/fetch.hpp"

int main(int argc, char** argv) {
  pelion::Options opts;
  CLI::App app{"PelionPFD: portrait 720 x 1280 primary flight display"};
  app.add_flag("--windowed", opts.windowed,
               "Ordinary window, scaled down to fit when the desktop is smaller than 720 x 1280");
  app.add_option("--port", opts.port, "UDP port of the state listener on 127.0.0.1")
      ->capture_default_str()
      ->check(CLI::Range(1, 65535));
  CLI11_PARSE(app, argc, argv);

  // Missing nav data files are fetched before anything else starts. The listener starts
  // before the window opens and lives as long as the process.
  pelion::download_ourairports_data();
  std::thread([port = opts.port] { pelion::_udp_listener(port); }).detach();
  return pelion::main(opts);
}
