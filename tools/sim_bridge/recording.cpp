#include "tools/sim_bridge/recording.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/console.hpp"

namespace simbridge {

bool known_destination(std::string_view dest) { return dest == "standby" || dest == "portrait"; }

namespace {

// Bytes of the UTF-8 sequence a lead byte starts (1 for anything that starts none).
size_t sequence_length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

void hex_escape(std::string& out, unsigned char c) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "\\x%02X", c);
  out += buf;
}

}  // namespace

std::string escape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          hex_escape(out, c);
        } else if (c < 0x80) {
          out += raw[i];
        } else {
          // Whole UTF-8 characters pass; a stray byte and the C1 controls (U+0080 to
          // U+009F, 0xC2 0x80..0x9F, which a terminal takes as commands) are escaped byte
          // by byte, which reads back to the same bytes.
          const size_t n = sequence_length(c);
          const std::string_view seq = raw.substr(i, n);
          const bool c1 = c == 0xC2 && seq.size() == 2 && static_cast<unsigned char>(seq[1]) <= 0x9F;
          if (n > 1 && seq.size() == n && !c1 && plat::is_utf8(seq)) {
            out += seq;
            i += n - 1;
          } else {
            hex_escape(out, c);
          }
        }
    }
  }
  return out;
}

std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (text.size() - i < 3) return std::nullopt;
        const std::string hex(text.substr(i + 1, 2));
        char* end = nullptr;
        const long v = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2 || hex[0] == '-' || hex[0] == '+' || hex[0] == ' ') return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

std::string format_line(const Datagram& d) {
  char t[32];
  std::snprintf(t, sizeof t, "%.3f", d.t);
  return std::string(t) + " " + d.dest + " " + escape(d.payload);
}

namespace {

// One line that is not a comment; the reason when it cannot be read.
std::optional<Datagram> parse_line(std::string_view line, std::string* why) {
  const auto s1 = line.find(' ');
  if (s1 == std::string_view::npos) {
    *why = "expected: TIME DESTINATION DATAGRAM";
    return std::nullopt;
  }
  const std::string time(line.substr(0, s1));
  char* end = nullptr;
  const double t = std::strtod(time.c_str(), &end);
  // A replay waits until each time comes: an endless one ("inf", 1e300) would hang it.
  if (time.empty() || end != time.c_str() + time.size() || !(t >= 0.0 && t <= MAX_RECORDING_TIME)) {
    *why = "bad time \"" + time + "\" (seconds from the start, e.g. 1.250)";
    return std::nullopt;
  }
  const auto rest = line.substr(s1 + 1);
  const auto s2 = rest.find(' ');
  const std::string dest(rest.substr(0, s2));
  if (!known_destination(dest)) {
    *why = "unknown destination \"" + dest + "\" (standby or portrait)";
    return std::nullopt;
  }
  const auto payload = unescape(s2 == std::string_view::npos ? std::string_view{} : rest.substr(s2 + 1));
  if (!payload) {
    *why = "broken escape in the datagram (\\\\, \\n, \\r, \\t or \\xHH)";
    return std::nullopt;
  }
  return Datagram{t, dest, *payload};
}

}  // namespace

std::optional<std::vector<Datagram>> parse_recording(std::istream& in, std::string* error) {
  std::vector<Datagram> out;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();   // edited on Windows
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string why;
    auto d = parse_line(line, &why);
    if (!d) {
      if (error) *error = "line " + std::to_string(n) + ": " + why;
      return std::nullopt;
    }
    out.push_back(std::move(*d));
  }
  return out;
}

RecordingReader::RecordingReader(const std::string& path) : in_(path) {}

RecordingReader::Got RecordingReader::next(Datagram& d, std::string* why, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    const auto nl = buf_.find('\n', scanned_);
    if (nl == std::string::npos && ended_ && buf_.empty()) return Got::End;
    if (nl == std::string::npos && !ended_) {
      scanned_ = buf_.size();
      if (buf_.size() > MAX_LINE_BYTES) {
        if (why) *why = "line " + std::to_string(line_ + 1) + ": longer than " + std::to_string(MAX_LINE_BYTES) + " bytes";
        return Got::Bad;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      const auto got = in_.read(buf_, 65536, std::max(left, std::chrono::milliseconds(0)));
      if (got == plat::PieceReader::Got::Error) {
        if (why) *why = in_.error();
        return Got::Bad;
      }
      if (got == plat::PieceReader::Got::End) ended_ = true;
      if (got == plat::PieceReader::Got::Waiting && std::chrono::steady_clock::now() >= deadline) return Got::Waiting;
      continue;
    }
    // A whole line, or the last one without its line break.
    const size_t end = nl == std::string::npos ? buf_.size() : nl;
    std::string line = buf_.substr(0, end);
    buf_.erase(0, nl == std::string::npos ? buf_.size() : nl + 1);
    scanned_ = 0;
    ++line_;
    if (line.size() > MAX_LINE_BYTES) {
      if (why) *why = "line " + std::to_string(line_) + ": longer than " + std::to_string(MAX_LINE_BYTES) + " bytes";
      return Got::Bad;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string reason;
    auto parsed = parse_line(line, &reason);
    if (!parsed) {
      if (why) *why = "line " + std::to_string(line_) + ": " + reason;
      return Got::Bad;
    }
    d = std::move(*parsed);
    return Got::Datagram;
  }
}

Recorder::Recorder(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
  if (!out_) {
    error_ = std::strerror(errno);
    return;
  }
  put("# sim-bridge recording: TIME(s) DESTINATION DATAGRAM, one datagram a line\n");
}

bool Recorder::put(const std::string& line) {
  if (!ok()) return false;
  errno = 0;
  out_ << line << std::flush;
  if (out_) {
    written_ += line.size();
    return true;
  }
  error_ = errno ? std::strerror(errno) : "write failed";
  // What reached the file of this line is cut off again (a regular file; /dev/full has none).
  out_.close();
  std::error_code ec;
  if (std::filesystem::is_regular_file(path_, ec)) std::filesystem::resize_file(path_, written_, ec);
  return false;
}

bool Recorder::write(const Datagram& d) { return put(format_line(d) + '\n'); }

bool Recorder::note(double t, std::string_view what) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  // As the console shows the same text: C0 and C1 controls and stray bytes made visible,
  // so neither a pager nor a terminal showing the file can be steered by what was heard.
  return put("# " + std::string(buf) + ' ' + plat::escape_controls(what) + '\n');
}

}  // namespace simbridge
