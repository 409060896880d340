#include "platform/stream_client.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <algorithm>
#include <cmath>

namespace plat {

// Shared with udp.cpp: Winsock's start and the systems' error texts.
namespace socket_detail {
const std::string& sockets_ready();
std::string describe(int e);
}  // namespace socket_detail

namespace {

// The few places where Winsock and BSD sockets differ only in a name.
#ifdef _WIN32
using StSock = SOCKET;
constexpr StSock ST_NO_SOCK = INVALID_SOCKET;
int st_error() { return WSAGetLastError(); }
void st_close(StSock s) { ::closesocket(s); }
int st_poll(pollfd* p, int ms) { return ::WSAPoll(p, 1, ms); }
bool st_in_progress(int e) { return e == WSAEWOULDBLOCK || e == WSAEINPROGRESS; }
bool st_would_block(int e) { return e == WSAEWOULDBLOCK; }
bool st_interrupted(int e) { return e == WSAEINTR; }
bool st_nonblocking(StSock s) {
  u_long on = 1;
  return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
constexpr int ST_SEND_FLAGS = 0;
using st_size = int;
#else
using StSock = int;
constexpr StSock ST_NO_SOCK = -1;
int st_error() { return errno; }
void st_close(StSock s) { ::close(s); }
int st_poll(pollfd* p, int ms) { return ::poll(p, 1, ms); }
bool st_in_progress(int e) { return e == EINPROGRESS; }
bool st_would_block(int e) { return e == EAGAIN || e == EWOULDBLOCK; }
bool st_interrupted(int e) { return e == EINTR; }
bool st_nonblocking(StSock s) {
  const int flags = ::fcntl(s, F_GETFL, 0);
  return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
// A server gone away ends the stream with an error, not with SIGPIPE.
constexpr int ST_SEND_FLAGS = MSG_NOSIGNAL;
using st_size = size_t;
#endif

StSock st_sock(std::uintptr_t v) { return static_cast<StSock>(v); }

int st_millis(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
  return static_cast<int>(std::min(std::ceil(seconds * 1000.0), 60000.0));
}

std::string st_text(int e) { return socket_detail::describe(e); }

}  // namespace

StreamClient::~StreamClient() { close(); }

bool StreamClient::is_open() const { return sock_ != ~std::uintptr_t{0} || pipe_ != nullptr; }

void StreamClient::close() {
  if (sock_ != ~std::uintptr_t{0}) st_close(st_sock(sock_));
  sock_ = ~std::uintptr_t{0};
#ifdef _WIN32
  if (pipe_) ::CloseHandle(static_cast<HANDLE>(pipe_));
  if (event_) ::CloseHandle(static_cast<HANDLE>(event_));
#endif
  pipe_ = nullptr;
  event_ = nullptr;
  connected_ = false;
}

bool StreamClient::connect_tcp(const Endpoint& to) {
  close();
  if (const std::string& why = socket_detail::sockets_ready(); !why.empty()) {
    err_ = why;
    return false;
  }
  const StSock s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == ST_NO_SOCK) {
    err_ = st_text(st_error());
    return false;
  }
  sock_ = static_cast<std::uintptr_t>(s);
  if (!st_nonblocking(s)) {
    err_ = st_text(st_error());
    close();
    return false;
  }
  // Small packets go out at once: a pilot's change should not wait for the next one.
  int on = 1;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(to.port);
  a.sin_addr.s_addr = htonl(to.ip.value);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
    connected_ = true;
    return true;
  }
  const int e = st_error();
  if (st_in_progress(e)) return true;
  err_ = st_text(e);
  close();
  return false;
}

StreamClient::Status StreamClient::wait_for(short events, double seconds) {
  pollfd p{};
  p.fd = st_sock(sock_);
  p.events = events;
  const int n = st_poll(&p, st_millis(seconds));
  if (n == 0) return Status::Timeout;
  if (n < 0) {
    const int e = st_error();
    if (st_interrupted(e)) return Status::Timeout;
    err_ = st_text(e);
    return Status::Error;
  }
  return Status::Ok;
}

StreamClient::Status StreamClient::wait_connected(double seconds) {
  if (!is_open()) return Status::Error;
  if (connected_) return Status::Ok;
  if (const Status w = wait_for(POLLOUT, seconds); w != Status::Ok) return w;
  int so_error = 0;
  socklen_t len = sizeof so_error;
  ::getsockopt(st_sock(sock_), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &len);
  if (so_error != 0) {
    err_ = st_text(so_error);
    return Status::Error;
  }
  connected_ = true;
  return Status::Ok;
}

#ifdef _WIN32

bool StreamClient::connect_pipe(const std::string& name) {
  close();
  const HANDLE h = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    err_ = e == ERROR_FILE_NOT_FOUND ? std::string("no such pipe") : st_text(static_cast<int>(e));
    return false;
  }
  pipe_ = h;
  event_ = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event_) {
    err_ = st_text(static_cast<int>(::GetLastError()));
    close();
    return false;
  }
  connected_ = true;
  return true;
}

