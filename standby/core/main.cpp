#include "standby/core/app.hpp"
#include "standby/core/options.hpp"

int main(int argc, char** argv) {
  const auto parsed = ostra::parse_options(argc, argv);
  if (parsed.exit_code) return *parsed.exit_code;
  return ostra::run_app(parsed.opts);
}
