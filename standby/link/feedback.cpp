#include "standby/link/feedback.hpp"

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/console.hpp"
#include "platform/udp.hpp"
#include "standby/model/ostra.hpp"

namespace ostra {

std::string UDP_IP = "127.0.0.1";
int FEEDBACK_PORT = 49053;
std::optional<plat::Endpoint> FEEDBACK_TO;
plat::Endpoint REPORT_TO{plat::Ipv4::loopback(), static_cast<uint16_t>(REPORT_PORT)};
std::optional<plat::Ipv4> SEND_FROM;
bool TAG_UNIT = false;

namespace {

bool is_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool valid_port(int port) { return port > 0 && port <= 65535; }

// A socket that leaves from SEND_FROM when one is set. Should that bind fail, the system
// picks the source and the datagram still goes.
plat::UdpSocket sending_socket() {
  plat::UdpSocket sock;
  if (SEND_FROM && sock.valid()) sock.bind(*SEND_FROM, 0);
  return sock;
}

// Whether feedback gets out, said once when sending starts failing (an address that
// cannot be reached, a network that is down) and once when it works again, with a count
// of those lost at most once a minute in between: the knob may turn many times a second.
class SendHealth {
 public:
  using Clock = std::chrono::steady_clock;
  void failed(const std::string& to, const std::string& why, Clock::time_point now = Clock::now()) {
    ++lost_;
    if (!failing_) {
      failing_ = true;
      said_ = now;
      plat::console_line("[Ostra] feedback to " + to + " cannot be sent: " + why +
                         "; lost until it can (said again then)");
      return;
    }
    if (now - said_ >= std::chrono::minutes(1)) {
      said_ = now;
      plat::console_line("[Ostra] feedback to " + to + " still cannot be sent (" + why + "): " +
                         std::to_string(lost_) + " lost so far");
    }
  }
  void sent(const std::string& to) {
    if (!failing_) return;
    plat::console_line("[Ostra] feedback to " + to + " is sent again (" + std::to_string(lost_) + " lost)");
    failing_ = false;
    lost_ = 0;
  }

 private:
  bool failing_ = false;
  uint64_t lost_ = 0;
  Clock::time_point said_{};
};

}  // namespace

std::string unit_field() { return TAG_UNIT ? ";UNIT=" + UNIT_ID : std::string(); }

void send_feedback(std::string_view key, std::string_view value) {
  std::string text;
  text.reserve(key.size() + value.size() + 16);
  text.append(key).append("=").append(value).append(unit_field());
  // The bridge reads feedback as ASCII; anything else would arrive garbled, so it is
  // not sent at all.
  if (!is_ascii(text) || (!FEEDBACK_TO && !valid_port(FEEDBACK_PORT))) return;
  try {
    // Unbound (or bound to SEND_FROM) and kept for the process, so every feedback datagram
    // leaves from the same source port. Only the frame loop's thread sends, so it needs
    // no lock.
    static plat::UdpSocket sock = sending_socket();
    static SendHealth health;
    const bool ok = FEEDBACK_TO ? sock.send_to(*FEEDBACK_TO, text)
                                : sock.send_to(UDP_IP, static_cast<uint16_t>(FEEDBACK_PORT), text);
    const std::string to = FEEDBACK_TO ? FEEDBACK_TO->text() : UDP_IP + ":" + std::to_string(FEEDBACK_PORT);
    if (ok) health.sent(to);
    else health.failed(to, sock.error().empty() ? "no socket" : sock.error());
  } catch (...) {
    // Feedback is fire and forget: a lost datagram costs nothing the next one won't fix.
  }
}

bool send_report(std::string_view line) {
  const std::string text = std::string(line) + unit_field();
  plat::UdpSocket sock = sending_socket();
  if (!sock.valid() || !sock.send_to(REPORT_TO, text)) {
    plat::console_line("[Ostra] report failed: " + sock.error());
    return false;
  }
  plat::console_line("[Ostra] -> " + REPORT_TO.text() + "  " + text);
  return true;
}

}  // namespace ostra
