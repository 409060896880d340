#include "standby/app/app.hpp"
#include "standby/app/options.hpp"

int main(int argc, char** argv) {
  const auto parsed = ostra::parse_options(argc, argv);
  if (parsed.exit_code) return *parsed.exit_code;
  return ostra::run_app(parsed.opts);
}
