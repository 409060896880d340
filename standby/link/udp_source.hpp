#pragma once
// The listener that gathers the bridge's datagrams for the frame loop.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net_address.hpp"
#include "platform/udp.hpp"
#include "platform/udp_listen.hpp"
#include "standby/model/value.hpp"

namespace ostra {

// KEY=VALUE keys: the model field each sets and how its text is read.
enum class ReadAs { Number, Flag, Text };
struct KeyMapEntry {
  const char* key;
  const char* field;
  ReadAs read_as;
};
extern const std::vector<KeyMapEntry> KEYMAP;
const KeyMapEntry* keymap_find(std::string_view upper_key);

// One datagram, parsed: field values (a JSON object in arrival order) and command words.
struct Parsed {
  Value fields = Value::object();
  std::vector<std::string> cmds;
};
// Text already decoded and stripped. A "{"-text that is not valid JSON gives nothing.
Parsed _parse(std::string_view text);
// Drops byte sequences that are not valid UTF-8, then strips white space at both ends.
std::string decode_datagram(std::string_view bytes);
// Offset of the first byte that is not part of well-formed UTF-8 (no overlong forms,
// surrogates or code points beyond U+10FFFF), or nothing when all are. The listener drops
// such a datagram whole.
std::optional<size_t> utf8_error_at(std::string_view bytes);
// One received datagram as the listener takes it: dropped whole (nothing parsed, the
// reason in *error) when it holds bytes that are not UTF-8, else decoded and parsed.
Parsed parse_datagram(std::string_view bytes, std::string* error = nullptr);

// Longest datagram taken; a longer one is dropped whole.
inline constexpr size_t MAX_DATAGRAM = 4096;
// Command words kept between two takes (one frame); more are dropped, so a flood of knob
// words cannot build a backlog that holds the instrument for seconds.
inline constexpr size_t MAX_CMDS_PER_TAKE = 32;

class UDPSource {
 public:
  UDPSource(std::string ip = "127.0.0.1", int port = 49052);
  ~UDPSource();   // stops the thread and waits for it (stop())
  UDPSource(const UDPSource&) = delete;
  UDPSource& operator=(const UDPSource&) = delete;

  // Takes datagrams only from these senders (before start); an empty list takes them from
  // whoever can reach the address. Others are dropped unread and counted on the console.
  void allow_only(plat::AllowList allow);

  // Starts the listener thread, which binds the port; an address that is not there yet
  // (or a port another program holds) is tried again every few seconds, with one line when
  // it fails and `bound_line` (or a line of its own) once it works. False, after printing
  // why, only for an address or port that can never work.
  bool start(std::string bound_line = {});
  // Everything gathered since the last call: fields plus "_cmds" (an array of words)
  // when any command arrived. Leaves an empty map behind.
  Value take();
  // Ends the listener thread and waits for it (a fraction of a second): a thread left
  // running at exit would parse datagrams with tables the exit is tearing down.
  void stop();
  // Whether the port is bound and the listener thread runs: false before start, while the
  // bind is still being tried, and once stop has taken effect.
  bool listening() const;
  // Why the port cannot be bound while that lasts, as the screen says it; empty otherwise.
  std::string bind_problem() const;

  // Merges one parsed datagram as the listener thread does (public for tests and the
  // embedding host). Command words beyond MAX_CMDS_PER_TAKE are dropped with a console
  // line.
  void merge(Parsed&& p);

 private:
  struct Shared;
  // The thread's body; it touches only its own socket and the shared state, never the
  // object, which may be gone by then.
  static void listen(std::unique_ptr<plat::DatagramListener> l, const std::shared_ptr<Shared>& sh);
  std::string ip_;
  int port_;
  plat::AllowList allow_;
  std::shared_ptr<Shared> shared_;   // outlives this object while the thread runs
  std::thread thread_;
};

}  // namespace ostra
