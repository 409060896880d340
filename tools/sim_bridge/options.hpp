#pragma once
// The bridge's command line.
#include <optional>
#include <string>

namespace simbridge {

struct Options {
  int standby_port = 49052;    // where VantrelOstra listens
  int feedback_port = 49053;   // where VantrelOstra sends its feedback
  int report_port = 49006;     // where VantrelOstra sends its monitor reports
  int portrait_port = 49200;   // where PelionPFD listens
  double rate = 30.0;          // datagrams per second to each instrument
  double duration = 0.0;       // seconds; 0 runs for ever
  double speed = 1.0;          // how much faster than the clock the flight runs
  std::string only;            // "", "standby" or "portrait"
  bool json = false;           // the standby datagrams as JSON objects
  std::optional<std::string> record;
  std::optional<std::string> replay;
};

struct ParseResult {
  Options opts;
  std::optional<int> exit_code;   // set when the program should end now: 0 after help, 2 on bad arguments
};

// Help goes to standard output; a bad argument gets one clear line on standard error.
ParseResult parse_options(int argc, const char* const* argv);

}  // namespace simbridge
