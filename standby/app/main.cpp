#include "platform/console.hpp"
#include "standby/app/app.hpp"
#include "standby/app/options.hpp"

int main(int argc, char** argv) {
  const auto parsed = ostra::parse_options(argc, argv);
  if (parsed.exit_code) return *parsed.exit_code;
  const int status = ostra::run_app(parsed.opts);
  plat::console_flush();   // the last lines (a failed shot, the monitor list) before the exit
  return status;
}
