#pragma once
// IPv4 addresses, subnets and HOST:PORT texts as the user writes them on a command line or
// in a settings file. Parsing is strict and pure; resolving a name is in udp.hpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Ipv4 {
  uint32_t value = 0;   // host byte order: 127.0.0.1 is 0x7f000001

  static constexpr Ipv4 loopback() { return Ipv4{0x7f000001u}; }
  static constexpr Ipv4 any() { return Ipv4{0}; }
  bool is_any() const { return value == 0; }
  bool is_loopback() const { return (value >> 24) == 127; }   // all of 127.0.0.0/8
  std::string text() const;
  friend bool operator==(Ipv4, Ipv4) = default;
};

struct Endpoint {
  Ipv4 ip;
  uint16_t port = 0;
  std::string text() const;   // "192.168.1.20:49053"
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// ADDR/PREFIX, e.g. 192.168.1.0/24; a lone address is a /32.
struct Subnet {
  Ipv4 base;
  int prefix = 32;
  bool contains(Ipv4 a) const;
  std::string text() const;
  friend bool operator==(const Subnet&, const Subnet&) = default;
};

// A parse result: the value, or why the text was refused (a sentence for the user).
template <class T>
struct Parsed {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
  const T& operator*() const { return *value; }
  const T* operator->() const { return &*value; }
};

// Four decimal numbers 0..255 joined by dots, nothing else: no leading zeros (which the C
// library reads as octal), no hex, no shortened forms such as 127.1, no blanks.
Parsed<Ipv4> parse_ipv4(std::string_view text);
// A decimal port 1..65535.
Parsed<uint16_t> parse_port(std::string_view text);
// ADDR or ADDR/PREFIX (0..32); the address must have no bits set beyond the prefix, so
// 192.168.1.20/24 is refused rather than silently widened to a whole network.
Parsed<Subnet> parse_subnet(std::string_view text);

// HOST or HOST:PORT split apart, the host not yet resolved. The host is a dotted IPv4
// address or a host name; IPv6 addresses are refused. Without a port the default is used;
// a default of 0 makes the port required.
struct HostPort {
  std::string host;
  uint16_t port = 0;
  friend bool operator==(const HostPort&, const HostPort&) = default;
};
Parsed<HostPort> parse_host_port(std::string_view text, uint16_t default_port = 0);

// The senders a listener takes datagrams from. Empty means everyone who can reach it.
class AllowList {
 public:
  AllowList() = default;
  explicit AllowList(std::vector<Subnet> nets) : nets_(std::move(nets)) {}
  bool empty() const { return nets_.empty(); }
  bool allows(Ipv4 sender) const;
  const std::vector<Subnet>& nets() const { return nets_; }
  std::string text() const;   // "192.168.1.20, 10.0.0.0/8"

 private:
  std::vector<Subnet> nets_;
};

// An allow list names a few computers or networks; a longer one is refused, so that checking
// a sender stays cheap and building the list cannot take long.
inline constexpr size_t MAX_ALLOW_ENTRIES = 256;

// Parses every entry; the first bad one is the error, and so are more than
// MAX_ALLOW_ENTRIES of them.
Parsed<AllowList> parse_allow_list(const std::vector<std::string>& entries);

}  // namespace plat
