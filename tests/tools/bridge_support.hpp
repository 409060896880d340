#pragma once
// Helpers for the tests that run the bridge program: free ports, the bridge's console,
// and the datagrams it sends to the instruments.
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp.hpp"
#include "support/process.hpp"

namespace bridge_test {

using namespace std::chrono_literals;

inline const std::string kBridge = std::string(TEST_BIN_DIR) + "/sim-bridge";

inline uint16_t free_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

// Waits until the child's output matches, and gives the first group of the match.
inline std::string wait_for(const e2e::Child& c, const std::regex& re, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::smatch m;
  while (std::chrono::steady_clock::now() < end) {
    const std::string out = c.output();
    if (std::regex_search(out, m, re)) return m.size() > 1 ? m[1].str() : m[0].str();
    std::this_thread::sleep_for(50ms);
  }
  return "";
}

// Everything that arrives on one loopback port until `quiet` passes without a datagram.
inline std::vector<std::string> gather(plat::UdpSocket& s, std::chrono::milliseconds quiet) {
  std::vector<std::string> out;
  s.set_recv_timeout(std::chrono::duration<double>(quiet).count());
  while (true) {
    auto r = s.recv(65536);
    if (r.status != plat::UdpSocket::RecvStatus::Ok) break;
    out.push_back(r.data);
  }
  return out;
}

// Everything that arrives on one loopback port within `span`, for a sender that never
// falls quiet.
inline std::vector<std::string> collect(plat::UdpSocket& s, std::chrono::milliseconds span) {
  std::vector<std::string> out;
  const auto end = std::chrono::steady_clock::now() + span;
  s.set_recv_timeout(0.05);
  while (std::chrono::steady_clock::now() < end) {
    auto r = s.recv(65536);
    if (r.status == plat::UdpSocket::RecvStatus::Ok) out.push_back(std::move(r.data));
  }
  return out;
}

// Stand-ins for the two instruments, on ports of their own.
struct Instruments {
  plat::UdpSocket standby, portrait;
  Instruments() {
    standby.bind("127.0.0.1", 0);
    portrait.bind("127.0.0.1", 0);
  }
  // Feedback is heard on `feedback` (0: any free port, nothing heard).
  std::vector<std::string> args(uint16_t feedback = 0) const {
    return {"--standby-port", std::to_string(standby.local_port()), "--portrait-port",
            std::to_string(portrait.local_port()), "--feedback-port", std::to_string(feedback), "--report-port", "0"};
  }
};

inline std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace bridge_test
