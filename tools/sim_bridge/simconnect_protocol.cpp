#include "tools/sim_bridge/simconnect_protocol.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/sim_bridge/flight_model.hpp"

namespace simbridge::sc {

namespace {

// The versions a SimConnect client of each family announces in its open packet.
constexpr Version VERSIONS[] = {
    {"fsx", 4, {'X', 'S', 'F'}, 10, 0, 61259, 0},
    {"msfs", 5, {'H', 'K', 0}, 11, 0, 62651, 3},
    {"msfs2024", 6, {'R', 'S', 0}, 12, 2, 282174, 999},
};

constexpr double KT_PER_FPS = 0.592484;

// Positive pitch is nose down and positive bank left wing down in SimConnect; the
// instruments take nose up and right wing down.
constexpr Var VARS[] = {
    {"PLANE PITCH DEGREES", "degrees", Qty::Pitch, -1.0},
    {"PLANE BANK DEGREES", "degrees", Qty::Roll, -1.0},
    {"AIRSPEED INDICATED", "knots", Qty::Ias, 1.0},
    {"AIRSPEED TRUE", "knots", Qty::Tas, 1.0},
    {"GROUND VELOCITY", "knots", Qty::Gs, 1.0},
    {"INDICATED ALTITUDE", "feet", Qty::Alt, 1.0},
    {"VERTICAL SPEED", "feet per minute", Qty::Vs, 1.0},
    {"PLANE HEADING DEGREES MAGNETIC", "degrees", Qty::Hdg, 1.0},
    {"GPS GROUND MAGNETIC TRACK", "degrees", Qty::Trk, 1.0},
    // The ball's position runs -127..127 over its travel, about one and a half ball widths.
    {"TURN COORDINATOR BALL", "position", Qty::Slip, 1.5 / 127.0},
    {"TURN INDICATOR RATE", "degrees per second", Qty::TurnRate, 1.0},
    {"KOHLSMAN SETTING HG", "inHg", Qty::Baro, 1.0},
    {"AUTOPILOT HEADING LOCK DIR", "degrees", Qty::ApHdg, 1.0},
    {"AUTOPILOT ALTITUDE LOCK VAR", "feet", Qty::ApAlt, 1.0},
    {"AUTOPILOT AIRSPEED HOLD VAR", "knots", Qty::ApIas, 1.0},
    {"NAV OBS:1", "degrees", Qty::NavCrs, 1.0},
    // The needles in the simulator's own scale: -127..127 across, -119..119 up and down,
    // positive when the course lies right and the glide path above.
    {"NAV CDI:1", "number", Qty::Cdi, 1.0 / 127.0},
    {"NAV GSI:1", "number", Qty::GsDev, 1.0 / 119.0},
    {"NAV HAS GLIDE SLOPE:1", "bool", Qty::GsValid, 1.0},
    {"NAV TOFROM:1", "enum", Qty::ToFrom, 1.0},
    {"NAV HAS DME:1", "bool", Qty::HasDme, 1.0},
    {"NAV DME:1", "nautical miles", Qty::NavDist, 1.0},
    // The radial the aircraft is on, from the station: the bearing to it is opposite.
    {"NAV RADIAL:1", "degrees", Qty::NavBrg, 1.0, 180.0},
    {"NAV ACTIVE FREQUENCY:1", "MHz", Qty::NavFreq, 1.0},
    {"AMBIENT WIND DIRECTION", "degrees", Qty::WindFrom, 1.0},
    {"AMBIENT WIND VELOCITY", "feet per second", Qty::WindKt, KT_PER_FPS},
    {"AMBIENT TEMPERATURE", "celsius", Qty::Oat, 1.0},
    {"PLANE LATITUDE", "degrees", Qty::Lat, 1.0},
    {"PLANE LONGITUDE", "degrees", Qty::Lon, 1.0},
};
constexpr size_t IDENT_BYTES = 8;

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t get32(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

double get_f64(std::string_view in, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A fixed string field: the text cut to width - 1 so a NUL always ends it, then padding.
void put_fixed(std::string& out, std::string_view text, size_t width) {
  text = text.substr(0, std::min(text.find('\0'), width - 1));
  out.append(text);
  out.append(width - text.size(), '\0');
}

// A fixed string field from the server: up to its first NUL, printable ASCII only.
std::string printable(std::string_view field, size_t keep) {
  std::string out;
  for (const char ch : field.substr(0, field.find('\0'))) {
    if (out.size() == keep) break;
    if (ch >= 0x20 && ch < 0x7F) out += ch;
  }
  return out;
}

}  // namespace

std::span<const Version> versions() { return VERSIONS; }

const Version* version_named(std::string_view name) {
  for (const Version& v : VERSIONS)
    if (name == v.name) return &v;
  return nullptr;
}

std::string Writer::packet(Packet type, std::string body) {
  std::string out;
  put32(out, static_cast<uint32_t>(16 + body.size()));
  put32(out, v_.protocol);
  put32(out, 0xF0000000u | static_cast<uint32_t>(type));
  put32(out, serial_++);
  return out + body;
}

std::string Writer::open(std::string_view app_name) {
  std::string b;
  put_fixed(b, app_name, 256);
  put32(b, 0);
  b += '\0';
  b.append(v_.alias, 3);
  for (const uint32_t n : {v_.major, v_.minor, v_.build_major, v_.build_minor}) put32(b, n);
  return packet(Packet::Open, std::move(b));
}

std::string Writer::add_to_data_definition(uint32_t define_id, std::string_view datum, std::string_view units,
                                           DataType type, uint32_t datum_id) {
  std::string b;
  put32(b, define_id);
  put_fixed(b, datum, 256);
  put_fixed(b, units, 256);
  put32(b, static_cast<uint32_t>(type));
  put32(b, 0);   // epsilon 0.0f: every change counts
  put32(b, datum_id);
  return packet(Packet::AddToDataDefinition, std::move(b));
}

std::string Writer::request_data(uint32_t request_id, uint32_t define_id, uint32_t period, uint32_t flags) {
  std::string b;
  for (const uint32_t n : {request_id, define_id, OBJECT_USER, period, flags, 0u, 0u, 0u}) put32(b, n);
  return packet(Packet::RequestDataOnSimObject, std::move(b));
}

std::string Writer::map_event(uint32_t event_id, std::string_view sim_event) {
  std::string b;
  put32(b, event_id);
  put_fixed(b, sim_event, 256);
  return packet(Packet::MapClientEventToSimEvent, std::move(b));
}

std::string Writer::transmit_event(uint32_t event_id, uint32_t data) {
  std::string b;
  for (const uint32_t n : {OBJECT_USER, event_id, data, PRIORITY_HIGHEST, EVENT_GROUP_IS_PRIORITY}) put32(b, n);
  return packet(Packet::TransmitClientEvent, std::move(b));
}

std::string Writer::subscribe_system_event(uint32_t event_id, std::string_view name) {
  std::string b;
  put32(b, event_id);
  put_fixed(b, name, 256);
  return packet(Packet::SubscribeToSystemEvent, std::move(b));
}

std::optional<Message> decode(std::string_view m, std::string* why) {
  const uint32_t id = get32(m, 8);
  const std::string_view body = m.substr(Reader::HEADER);
  const auto need = [&](size_t n, const char* what) {
    if (body.size() >= n) return true;
    *why = std::string(what) + " message of " + std::to_string(m.size()) + " bytes is too short";
    return false;
  };
  switch (static_cast<Recv>(id)) {
    case Recv::Exception:
      if (!need(12, "an exception")) return std::nullopt;
      return ExceptionMsg{get32(body, 0), get32(body, 4), get32(body, 8)};
    case Recv::Open: {
      if (!need(256 + 16, "an open")) return std::nullopt;
      OpenMsg o;
      o.app = printable(body.substr(0, 256), 64);
      o.app_major = get32(body, 256);
      o.app_minor = get32(body, 260);
      // The SimConnect version follows the application's four numbers when they are there.
      if (body.size() >= 256 + 24) {
        o.sc_major = get32(body, 272);
        o.sc_minor = get32(body, 276);
      }
      return o;
    }
    case Recv::Quit: return QuitMsg{};
    case Recv::Event:
      if (!need(12, "an event")) return std::nullopt;
      return EventMsg{get32(body, 0), get32(body, 4), get32(body, 8)};
    case Recv::SimObjectData: {
      // request, object, define, flags, entry, out of, count, then the data.
      if (!need(28, "a data")) return std::nullopt;
      return DataMsg{get32(body, 0), get32(body, 4), get32(body, 8), body.substr(28)};
    }
    default: return OtherMsg{id};
  }
}

void Reader::feed(std::string_view bytes) {
  if (failed()) return;
  // What was given out is dropped before more is kept, so the buffer holds at most one
  // message and the piece that follows it.
  if (at_ > 0) {
    buf_.erase(0, at_);
    at_ = 0;
  }
  buf_.append(bytes);
}

std::optional<Message> Reader::next() {
  if (failed()) return std::nullopt;
  const std::string_view rest = std::string_view(buf_).substr(at_);
  if (rest.size() < 4) return std::nullopt;
  const uint32_t size = get32(rest, 0);
  if (size < HEADER || size > MAX_MESSAGE) {
    error_ = "a message claims " + std::to_string(size) + " bytes";
    return std::nullopt;
  }
  if (rest.size() < size) return std::nullopt;
  current_.assign(rest.substr(0, size));
  at_ += size;
  auto msg = decode(current_, &error_);
  if (!msg && error_.empty()) error_ = "an unreadable message";
  return msg;
}

std::span<const Var> variables() { return VARS; }

size_t data_size() { return std::size(VARS) * 8 + IDENT_BYTES; }

bool apply(std::string_view payload, std::span<const uint8_t> refused, SimState& s) {
  const size_t n = std::size(VARS);
  const auto gone = [&](size_t i) { return i < refused.size() && refused[i] != 0; };
  size_t need = 0;
  for (size_t i = 0; i <= n; ++i)
    if (!gone(i)) need += i < n ? 8 : IDENT_BYTES;
  if (payload.size() < need) return false;
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    if (gone(i)) continue;
    const Var& v = VARS[i];
    set(s, v.qty, get_f64(payload, at) * v.factor + v.offset);
    at += 8;
  }
  if (!gone(n)) s.nav_id = clean_ident(printable(payload.substr(at, IDENT_BYTES), IDENT_BYTES));
  return true;
}

const char* setting_event(Setting what) {
  switch (what) {
    case Setting::Altitude: return "AP_ALT_VAR_SET_ENGLISH";
    case Setting::Heading: return "HEADING_BUG_SET";
    case Setting::Course: return "VOR1_SET";
  }
  return "";
}

uint32_t event_data(const Change& c) {
  // Whole feet and whole degrees: the events take an integer. A negative altitude goes as
  // its two's complement, as a signed DWORD does.
  if (c.what == Setting::Altitude) {
    const auto ft = static_cast<int32_t>(std::lround(std::clamp(c.value, -2000.0, 100000.0)));
    return static_cast<uint32_t>(ft);
  }
  return static_cast<uint32_t>(std::lround(wrap360(c.value))) % 360u;
}

std::string exception_name(uint32_t code) {
  switch (code) {
    case 1: return "ERROR";
    case 2: return "SIZE_MISMATCH";
    case 3: return "UNRECOGNIZED_ID";
    case 4: return "UNOPENED";
    case 5: return "VERSION_MISMATCH";
    case 7: return "NAME_UNRECOGNIZED";
    case 20: return "DATA_ERROR";
    default: return "exception " + std::to_string(code);
  }
}

}  // namespace simbridge::sc
