#include "platform/udp.hpp"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

namespace {

// The few places where Winsock and BSD sockets differ only in a name.
#ifdef _WIN32
constexpr UdpSocket::Handle NO_SOCKET = INVALID_SOCKET;
int last_error() { return WSAGetLastError(); }
void close_socket(UdpSocket::Handle h) { ::closesocket(h); }
constexpr int E_INTR = WSAEINTR;
constexpr int E_TIMEDOUT = WSAETIMEDOUT;
constexpr int E_WOULDBLOCK = WSAEWOULDBLOCK;
// A datagram sent earlier to a port nobody held comes back to Windows as an ICMP
// "unreachable", which the next receive reports as a reset; UDP has no connection to lose.
constexpr int E_PEER_GONE = WSAECONNRESET;
using io_size = int;
#else
constexpr UdpSocket::Handle NO_SOCKET = -1;
int last_error() { return errno; }
void close_socket(UdpSocket::Handle h) { ::close(h); }
constexpr int E_INTR = EINTR;
constexpr int E_TIMEDOUT = EAGAIN;
constexpr int E_WOULDBLOCK = EWOULDBLOCK;
constexpr int E_PEER_GONE = ECONNREFUSED;
using io_size = size_t;
#endif

// Winsock wants WSAStartup before its first call; once per process is enough, and the
// matching cleanup is left to process exit.
const std::string& sockets_ready() {
  static const std::string failure = [] {
#ifdef _WIN32
    WSADATA data;
    if (const int rc = WSAStartup(MAKEWORD(2, 2), &data); rc != 0) return "WSAStartup failed (" + std::to_string(rc) + ")";
#endif
    return std::string();
  }();
  return failure;
}

// The system's text for an error number. Windows gets the Linux wording for the errors a
// user meets (a port in use above all), so messages and tests read the same everywhere.
std::string describe(int e) {
#ifdef _WIN32
  switch (e) {
    case WSAEADDRINUSE: return "Address already in use";
    case WSAEADDRNOTAVAIL: return "Cannot assign requested address";
    case WSAEACCES: return "Permission denied";
    case WSAENETUNREACH: return "Network is unreachable";
    case WSAEHOSTUNREACH: return "No route to host";
    case WSAEMSGSIZE: return "Message too long";
    case WSAEINVAL: return "Invalid argument";
    default: break;
  }
  // The wide call: the system's text in any language, whatever the process code page.
  wchar_t wide[256] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 static_cast<DWORD>(e), 0, wide, 256, nullptr);
  char buf[768] = {};
  const int len = n == 0 ? 0
                         : WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), buf, sizeof buf, nullptr, nullptr);
  std::string text(buf, static_cast<size_t>(std::max(len, 0)));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return (text.empty() ? "socket error" : text) + " (" + std::to_string(e) + ")";
#else
  return std::strerror(e);
#endif
}

// The resolver's text for a getaddrinfo failure: Winsock reports those as socket errors.
std::string describe_resolver(int rc) {
#ifdef _WIN32
  return describe(rc);
#else
  return gai_strerror(rc);
#endif
}

std::string failed(const std::string& what, int e) { return what + ": " + describe(e); }

sockaddr_in to_sockaddr(Ipv4 ip, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(ip.value);
  return a;
}

// "" and dotted addresses without asking the resolver; names through it.
Parsed<Ipv4> resolve_for_socket(const std::string& ip) {
  if (ip.empty()) return Parsed<Ipv4>{Ipv4::any(), {}};
  return resolve_host(ip);
}

}  // namespace

namespace socket_detail {
const std::string& sockets_ready() { return plat::sockets_ready(); }
std::string describe(int e) { return plat::describe(e); }
}  // namespace socket_detail

