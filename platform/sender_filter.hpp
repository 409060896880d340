#pragma once
// Who may talk to a listener: the address it binds, the senders it takes datagrams from,
// and the count of the datagrams it drops from anyone else.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/net_address.hpp"

namespace plat {

struct ListenSettings {
  Ipv4 ip = Ipv4::loopback();
  AllowList allow;   // empty: whoever can reach the address
};

// Why a listener must not start with these settings, or nothing when it may. Beyond the
// loopback interface every computer on the network could drive the program, so an
// address there needs an allow list. `allow_hint` names the option or key to add.
std::optional<std::string> listen_refusal(const ListenSettings& s, const std::string& allow_hint = "--allow");

// A warning when the allow list admits every sender (an entry such as 0.0.0.0/0): it
// satisfies the rule above but filters nothing, which should not pass without a word.
std::optional<std::string> allow_warning(const AllowList& allow, const std::string& allow_hint = "--allow");

// Drops datagrams from senders outside the allow list before anything reads them, counts
// them per sender and reports the count at most once a minute (the first drop at once),
// through the non-blocking console. Not thread-safe: one per listener thread.
class SenderFilter {
 public:
  using Clock = std::chrono::steady_clock;
  // Lines read "{prefix}dropped N datagram(s) from 192.168.1.99 ... (not an allowed sender)".
  SenderFilter(AllowList allow, std::string prefix, Clock::duration period = std::chrono::minutes(1));

  // Whether the datagram from `sender` may be read. Also posts a count that fell due.
  bool admit(Ipv4 sender, Clock::time_point now = Clock::now());
  // Posts a count that fell due; for a listener's quiet moments (receive time-outs).
  void tick(Clock::time_point now = Clock::now());

  // The count line due at `now`, if any, and the slate cleaned (public for tests).
  std::optional<std::string> due(Clock::time_point now);
  uint64_t dropped() const { return total_; }

 private:
  static constexpr size_t MAX_NAMED = 4;   // senders named in a line; the rest are counted
  AllowList allow_;
  std::string prefix_;
  Clock::duration period_;
  uint64_t total_ = 0;
  std::vector<std::pair<Ipv4, uint64_t>> held_;   // since the last line, per sender
  uint64_t held_others_ = 0;                       // beyond MAX_NAMED senders
  std::optional<Clock::time_point> last_line_;
};

}  // namespace plat
