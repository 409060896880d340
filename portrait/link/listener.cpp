#include "portrait/link/listener.hpp"

#include "platform/console.hpp"
#include "platform/udp_listen.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <thread>
#include <cmath>
#include <string>
#include <unordered_map>

namespace pelion {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view strip(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of a run of digits starting at i.
size_t digits_at(std::string_view s, size_t i) {
  size_t n = 0;
  while (i + n < s.size() && is_digit(s[i + n])) ++n;
  return n;
}

std::optional<long long> read_integer(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (digits_at(s, i) == 0 || i + digits_at(s, i) != s.size()) return std::nullopt;
  const bool neg = s[0] == '-';
  long long v = 0;
  // from_chars takes no '+' and reads the minus itself.
  const char* first = s.data() + (neg ? 0 : i);
  auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;   // out of range
  return v;
}

// The power of ten of a decimal number's leading digit (digits, point, exponent; no sign),
// held to +-100000 so that a long exponent cannot overflow it: 1e400 and "1" with 400
// zeros both give 400, "0.001" gives -3. Zero gives a large negative.
long long decimal_magnitude(std::string_view s) {
  const size_t e = s.find_first_of("eE");
  const std::string_view mant = s.substr(0, e);
  long long exp = 0;
  if (e != std::string_view::npos) {
    size_t j = e + 1;
    const bool neg = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    for (; j < s.size(); ++j) exp = std::min(100000LL, exp * 10 + (s[j] - '0'));
    if (neg) exp = -exp;
  }
  const size_t point = std::min(mant.find('.'), mant.size());
  const size_t first = mant.find_first_of("123456789");
  if (first == std::string_view::npos) return -1000000;
  const long long lead = first < point ? static_cast<long long>(point - first - 1) : -static_cast<long long>(first - point);
  return lead + exp;
}

// Decimal syntax only: no "nan", "inf" or hexadecimal forms.
std::optional<double> read_real(std::string_view s) {
  size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  const size_t start = i;
  const size_t int_digits = digits_at(s, i);
  i += int_digits;
  size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    frac_digits = digits_at(s, i + 1);
    i += 1 + frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (digits_at(s, j) == 0) return std::nullopt;
    i = j + digits_at(s, j);
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), v);
  if (ptr != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Overflow is not a usable number, however it is written; underflow reads as zero.
    if (decimal_magnitude(s.substr(start)) >= 0) return std::nullopt;
    v = 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return s[0] == '-' ? -v : v;
}

}  // namespace

StateValue type_value(std::string_view key, std::string_view raw) {
  const std::string_view v = strip(raw);
  if (is_int_field(key)) {
    if (auto n = read_integer(v)) return StateValue(std::in_place_type<long long>, *n);
  } else if (auto r = read_real(v)) {
    return StateValue(std::in_place_type<double>, *r);
  }
  return StateValue(std::in_place_type<std::string>, std::string(v));
}

std::optional<size_t> utf8_error_at(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = s[i];
    size_t len;
    unsigned lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) { len = 3; if (c == 0xE0) lo = 0xA0; if (c == 0xED) hi = 0x9F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 4; if (c == 0xF0) lo = 0x90; if (c == 0xF4) hi = 0x8F; }
    else return i;
    if (i + len > n) return i;
    if (s[i + 1] < lo || s[i + 1] > hi) return i;
    for (size_t k = 2; k < len; ++k)
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return i;
    i += len;
  }
  return std::nullopt;
}

ParsedDatagram parse_datagram(std::string_view bytes) {
  ParsedDatagram out;
  if (bytes.size() > MAX_DATAGRAM) {
    out.error = "datagram longer than " + std::to_string(MAX_DATAGRAM) + " bytes";
    return out;
  }
  if (auto bad = utf8_error_at(bytes)) {
    out.error = "invalid UTF-8 at byte " + std::to_string(*bad);
    return out;
  }
  // Position of each key in the batch, so a datagram of many distinct keys merges in
  // linear time. The views point into bytes, which outlives the loop.
  std::unordered_map<std::string_view, size_t> at;
  size_t pos = 0;
  while (pos <= bytes.size()) {
    size_t bar = bytes.find('|', pos);
    if (bar == std::string_view::npos) bar = bytes.size();
    const std::string_view piece = bytes.substr(pos, bar - pos);
    pos = bar + 1;
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = strip(piece.substr(0, eq));
    StateValue value = type_value(key, piece.substr(eq + 1));
    const auto [it, fresh] = at.try_emplace(key, out.batch.size());
    if (fresh) {
      out.batch.emplace_back(std::string(key), std::move(value));
    } else {
      out.batch[it->second].second = std::move(value);
    }
  }
  return out;
}

const std::shared_ptr<plat::BindStatus>& listener_status() {
  static const auto status = std::make_shared<plat::BindStatus>();
  return status;
}

namespace {

plat::ListenPlan listen_plan(uint16_t port, const plat::ListenSettings& net, bool stoppable) {
  plat::ListenPlan plan;
  plan.ip = net.ip;
  plan.port = port;
  plan.allow = net.allow;
  plan.prefix = "[UDP] ";
  plan.bind_failed = "[UDP] Error: ";
  // One byte more than the limit shows whether the sender went over it.
  plan.max_bytes = MAX_DATAGRAM + 1;
  // The time-out lets a stop take effect and the count of a flood's end come out.
  plan.wake_seconds = stoppable ? 0.1 : 1.0;
  plan.status = listener_status();
  return plan;
}

// The receive loop on a bound listener until stop turns true.
void serve_datagrams(plat::DatagramListener& l, StateStore& store, const std::atomic<bool>& stop) {
  // Error lines are rate-limited and handed to the console's own thread: a flood of bad
  // datagrams, or an output pipe nobody reads, must never hold up the next good one.
  plat::LineLimiter errors("[UDP] Error: ", "dropped datagrams");
  const auto on_datagram = [&](const plat::UdpSocket::Batch::Item& d) {
    // A cut datagram holds MAX_DATAGRAM + 1 bytes, which the parser drops as too long.
    ParsedDatagram p = parse_datagram(d.data);
    if (p.error) {
      errors.post("[UDP] Error: " + *p.error);
      return;
    }
    store.set_state(p.batch);
  };
  while (!stop.load()) {
    l.serve(stop, on_datagram, [&] { errors.post_tick(); });
    if (stop.load()) break;
    // A failing socket is said (rate-limited) and read again after a pause.
    errors.post("[UDP] Error: " + l.error());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

void _udp_listener(uint16_t port, StateStore& store, const std::atomic<bool>* stop, plat::ListenSettings net) {
  static const std::atomic<bool> never{false};
  const std::atomic<bool>& until = stop ? *stop : never;
  plat::DatagramListener l(listen_plan(port, net, stop != nullptr));
  // An address that is not there yet (a panel computer's network coming up after the
  // program) is tried again every few seconds; the instrument waits for data meanwhile.
  if (!l.bind(until)) return;
  serve_datagrams(l, store, until);
}

Listener::Listener(uint16_t port, StateStore& store, plat::ListenSettings net)
    : port_(port), store_(store), net_(std::move(net)) {}

Listener::~Listener() { stop(); }

bool Listener::start() {
  if (thread_.joinable()) return true;
  auto l = std::make_unique<plat::DatagramListener>(listen_plan(port_, net_, true));
  if (!l->try_bind()) return false;
  port_ = l->port();
  stop_ = false;
  thread_ = std::thread([this, l = std::move(l)] { serve_datagrams(*l, store_, stop_); });
  return true;
}

void Listener::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace pelion
