#pragma once
// The standalone program's command line.
#include <optional>
#include <string>
#include <vector>

namespace ostra {

struct Options {
  bool windowed = false;
  int port = 49052;
  int feedback_port = 49053;
  bool noboot = false;
  std::optional<std::string> shot;
  std::optional<std::string> size;
  bool resizable = false;
  bool fullscreen = false;
  bool centre = false;
  std::string unit = "A";
  bool unit_named = false;   // --unit was given
  std::optional<std::string> monitor;
  bool list_monitors = false;
  double border_trim = 0.77;
  bool stretch = false;
  // A cockpit on several computers; unset, the unit file's keys or today's defaults apply.
  std::optional<std::string> listen;
  std::vector<std::string> allow;
  std::optional<std::string> feedback_to;
  std::optional<std::string> report_to;
  std::optional<double> stale_after;  // --stale-after; unset: the unit configuration decides
  std::optional<bool> smooth;   // --smooth / --no-smooth; unset: the unit configuration decides
  std::optional<std::string> config_dir;   // where the unit file lives (default: beside the program)
};

struct ParseResult {
  Options opts;
  std::optional<int> exit_code;   // set when the program should end now (help, bad value)
};

// Parses argv; help and usage errors are printed here (help to stdout, errors to stderr
// with exit code 2).
ParseResult parse_options(int argc, const char* const* argv);

// "b", "bravo", "B" give "B"; "a", "alpha" give "A"; anything else is no unit.
std::optional<std::string> unit_from_option(const std::string& unit);

// "800x600" / "800X600" give the two numbers; anything else nothing.
std::optional<std::pair<int, int>> parse_size(const std::string& text);

}  // namespace ostra
