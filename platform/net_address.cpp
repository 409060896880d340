#include "platform/net_address.hpp"

#include <algorithm>
#include <cctype>

namespace plat {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// Decimal digits without a leading zero (a lone "0" is fine), at most `max`.
std::optional<uint32_t> plain_decimal(std::string_view s, uint32_t max) {
  if (!all_digits(s) || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  for (const char c : s) v = v * 10 + static_cast<uint64_t>(c - '0');
  if (v > max) return std::nullopt;
  return static_cast<uint32_t>(v);
}

std::string quoted(std::string_view s) {
  // Shown back to the user: keep it short and printable.
  std::string out = "'";
  for (const char c : s.substr(0, 64)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  if (s.size() > 64) out += "...";
  return out + "'";
}

template <class T>
Parsed<T> refuse(std::string why) {
  Parsed<T> p;
  p.error = std::move(why);
  return p;
}

template <class T>
Parsed<T> accept(T v) {
  Parsed<T> p;
  p.value = std::move(v);
  return p;
}

bool looks_like_ipv6(std::string_view s) {
  return s.find('[') != std::string_view::npos || std::count(s.begin(), s.end(), ':') > 1;
}

// A label the resolver could still read as a number in one of the C library's old forms
// (decimal, octal or 0x hex): such a "name" would quietly turn into some other address.
bool numeric_label(std::string_view l) {
  if (all_digits(l)) return true;
  if (l.size() >= 2 && l[0] == '0' && (l[1] == 'x' || l[1] == 'X'))
    return std::all_of(l.begin() + 2, l.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  return false;
}

// Letters, digits and hyphens in dot-separated labels of 1..63 characters, 253 in all,
// and not made of numbers only.
bool valid_host_name(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  bool all_numeric = true;
  size_t start = 0;
  while (true) {
    const size_t dot = s.find('.', start);
    const std::string_view label = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (const char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    all_numeric = all_numeric && numeric_label(label);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return !all_numeric;
}

}  // namespace

std::string Ipv4::text() const {
  return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 255) + "." +
         std::to_string((value >> 8) & 255) + "." + std::to_string(value & 255);
}

std::string Endpoint::text() const { return ip.text() + ":" + std::to_string(port); }

static uint32_t mask_of(int prefix) { return prefix <= 0 ? 0 : prefix >= 32 ? ~0u : ~0u << (32 - prefix); }

bool Subnet::contains(Ipv4 a) const { return (a.value & mask_of(prefix)) == (base.value & mask_of(prefix)); }

std::string Subnet::text() const { return prefix == 32 ? base.text() : base.text() + "/" + std::to_string(prefix); }

Parsed<Ipv4> parse_ipv4(std::string_view text) {
  if (looks_like_ipv6(text)) return refuse<Ipv4>(quoted(text) + " is an IPv6 address; only IPv4 addresses are supported");
  const std::string why = quoted(text) + " is not an IPv4 address (four numbers 0-255 without leading zeros, e.g. 192.168.1.20)";
  uint32_t v = 0;
  size_t start = 0;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = text.find('.', start);
    if ((part < 3) == (dot == std::string_view::npos)) return refuse<Ipv4>(why);
    const auto n = plain_decimal(text.substr(start, part < 3 ? dot - start : std::string_view::npos), 255);
    if (!n) return refuse<Ipv4>(why);
    v = (v << 8) | *n;
    start = dot + 1;
  }
  return accept(Ipv4{v});
}

Parsed<uint16_t> parse_port(std::string_view text) {
  // Leading zeros are read as decimal, as --port reads them.
  const auto first = text.find_first_not_of('0');
  const std::string_view digits = first == std::string_view::npos ? std::string_view("0") : text.substr(first);
  const auto n = all_digits(text) ? plain_decimal(digits, 65535) : std::nullopt;
  if (!n || *n == 0) return refuse<uint16_t>(quoted(text) + " is not a port (a whole number 1-65535)");
  return accept(static_cast<uint16_t>(*n));
}

Parsed<Subnet> parse_subnet(std::string_view text) {
  const size_t slash = text.find('/');
  const auto ip = parse_ipv4(text.substr(0, slash));
  if (!ip) return refuse<Subnet>(ip.error);
  Subnet net{*ip, 32};
  if (slash != std::string_view::npos) {
    const auto p = plain_decimal(text.substr(slash + 1), 32);
    if (!p) return refuse<Subnet>(quoted(text) + " has a bad mask (after / a prefix length 0-32, e.g. 192.168.1.0/24)");
    net.prefix = static_cast<int>(*p);
  }
  if ((net.base.value & ~mask_of(net.prefix)) != 0) {
    const Subnet whole{Ipv4{net.base.value & mask_of(net.prefix)}, net.prefix};
    return refuse<Subnet>(quoted(text) + " names an address inside a network; write " + whole.text() +
                          " for the whole network or " + net.base.text() + " for the one computer");
  }
  return accept(net);
}

Parsed<HostPort> parse_host_port(std::string_view text, uint16_t default_port) {
  if (looks_like_ipv6(text)) return refuse<HostPort>(quoted(text) + " is an IPv6 address; only IPv4 addresses are supported");
  HostPort hp;
  const size_t colon = text.find(':');
  const std::string_view host = text.substr(0, colon);
  if (colon != std::string_view::npos) {
    const auto port = parse_port(text.substr(colon + 1));
    if (!port) return refuse<HostPort>(port.error);
    hp.port = *port;
  } else if (default_port == 0) {
    return refuse<HostPort>(quoted(text) + " has no port (write HOST:PORT, e.g. 192.168.1.20:49053)");
  } else {
    hp.port = default_port;
  }
  if (all_digits(host.substr(0, host.find('.'))) || host.find_first_not_of("0123456789.") == std::string_view::npos) {
    // Starts like a dotted address: it must be one, not a name the resolver might read
    // as some other number.
    const auto ip = parse_ipv4(host);
    if (!ip) return refuse<HostPort>(ip.error);
  } else if (!valid_host_name(host)) {
    return refuse<HostPort>(quoted(host) + " is neither an IPv4 address nor a host name");
  }
  hp.host = std::string(host);
  return accept(std::move(hp));
}

bool AllowList::allows(Ipv4 sender) const {
  return std::any_of(nets_.begin(), nets_.end(), [&](const Subnet& n) { return n.contains(sender); });
}

std::string AllowList::text() const {
  std::string out;
  for (const Subnet& n : nets_) out += (out.empty() ? "" : ", ") + n.text();
  return out;
}

Parsed<AllowList> parse_allow_list(const std::vector<std::string>& entries) {
  std::vector<Subnet> nets;
  if (entries.size() > MAX_ALLOW_ENTRIES)
    return refuse<AllowList>(std::to_string(entries.size()) + " entries, more than the " +
                             std::to_string(MAX_ALLOW_ENTRIES) + " an allow list may hold");
  for (const std::string& e : entries) {
    const auto n = parse_subnet(e);
    if (!n) return refuse<AllowList>(n.error);
    if (std::find(nets.begin(), nets.end(), *n) == nets.end()) nets.push_back(*n);
  }
  return accept(AllowList(std::move(nets)));
}

}  // namespace plat
