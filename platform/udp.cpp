#include "platform/udp.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace plat {

namespace {

std::string errno_text(const char* what, int e) {
  return std::string(what) + ": " + std::strerror(e);
}

// Resolves a dotted address or host name to an IPv4 address; "" means any address.
bool resolve(const std::string& ip, uint16_t port, sockaddr_in* out, std::string* err) {
  *out = {};
  out->sin_family = AF_INET;
  out->sin_port = htons(port);
  if (ip.empty()) {
    out->sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  if (inet_pton(AF_INET, ip.c_str(), &out->sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  if (const int rc = getaddrinfo(ip.c_str(), nullptr, &hints, &res); rc != 0 || !res) {
    *err = "cannot resolve " + ip + ": " + gai_strerror(rc);
    return false;
  }
  out->sin_addr = reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr;
  freeaddrinfo(res);
  return true;
}

}  // namespace

UdpSocket::UdpSocket() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) err_ = errno_text("socket", errno);
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

UdpSocket::UdpSocket(UdpSocket&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), err_(std::move(o.err_)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
    err_ = std::move(o.err_);
  }
  return *this;
}

bool UdpSocket::bind(const std::string& ip, uint16_t port) {
  if (fd_ < 0) return false;
  // No SO_REUSEADDR: on Linux a UDP port is free again as soon as its holder exits, and
  // with the option a second instance would share the port and take the first one's data.
  sockaddr_in addr;
  if (!resolve(ip, port, &addr, &err_)) return false;
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    err_ = errno_text(("bind " + ip + ":" + std::to_string(port)).c_str(), errno);
    return false;
  }
  return true;
}

uint16_t UdpSocket::local_port() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

bool UdpSocket::set_recv_timeout(double seconds) {
  if (fd_ < 0) return false;
  // Zero or less blocks for good (a zero timeval means "no timeout" to the kernel), so a
  // tiny positive value is kept at one microsecond instead of turning into "forever".
  timeval tv{};
  if (seconds > 0) {
    const double whole = std::floor(seconds);
    tv.tv_sec = static_cast<time_t>(whole);
    tv.tv_usec = static_cast<suseconds_t>((seconds - whole) * 1e6);
    if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
  }
  if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
    err_ = errno_text("setsockopt(SO_RCVTIMEO)", errno);
    return false;
  }
  return true;
}

UdpSocket::Received UdpSocket::recv(size_t max_bytes) {
  Received r;
  if (fd_ < 0) {
    r.status = RecvStatus::Error;
    return r;
  }
  std::vector<char> buf(std::max<size_t>(max_bytes, 1));
  sockaddr_in from{};
  socklen_t len = sizeof from;
  ssize_t n;
  do {
    // MSG_TRUNC makes Linux report the datagram's real length even when it was cut.
    n = ::recvfrom(fd_, buf.data(), buf.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int e = errno;
    if (e == EAGAIN || e == EWOULDBLOCK) {
      r.status = RecvStatus::Timeout;
    } else {
      r.status = RecvStatus::Error;
      err_ = errno_text("recvfrom", e);
    }
    return r;
  }
  r.status = RecvStatus::Ok;
  r.size = static_cast<size_t>(n);
  r.data.assign(buf.data(), std::min(r.size, max_bytes));
  char ip[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &from.sin_addr, ip, sizeof ip)) r.from_ip = ip;
  r.from_port = ntohs(from.sin_port);
  return r;
}

bool UdpSocket::send_to(const std::string& ip, uint16_t port, std::string_view data) {
  if (fd_ < 0) return false;
  sockaddr_in addr;
  if (!resolve(ip, port, &addr, &err_)) return false;
  ssize_t n;
  do {
    n = ::sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&addr),
                 sizeof addr);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    err_ = errno_text("sendto", errno);
    return false;
  }
  return true;
}

}  // namespace plat
