#include "platform/sender_filter.hpp"

#include <algorithm>

#include "platform/console.hpp"

namespace plat {

std::optional<std::string> listen_refusal(const ListenSettings& s, const std::string& allow_hint) {
  if (s.ip.is_loopback() || !s.allow.empty()) return std::nullopt;
  const std::string where = s.ip.is_any() ? "0.0.0.0 (every interface)" : s.ip.text();
  return "refusing to listen on " + where +
         " without an allow list: any computer on that network could send it data and commands. Name the "
         "computers that may send with " +
         allow_hint + " ADDR[/MASK], e.g. " + allow_hint + " 192.168.1.20 or " + allow_hint + " 192.168.1.0/24";
}

std::optional<std::string> allow_warning(const AllowList& allow, const std::string& allow_hint) {
  for (const Subnet& n : allow.nets()) {
    if (n.prefix != 0) continue;
    return allow_hint + " " + n.text() + " admits every sender on every network: any computer that can reach " +
           "the address may send data and commands. Name the computers that may send instead, e.g. " + allow_hint +
           " 192.168.1.20";
  }
  return std::nullopt;
}

SenderFilter::SenderFilter(AllowList allow, std::string prefix, Clock::duration period)
    : allow_(std::move(allow)), prefix_(std::move(prefix)), period_(period) {}

bool SenderFilter::admit(Ipv4 sender, Clock::time_point now) {
  if (allow_.empty() || allow_.allows(sender)) {
    if (!held_.empty() || held_others_ != 0) tick(now);
    return true;
  }
  ++total_;
  auto it = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == sender; });
  if (it != held_.end()) {
    ++it->second;
  } else if (held_.size() < MAX_NAMED) {
    held_.emplace_back(sender, 1);
  } else {
    ++held_others_;
  }
  tick(now);
  return false;
}

void SenderFilter::tick(Clock::time_point now) {
  if (auto line = due(now)) console_line(std::move(*line));
}

std::optional<std::string> SenderFilter::due(Clock::time_point now) {
  if (held_.empty() && held_others_ == 0) return std::nullopt;
  if (last_line_ && now - *last_line_ < period_) return std::nullopt;
  uint64_t n = held_others_;
  std::string from;
  for (const auto& [ip, count] : held_) {
    n += count;
    from += (from.empty() ? "" : ", ") + ip.text() + (held_.size() > 1 ? " (" + std::to_string(count) + ")" : "");
  }
  if (held_others_ != 0) from += " and " + std::to_string(held_others_) + " from other senders";
  std::string line = prefix_ + "dropped " + std::to_string(n) + (n == 1 ? " datagram" : " datagrams") + " from " +
                     from + " (not an allowed sender)";
  if (last_line_) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - *last_line_).count();
    line += " in the last " + std::to_string(secs) + " s";
  }
  held_.clear();
  held_others_ = 0;
  last_line_ = now;
  return line;
}

}  // namespace plat
