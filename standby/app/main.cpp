#include "platform/console.hpp"
#include "standby/app/app.hpp"
#include "standby/app/options.hpp"

int main(int argc, char** argv) {
  plat::open_console();
  const auto parsed = ostra::parse_options(argc, argv);
  if (parsed.exit_code) return plat::finish_console(*parsed.exit_code, "VantrelOstra");
  const int status = ostra::run_app(parsed.opts);
  // The last lines (a failed shot, the monitor list) before the exit.
  return plat::finish_console(status, "VantrelOstra");
}
