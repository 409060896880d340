#include "tools/sim_bridge/recording.hpp"

#include <cstdio>
#include <cstdlib>

namespace simbridge {

bool known_destination(std::string_view dest) { return dest == "standby" || dest == "portrait"; }

std::string escape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (const char ch : raw) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          out += buf;
        } else {
          out += ch;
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

Recorder::Recorder(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {
  if (out_) {
    out_ << "# sim-bridge recording: TIME(s) DESTINATION DATAGRAM, one datagram a line\n" << std::flush;
  }
}

void Recorder::write(const Datagram& d) { out_ << format_line(d) << '\n' << std::flush; }

void Recorder::note(double t, std::string_view what) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", t);
  out_ << "# " << buf << ' ' << escape(what) << '\n' << std::flush;
}

}  // namespace simbridge
