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
// control bytes (C0, DEL and the C1 controls U+0080..U+009F) and bytes that are not UTF-8
// are written as \\, \n, \r, \t and \xHH (each byte); nothing else is escaped.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/piece_reader.hpp"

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
// The longest line a recording may hold: the largest UDP datagram with every byte escaped.
inline constexpr size_t MAX_LINE_BYTES = 4 * 65536 + 64;
// The datagrams of a recording; on a bad line, nothing and `error` says which and why.
std::optional<std::vector<Datagram>> parse_recording(std::istream& in, std::string* error);

// Reads a recording one datagram at a time, as it is played: its memory stays within one
// line whatever the file holds (/dev/zero, a recording of hours), and a FIFO with no writer
// yet keeps the caller free to stop.
class RecordingReader {
 public:
  explicit RecordingReader(const std::string& path);
  bool ok() const { return in_.ok(); }
  const std::string& error() const { return in_.error(); }

  enum class Got { Datagram, Waiting, End, Bad };
  // Datagram: `d` holds the next one. Waiting: nothing complete within `wait`. Bad: `why`
  // names the line and what is wrong with it.
  Got next(Datagram& d, std::string* why, std::chrono::milliseconds wait = std::chrono::milliseconds(100));

 private:
  plat::PieceReader in_;
  std::string buf_;
  size_t scanned_ = 0;   // bytes of buf_ already known to hold no line break
  int line_ = 0;
  bool ended_ = false;
};

// Writes a recording as the bridge goes; every line is flushed, so a recording cut short
// by a crash or Ctrl+C still holds everything up to then. A line that cannot be written
// whole (a full disk) is taken back out, so the file never ends in a cut line, and the
// recorder stops.
class Recorder {
 public:
  explicit Recorder(const std::string& path);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // False once writing has failed.
  bool write(const Datagram& d);
  // A comment line (what came back from the instrument, a phase change), skipped on replay.
  bool note(double t, std::string_view what);

 private:
  bool put(const std::string& line);

  std::string path_;
  std::ofstream out_;
  std::uintmax_t written_ = 0;   // bytes of whole lines in the file
  std::string error_;
};

}  // namespace simbridge
