#pragma once
// SimConnect's wire protocol, as Microsoft Flight Simulator and Prepar3D speak it over their
// named pipe and their TCP listeners. Everything here is pure: packets in, bytes out, and a
// reader that takes the server's bytes in any pieces and gives whole messages or a reason to
// hang up. All numbers on the wire are little-endian.
//
//   client packet:  uint32 size (whole packet) | uint32 protocol | uint32 0xF0000000 | type
//                   | uint32 serial (numbers the packets; exceptions name it) | body
//   server message: uint32 size (whole message) | uint32 protocol | uint32 message id | body
//   strings:        fixed fields of 256 (names) or 8 bytes (idents), NUL-padded
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "tools/sim_bridge/sim_state.hpp"

namespace simbridge::sc {

// What the open packet says about the client. The server accepts a client whose protocol
// it knows; MSFS 2020 and 2024 take "msfs" (2024 also "msfs2024"), Prepar3D and FSX "fsx".
struct Version {
  const char* name;        // as --simconnect-version takes it
  uint32_t protocol;
  char alias[3];           // the open packet's three bytes that name the family
  uint32_t major, minor, build_major, build_minor;
};
std::span<const Version> versions();
const Version* version_named(std::string_view name);

// Client packet types.
enum class Packet : uint32_t {
  Open = 0x01,
  MapClientEventToSimEvent = 0x04,
  TransmitClientEvent = 0x05,
  AddToDataDefinition = 0x0C,
  RequestDataOnSimObject = 0x0E,
  SubscribeToSystemEvent = 0x17,
};
enum class DataType : uint32_t { Float64 = 4, String8 = 5 };
inline constexpr uint32_t OBJECT_USER = 0;
inline constexpr uint32_t PERIOD_SIM_FRAME = 3;
inline constexpr uint32_t REQUEST_CHANGED = 1;
inline constexpr uint32_t PRIORITY_HIGHEST = 1;
inline constexpr uint32_t EVENT_GROUP_IS_PRIORITY = 0x10;
inline constexpr uint32_t UNUSED = 0xFFFFFFFF;

// Builds the client's packets, numbering them in the order built.
class Writer {
 public:
  explicit Writer(const Version& v) : v_(v) {}
  uint32_t next_serial() const { return serial_; }

  std::string open(std::string_view app_name);
  std::string add_to_data_definition(uint32_t define_id, std::string_view datum, std::string_view units,
                                     DataType type, uint32_t datum_id);
  std::string request_data(uint32_t request_id, uint32_t define_id, uint32_t period, uint32_t flags);
  std::string map_event(uint32_t event_id, std::string_view sim_event);
  std::string transmit_event(uint32_t event_id, uint32_t data);
  std::string subscribe_system_event(uint32_t event_id, std::string_view name);

 private:
  std::string packet(Packet type, std::string body);
  const Version& v_;
  uint32_t serial_ = 1;
};

// Server message ids this client reads; the others are skipped whole.
enum class Recv : uint32_t { Null = 0, Exception = 1, Open = 2, Quit = 3, Event = 4, SimObjectData = 8 };

struct OpenMsg {
  std::string app;          // the simulator's name, printable characters only
  uint32_t app_major = 0, app_minor = 0, sc_major = 0, sc_minor = 0;
};
struct ExceptionMsg {
  uint32_t code = 0, serial = 0, index = 0;
};
struct QuitMsg {};
struct EventMsg {
  uint32_t group = 0, event = 0, data = 0;
};
struct DataMsg {
  uint32_t request = 0, object = 0, define = 0;
  std::string_view payload;   // valid until the next call on the reader
};
struct OtherMsg {
  uint32_t id = 0;
};
using Message = std::variant<OpenMsg, ExceptionMsg, QuitMsg, EventMsg, DataMsg, OtherMsg>;

// Decodes one whole server message (its size already checked by the reader); nothing, and
// the reason, when a field does not fit the size.
std::optional<Message> decode(std::string_view whole, std::string* why);

// Takes the stream in pieces and gives whole messages. A size field below the header, above
// MAX_MESSAGE or a message the decoder refuses makes failed() true for good: the stream can
// no longer be trusted to be in step, so the connection ends.
class Reader {
 public:
  // Far above anything this client asks for (a few hundred bytes a frame) and above the
  // largest list a simulator sends unasked; a longer message is a broken or hostile server.
  static constexpr size_t MAX_MESSAGE = 64 * 1024;
  static constexpr size_t HEADER = 12;

  void feed(std::string_view bytes);
  // The next whole message, or nothing when more bytes are needed or the stream failed.
  std::optional<Message> next();
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // Bytes held of a message not yet complete.
  size_t pending() const { return buf_.size() - at_; }

 private:
  std::string buf_;
  size_t at_ = 0;
  std::string current_;   // the message last given out (DataMsg points into it)
  std::string error_;
};

// One simulation variable the bridge reads, in the order of the data definition; every
// value is a FLOAT64 except the last, the NAV1 ident, an 8-byte string.
struct Var {
  const char* name;
  const char* units;
  Qty qty;
  double factor;
  double offset = 0.0;
};
std::span<const Var> variables();
inline constexpr const char* IDENT_VAR = "NAV IDENT:1";
// Bytes of one SIMOBJECT_DATA payload for the whole definition.
size_t data_size();
// Applies one payload laid out as the definition, minus the datums the server refused
// (`refused[i]`, one flag per variable plus one for the ident). False, leaving `s` as it
// was, when the payload is shorter than that layout.
bool apply(std::string_view payload, std::span<const uint8_t> refused, SimState& s);

// The key events that carry the pilot's settings back, and their value on the wire.
const char* setting_event(Setting what);
uint32_t event_data(const Change& c);

// A short name for an exception code, for the console.
std::string exception_name(uint32_t code);

}  // namespace simbridge::sc
