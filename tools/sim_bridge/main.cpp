#include <atomic>
#include <csignal>

#include "platform/console.hpp"
#include "tools/sim_bridge/bridge.hpp"
#include "tools/sim_bridge/options.hpp"

namespace {

std::atomic<bool> g_stop{false};

extern "C" void on_signal(int) { g_stop = true; }

}  // namespace

int main(int argc, char** argv) {
  plat::open_console();
  const auto parsed = simbridge::parse_options(argc, argv);
  if (parsed.exit_code) return *parsed.exit_code;
  // Ctrl+C and a polite kill end the run cleanly, with the recording complete.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
#ifdef SIGPIPE
  // A reader of the console that went away ends the console lines, not the bridge.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const int status = simbridge::run_bridge(parsed.opts, g_stop);
  plat::console_flush();
  return status;
}
