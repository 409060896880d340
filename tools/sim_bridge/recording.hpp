#pragma once
// Recordings of what the bridge sent: one datagram a line, in plain text, so a person can
// read one, cut it down or edit a value, attach it to a bug report and play it again.
//
//   # comment lines and blank lines are skipped
//   0.000 standby PITCH=0;ROLL=0;IAS=0
//   0.000 portrait power_mode=0|alt=55
//   0.033 standby PITCH=0.02;ROLL=0
//
// A line is the time in seconds from the start, one blank, the destination ("standby" or
// "portrait"; the ports come from the command line when it is played), one blank, and the
// datagram exactly as sent. A backslash, a line break, a carriage return and the other
// control bytes are written as \\, \n, \r, \t and \xHH; nothing else is escaped.
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simbridge {

struct Datagram {
  double t = 0.0;
  std::string dest;
  std::string payload;
  bool operator==(const Datagram&) const = default;
};

bool known_destination(std::string_view dest);

std::string escape(std::string_view raw);
// nullopt when the text holds a broken escape.
std::optional<std::string> unescape(std::string_view text);

std::string format_line(const Datagram& d);
// Times beyond this (about four months) are taken for mistakes.
inline constexpr double MAX_RECORDING_TIME = 1e7;
// The datagrams of a recording; on a bad line, nothing and `error` says which and why.
std::optional<std::vector<Datagram>> parse_recording(std::istream& in, std::string* error);

// Writes a recording as the bridge goes; every line is flushed, so a recording cut short
// by a crash or Ctrl+C still holds everything up to then.
class Recorder {
 public:
  explicit Recorder(const std::string& path);
  bool ok() const { return static_cast<bool>(out_); }
  void write(const Datagram& d);
  // A comment line (what came back from the instrument, a phase change), skipped on replay.
  void note(double t, std::string_view what);

 private:
  std::ofstream out_;
};

}  // namespace simbridge
