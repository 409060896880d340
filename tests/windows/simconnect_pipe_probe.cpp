// The bridge's named-pipe stream under Wine: a pipe server here plays a SimConnect server's
// first exchange (the client's open in, the answer out, the server gone) while the bridge's
// StreamClient is the client. Prints one line a check, "ok ..." or "FAIL ...", and exits 1
// on a failure.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/stream_client.hpp"

namespace {

int failures = 0;

void check(bool ok, const char* what, const std::string& detail = "") {
  const bool tell = !ok && !detail.empty();
  std::printf("%s  %s%s%s\n", ok ? "ok  " : "FAIL", what, tell ? ": " : "", tell ? detail.c_str() : "");
  if (!ok) ++failures;
}

std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

}  // namespace

int main() {
  using Status = plat::StreamClient::Status;
  const std::string name = R"(\\.\pipe\sim-bridge-probe-)" + std::to_string(::GetCurrentProcessId());
  plat::StreamClient c;
  check(!c.connect_pipe(name) && c.error() == "no such pipe", "no pipe yet is told as such", c.error());

  const HANDLE server = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536,
                                           0, nullptr);
  check(server != INVALID_HANDLE_VALUE, "the server's pipe is created");
  if (server == INVALID_HANDLE_VALUE) return 1;
  check(c.connect_pipe(name), "the client opens the pipe", c.error());
  ::ConnectNamedPipe(server, nullptr);
  check(c.wait_connected(1.0) == Status::Ok, "connected at once");

  // A client packet of SimConnect's shape goes through whole.
  const std::string open = le32(24) + le32(5) + le32(0xF0000001) + le32(1) + std::string("sim-brid", 8);
  check(c.write(open), "the open is written", c.error());
  char buf[256] = {};
  DWORD n = 0;
  check(::ReadFile(server, buf, sizeof buf, &n, nullptr) && std::string(buf, n) == open, "the server reads it whole");

  // A server message longer than one read comes in pieces and nothing is lost.
  const std::string answer = le32(308) + le32(5) + le32(2) + std::string(296, 'K');
  check(::WriteFile(server, answer.data(), static_cast<DWORD>(answer.size()), &n, nullptr), "the answer is sent");
  std::string got;
  while (got.size() < answer.size() && c.read(got, 100, 5.0) == Status::Ok) {
  }
  check(got == answer, "the answer arrives whole, in pieces of 100", std::to_string(got.size()) + " bytes");
  check(c.read(got, 100, 0.05) == Status::Timeout, "a quiet pipe ends the wait");

  ::DisconnectNamedPipe(server);
  ::CloseHandle(server);
  check(c.read(got, 100, 5.0) == Status::Closed, "the server's end is seen as closed", c.error());
  check(!c.write(open), "nothing is written to a closed pipe");
  return failures == 0 ? 0 : 1;
}