namespace {

// One overlapped transfer on the pipe, given up after `ms`: the bytes moved, or -1 when it
// failed, -2 when the pipe was closed.
long long st_pipe_io(HANDLE pipe, HANDLE event, bool reading, char* data, DWORD size, int ms, std::string& err) {
  OVERLAPPED ov{};
  ov.hEvent = event;
  ::ResetEvent(event);
  const BOOL done = reading ? ::ReadFile(pipe, data, size, nullptr, &ov) : ::WriteFile(pipe, data, size, nullptr, &ov);
  DWORD e = done ? ERROR_SUCCESS : ::GetLastError();
  if (!done && e == ERROR_IO_PENDING) {
    if (::WaitForSingleObject(event, static_cast<DWORD>(ms)) == WAIT_TIMEOUT) ::CancelIo(pipe);
    e = ERROR_SUCCESS;
  }
  DWORD moved = 0;
  if (e == ERROR_SUCCESS && !::GetOverlappedResult(pipe, &ov, &moved, TRUE)) e = ::GetLastError();
  // A message longer than the buffer comes in pieces; the rest is read next time.
  if (e == ERROR_SUCCESS || e == ERROR_MORE_DATA || e == ERROR_OPERATION_ABORTED) return moved;
  if (e == ERROR_BROKEN_PIPE || e == ERROR_PIPE_NOT_CONNECTED || e == ERROR_NO_DATA) return -2;
  err = st_text(static_cast<int>(e));
  return -1;
}

}  // namespace

#else

bool StreamClient::connect_pipe(const std::string&) {
  close();
  err_ = "named pipes are a Windows feature; give --simconnect HOST:PORT";
  return false;
}

#endif

StreamClient::Status StreamClient::read(std::string& out, size_t max_bytes, double seconds) {
  if (!is_open() || !connected_) return Status::Error;
  char buf[16384];
  const size_t want = std::min(max_bytes, sizeof buf);
#ifdef _WIN32
  if (pipe_) {
    const long long n = st_pipe_io(static_cast<HANDLE>(pipe_), static_cast<HANDLE>(event_), true, buf,
                                static_cast<DWORD>(want), st_millis(seconds), err_);
    if (n == -2) return Status::Closed;
    if (n < 0) return Status::Error;
    if (n == 0) return Status::Timeout;
    out.append(buf, static_cast<size_t>(n));
    return Status::Ok;
  }
#endif
  if (const Status w = wait_for(POLLIN, seconds); w != Status::Ok) return w;
  const auto n = ::recv(st_sock(sock_), buf, static_cast<st_size>(want), 0);
  if (n == 0) return Status::Closed;
  if (n < 0) {
    const int e = st_error();
    if (st_would_block(e) || st_interrupted(e)) return Status::Timeout;
    err_ = st_text(e);
    return Status::Error;
  }
  out.append(buf, static_cast<size_t>(n));
  return Status::Ok;
}

bool StreamClient::write(std::string_view data) {
  if (!is_open() || !connected_) {
    err_ = "not connected";
    return false;
  }
#ifdef _WIN32
  if (pipe_) {
    std::string copy(data);
    const long long n = st_pipe_io(static_cast<HANDLE>(pipe_), static_cast<HANDLE>(event_), false, copy.data(),
                                static_cast<DWORD>(copy.size()), 1000, err_);
    if (n == static_cast<long long>(copy.size())) return true;
    if (n >= 0) err_ = "the server does not take what is sent";
    if (n == -2) err_ = "the pipe was closed";
    return false;
  }
#endif
  while (!data.empty()) {
    const auto n = ::send(st_sock(sock_), data.data(), static_cast<st_size>(data.size()), ST_SEND_FLAGS);
    if (n < 0) {
      const int e = st_error();
      if (st_interrupted(e)) continue;
      // A full send buffer gets a moment to drain (a burst of requests can outrun a slow
      // network); a server that reads nothing at all does not hold the bridge.
      if (st_would_block(e)) {
        pollfd p{};
        p.fd = st_sock(sock_);
        p.events = POLLOUT;
        if (st_poll(&p, 2000) > 0) continue;
        err_ = "the server does not take what is sent";
        return false;
      }
      err_ = st_text(e);
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace plat