Parsed<Ipv4> resolve_host(const std::string& host) {
  Parsed<Ipv4> out;
  if (auto ip = parse_ipv4(host)) return ip;
  // Refuses IPv6, numeric look-alikes and anything else that is no host name.
  if (const auto hp = parse_host_port(host, 1); !hp) {
    out.error = hp.error;
    return out;
  }
  if (const std::string& why = sockets_ready(); !why.empty()) {
    out.error = why;
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* res = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
  if (rc != 0 || !res) {
    std::string why = rc != 0 ? describe_resolver(rc) : "no answer";
    while (!why.empty() && (why.back() == ' ' || why.back() == '.' || why.back() == '\n')) why.pop_back();
    out.error = "cannot resolve '" + host + "' to an IPv4 address: " + why;
    if (res) ::freeaddrinfo(res);
    return out;
  }
  out.value = Ipv4{ntohl(reinterpret_cast<const sockaddr_in*>(res->ai_addr)->sin_addr.s_addr)};
  ::freeaddrinfo(res);
  return out;
}

Parsed<Endpoint> resolve_endpoint(std::string_view text, uint16_t default_port) {
  Parsed<Endpoint> out;
  const auto hp = parse_host_port(text, default_port);
  if (!hp) {
    out.error = hp.error;
    return out;
  }
  const auto ip = resolve_host(hp->host);
  if (!ip) {
    out.error = ip.error;
    return out;
  }
  out.value = Endpoint{*ip, hp->port};
  return out;
}

UdpSocket::UdpSocket() : fd_(NO_SOCKET) {
  if (const std::string& why = sockets_ready(); !why.empty()) {
    err_ = why;
    return;
  }
#ifdef _WIN32
  // Overlapped as socket() makes it: SO_RCVTIMEO is ignored on a socket without the flag.
  fd_ = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (fd_ != NO_SOCKET) {
    BOOL report_resets = FALSE;
    DWORD unused = 0;
    ::WSAIoctl(fd_, SIO_UDP_CONNRESET, &report_resets, sizeof report_resets, nullptr, 0, &unused, nullptr, nullptr);
  }
#else
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
#endif
  if (fd_ == NO_SOCKET) err_ = failed("socket", last_error());
}

UdpSocket::~UdpSocket() {
  if (fd_ != NO_SOCKET) close_socket(fd_);
}

UdpSocket::UdpSocket(UdpSocket&& o) noexcept
    : fd_(std::exchange(o.fd_, NO_SOCKET)), err_(std::move(o.err_)), buf_(std::move(o.buf_)) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept {
  if (this != &o) {
    if (fd_ != NO_SOCKET) close_socket(fd_);
    fd_ = std::exchange(o.fd_, NO_SOCKET);
    err_ = std::move(o.err_);
    buf_ = std::move(o.buf_);
  }
  return *this;
}

bool UdpSocket::valid() const { return fd_ != NO_SOCKET; }

bool UdpSocket::bind(const std::string& ip, uint16_t port) {
  if (!valid()) return false;
  const auto addr = resolve_for_socket(ip);
  if (!addr) {
    err_ = addr.error;
    return false;
  }
  if (bind(*addr, port)) return true;
  // Name the address as the caller wrote it.
  if (!ip.empty()) err_ = "bind " + ip + ":" + std::to_string(port) + err_.substr(std::min(err_.find(": "), err_.size()));
  return false;
}

bool UdpSocket::bind(Ipv4 ip, uint16_t port) {
  if (!valid()) return false;
#ifdef _WIN32
  // Windows lets a second socket bind a port another one holds unless the first claims it
  // exclusively; without this a second instance would quietly share the first one's data.
  BOOL exclusive = TRUE;
  ::setsockopt(fd_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
#endif
  // No SO_REUSEADDR: on Linux a UDP port is free again as soon as its holder exits, and
  // with the option a second instance would share the port and take the first one's data.
  const sockaddr_in addr = to_sockaddr(ip, port);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    err_ = failed("bind " + Endpoint{ip, port}.text(), last_error());
    return false;
  }
  return true;
}

uint16_t UdpSocket::local_port() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (!valid() || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

bool UdpSocket::set_recv_timeout(double seconds) {
  if (!valid()) return false;
  // Zero or less blocks for good (a zero time-out means "none" to both systems), so a tiny
  // positive value is kept at the smallest step instead of turning into "forever".
#ifdef _WIN32
  DWORD ms = 0;
  if (seconds > 0) ms = static_cast<DWORD>(std::clamp(std::ceil(seconds * 1000), 1.0, 4e9));
  const int rc = ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
#else
  timeval tv{};
  if (seconds > 0) {
    const double whole = std::floor(std::min(seconds, 1e9));
    tv.tv_sec = static_cast<time_t>(whole);
    tv.tv_usec = static_cast<suseconds_t>((std::min(seconds, 1e9) - whole) * 1e6);
    if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
  }
  const int rc = ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
#endif
  if (rc != 0) {
    err_ = failed("setsockopt(SO_RCVTIMEO)", last_error());
    return false;
  }
  return true;
}

UdpSocket::Received UdpSocket::recv(size_t max_bytes) {
  Received r;
  if (!valid()) return r;
  // Room for the largest IPv4 datagram, so the real length is known on every system (Linux
  // could say it through MSG_TRUNC; Windows cannot).
  if (buf_.empty()) buf_.resize(65536);
  sockaddr_in from{};
  while (true) {
    socklen_t len = sizeof from;
    const auto n = ::recvfrom(fd_, buf_.data(), static_cast<io_size>(buf_.size()), 0,
                              reinterpret_cast<sockaddr*>(&from), &len);
    if (n >= 0) {
      r.size = static_cast<size_t>(n);
      break;
    }
    const int e = last_error();
    if (e == E_INTR || e == E_PEER_GONE) continue;
    r.status = (e == E_TIMEDOUT || e == E_WOULDBLOCK) ? RecvStatus::Timeout : RecvStatus::Error;
    if (r.status == RecvStatus::Error) err_ = failed("recvfrom", e);
    return r;
  }
  r.status = RecvStatus::Ok;
  r.data.assign(buf_.data(), std::min(r.size, max_bytes));
  r.from = Ipv4{ntohl(from.sin_addr.s_addr)};
  r.from_ip = r.from.text();
  r.from_port = ntohs(from.sin_port);
  return r;
}

bool UdpSocket::send_to(const std::string& ip, uint16_t port, std::string_view data) {
  if (!valid()) return false;
  const auto addr = resolve_for_socket(ip);
  if (!addr) {
    err_ = addr.error;
    return false;
  }
  return send_to(Endpoint{*addr, port}, data);
}

bool UdpSocket::send_to(const Endpoint& to, std::string_view data) {
  if (!valid()) return false;
  const sockaddr_in addr = to_sockaddr(to.ip, to.port);
  while (true) {
    const auto n = ::sendto(fd_, data.data(), static_cast<io_size>(data.size()), 0,
                            reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    if (n >= 0) return true;
    if (last_error() == E_INTR) continue;
    err_ = failed("sendto", last_error());
    return false;
  }
}

}  // namespace plat
