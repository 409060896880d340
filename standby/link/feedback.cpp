#include "standby/link/feedback.hpp"

#include <string>

#include "platform/console.hpp"
#include "platform/udp.hpp"

namespace ostra {

std::string UDP_IP = "127.0.0.1";
int FEEDBACK_PORT = 49053;

namespace {

bool is_ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool valid_port(int port) { return port > 0 && port <= 65535; }

}  // namespace

void send_feedback(std::string_view key, std::string_view value) {
  std::string text;
  text.reserve(key.size() + 1 + value.size());
  text.append(key).append("=").append(value);
  // The bridge reads feedback as ASCII; anything else would arrive garbled, so it is
  // not sent at all.
  if (!is_ascii(text) || !valid_port(FEEDBACK_PORT)) return;
  try {
    // Unbound and kept for the process, so every feedback datagram leaves from the same
    // source port. Only the frame loop's thread sends, so it needs no lock.
    static plat::UdpSocket sock;
    sock.send_to(UDP_IP, static_cast<uint16_t>(FEEDBACK_PORT), text);
  } catch (...) {
    // Feedback is fire and forget: a lost datagram costs nothing the next one won't fix.
  }
}

bool send_report(std::string_view text) {
  plat::UdpSocket sock;
  if (!sock.valid() || !sock.send_to(REPORT_IP, static_cast<uint16_t>(REPORT_PORT), text)) {
    plat::console_line("[Ostra] report failed: " + sock.error());
    return false;
  }
  plat::console_line("[Ostra] -> " + std::string(REPORT_IP) + ":" + std::to_string(REPORT_PORT) + "  " + std::string(text));
  return true;
}

}  // namespace ostra
