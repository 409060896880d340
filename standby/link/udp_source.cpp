#include "standby/link/udp_source.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/console.hpp"
#include "platform/udp.hpp"
#include "platform/udp_listen.hpp"

namespace ostra {

const std::vector<KeyMapEntry> KEYMAP = {
    {"PITCH", "pitch", ReadAs::Number},
    {"ROLL", "roll", ReadAs::Number},
    {"SLIP", "slip", ReadAs::Number},
    {"IAS", "ias", ReadAs::Number},
    {"TAS", "tas", ReadAs::Number},
    {"ALT", "alt", ReadAs::Number},
    {"VSI", "vsi", ReadAs::Number},
    {"HDG", "hdg", ReadAs::Number},
    {"TRK", "trk", ReadAs::Number},
    {"GS", "gs", ReadAs::Number},
    {"OAT", "oat", ReadAs::Number},
    {"BARO", "baro", ReadAs::Number},  // inches of mercury
    {"STD", "std", ReadAs::Flag},
    {"SELALT", "sel_alt", ReadAs::Number},
    {"SELHDG", "sel_hdg", ReadAs::Number},
    {"PWR", "power", ReadAs::Flag},
    {"PAGE", "page", ReadAs::Text},
    {"TURNRATE", "turn_rate", ReadAs::Number},
    {"ALTALERT", "alt_alert", ReadAs::Flag},
    {"APON", "ap_on", ReadAs::Flag},
    {"APFLASH", "ap_flash", ReadAs::Flag},
    {"FD", "fd_on", ReadAs::Flag},
    {"FDDUAL", "fd_dual", ReadAs::Flag},
    {"FDPITCH", "fd_pitch", ReadAs::Number},
    {"FDROLL", "fd_roll", ReadAs::Number},
    {"LATACT", "lat_active", ReadAs::Text},
    {"LATARM", "lat_armed", ReadAs::Text},
    {"VERTACT", "vert_active", ReadAs::Text},
    {"VERTARM", "vert_armed", ReadAs::Text},
    {"VERTREF", "vert_ref", ReadAs::Text},
    {"VSREF", "vs_ref", ReadAs::Number},
    {"NAVSRC", "nav_src", ReadAs::Text},
    {"CDI", "cdi", ReadAs::Number},
    {"GSI", "gsi", ReadAs::Number},
    {"CRS", "crs", ReadAs::Number},
    {"OBS", "obs", ReadAs::Number},
    {"DIST", "dist", ReadAs::Number},
    {"CDISCALE", "cdi_scale", ReadAs::Text},
    {"BRG1", "brg1", ReadAs::Text},
    {"BRG2", "brg2", ReadAs::Text},
    {"BRG1DEG", "brg1_deg", ReadAs::Number},
    {"BRG2DEG", "brg2_deg", ReadAs::Number},
};

const KeyMapEntry* keymap_find(std::string_view upper_key) {
  for (const auto& e : KEYMAP)
    if (upper_key == e.key) return &e;
  return nullptr;
}

namespace {

// ASCII white space, including the separator controls 0x1C-0x1F, which the string
// stripping of common bridge languages also removes.
bool is_blank(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && is_blank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_command_key(std::string_view upper_key) {
  return upper_key == "CMD" || upper_key == "BTN" || upper_key == "KEY";
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Copies a run of digits with single underscores between them (as in "1_000") into out,
// without the underscores. Returns false when there is no digit or an underscore is
// misplaced.
bool take_digits(std::string_view s, size_t& i, std::string& out) {
  if (i >= s.size() || !is_digit(s[i])) return false;
  while (i < s.size()) {
    if (is_digit(s[i])) {
      out += s[i++];
    } else if (s[i] == '_' && i + 1 < s.size() && is_digit(s[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return true;
}

// Reads a whole text as a real number in the usual decimal notation: sign, digits,
// point, exponent. Infinities and NaN are refused: one of them in a field would poison
// every calculation the drawing makes from it, and the bridge never means them.
std::optional<double> read_number(std::string_view s) {
  std::string clean;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') clean += '-';
    ++i;
  }
  const bool int_part = take_digits(s, i, clean);
  bool frac_part = false;
  if (i < s.size() && s[i] == '.') {
    clean += s[i++];
    frac_part = take_digits(s, i, clean);
  }
  if (!int_part && !frac_part) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    if (!take_digits(s, i, clean)) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;

  double v = 0.0;
  const auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves v alone when out of range; strtod tells overflow (infinite,
    // refused below) from underflow (a tiny or zero value, which is fine).
    v = std::strtod(clean.c_str(), nullptr);
  } else if (ec != std::errc() || end != clean.data() + clean.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Command words are handled as text, so a number or other value in a JSON command list
// becomes its JSON text rather than being lost.
std::string command_text(const Value& v) {
  return v.is_string() ? v.get<std::string>() : v.dump();
}

bool is_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '+' ||
         c == '-';
}

// A bare token that stands for a number JSON cannot hold: NaN or an infinity as common
// encoders write them, or a decimal number too large for a double.
bool non_finite_token(std::string_view t) {
  std::string w = lower(t);
  if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.erase(0, 1);
  if (w == "nan" || w == "inf" || w == "infinity") return true;
  if (t.empty() || !(t[0] == '-' || is_digit(t[0]))) return false;
  const auto n = read_number(t);
  return !n && std::isinf(std::strtod(std::string(t).c_str(), nullptr));
}

// Puts quotes around the tokens non_finite_token names, outside JSON strings, so that the
// datagram's other members still apply and the field they name is marked invalid.
std::string quote_non_finite(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  bool in_string = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (in_string) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') in_string = false;
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = true;
      out += c;
      ++i;
      continue;
    }
    if (!is_word_char(c)) {
      out += c;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && is_word_char(text[j])) ++j;
    const std::string_view token = text.substr(i, j - i);
    if (non_finite_token(token)) {
      out += '"';
      out += token;
      out += '"';
    } else {
      out += token;
    }
    i = j;
  }
  return out;
}

void parse_json(std::string_view text, Parsed& out) {
  Value doc = parse_json_bounded(quote_non_finite(text));
  if (doc.is_discarded() || !doc.is_object()) return;
  for (auto& [name, value] : doc.items()) {
    const std::string key = upper(name);
    if (is_command_key(key)) {
      if (value.is_array()) {
        for (const auto& el : value) out.cmds.push_back(command_text(el));
      } else {
        out.cmds.push_back(command_text(value));
      }
      continue;
    }
    const KeyMapEntry* e = keymap_find(key);
    out.fields[e ? std::string(e->field) : std::string(name)] = std::move(value);
  }
}

void parse_pairs(std::string text, Parsed& out) {
  for (char& c : text)
    if (c == ',') c = ';';
  std::string_view rest(text);
  while (true) {
    const size_t semi = rest.find(';');
    const std::string_view piece = rest.substr(0, semi);
    const size_t eq = piece.find('=');
    if (eq != std::string_view::npos) {
      const std::string key = upper(trim(piece.substr(0, eq)));
      const std::string_view value = trim(piece.substr(eq + 1));
      if (is_command_key(key)) {
        out.cmds.emplace_back(value);
      } else if (const KeyMapEntry* e = keymap_find(key)) {
        switch (e->read_as) {
          case ReadAs::Flag: {
            const std::string v = lower(value);
            out.fields[e->field] = !(v.empty() || v == "0" || v == "false" || v == "off" || v == "no");
            break;
          }
          case ReadAs::Text:
            out.fields[e->field] = (value == "-" || value == "None") ? std::string() : std::string(value);
            break;
          case ReadAs::Number:
            // A value that does not read as a number, blank ones included, passes on as its
            // text and marks the field invalid: a bridge that sends "IAS=" has lost the value.
            if (const auto n = read_number(value)) out.fields[e->field] = *n;
            else out.fields[e->field] = std::string(value);
            break;
        }
      }
    }
    if (semi == std::string_view::npos) break;
    rest.remove_prefix(semi + 1);
  }
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when there is none. Dropping
// just the first byte then is enough: the rest of a broken sequence are continuation
// bytes, which can begin nothing and are dropped one by one in turn.
size_t utf8_length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto n = static_cast<unsigned char>(s[i + k]);
    if (n < (k == 1 ? lo : 0x80) || n > (k == 1 ? hi : 0xBF)) return 0;
  }
  return len;
}

}  // namespace

std::optional<size_t> utf8_error_at(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = utf8_length(bytes, i);
    if (len == 0) return i;
    i += len;
  }
  return std::nullopt;
}

std::string decode_datagram(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t len = utf8_length(bytes, i);
    out.append(bytes.substr(i, len));
    i += len ? len : 1;
  }
  return std::string(trim(out));
}

Parsed parse_datagram(std::string_view bytes, std::string* error) {
  // A byte that is not UTF-8 means the datagram was corrupted on its way; what is left
  // after dropping it could read as a plausible wrong value (SELHDG=1<FF>23 as 123).
  if (const auto bad = utf8_error_at(bytes)) {
    if (error) *error = "datagram dropped: invalid UTF-8 at byte " + std::to_string(*bad);
    return {};
  }
  // Checked whole above, so only the blanks at both ends are left to strip.
  return _parse(trim(bytes));
}

Parsed _parse(std::string_view text) {
  Parsed out;
  if (!text.empty() && text.front() == '{') {
    parse_json(text, out);
  } else {
    parse_pairs(std::string(text), out);
  }
  return out;
}

// Shared between the object and its listener thread, which holds its own reference.
struct UDPSource::Shared {
  std::mutex lock;
  Value data = Value::object();
  size_t cmds = 0;   // command words in data
  // Lines about bad input, under `lock`; they go out through the console's own thread,
  // so the listener never waits for a console nobody reads.
  plat::LineLimiter bad_input{"[Ostra] UDP: ", "lines about dropped input"};
  std::atomic<bool> stop{false};
  std::atomic<bool> alive{false};   // the thread runs (binding or listening)
  std::atomic<bool> bound{false};
  std::atomic<bool> started{false};
  const std::shared_ptr<plat::BindStatus> status = std::make_shared<plat::BindStatus>();
};

namespace {

// Merges under the caller's lock; gives the number of command words dropped.
size_t merge_into(Value& data, size_t& cmd_count, Parsed&& p) {
  for (auto& [name, value] : p.fields.items()) {
    // "_cmds" carries the command list; a JSON member of that name must not replace it.
    if (name == "_cmds") continue;
    data[name] = std::move(value);
  }
  if (p.cmds.empty()) return 0;
  Value& cmds = data["_cmds"];
  if (!cmds.is_array()) cmds = Value::array();
  size_t dropped = 0;
  for (auto& c : p.cmds) {
    if (cmd_count >= MAX_CMDS_PER_TAKE) {
      ++dropped;
      continue;
    }
    cmds.push_back(std::move(c));
    ++cmd_count;
  }
  return dropped;
}

void report_dropped_cmds(plat::LineLimiter& lim, size_t dropped) {
  if (dropped == 0) return;
  lim.post("[Ostra] UDP: " + std::to_string(dropped) + " command words dropped (more than " +
           std::to_string(MAX_CMDS_PER_TAKE) + " in one frame)");
}

}  // namespace

UDPSource::UDPSource(std::string ip, int port)
    : ip_(std::move(ip)), port_(port), shared_(std::make_shared<Shared>()) {}

UDPSource::~UDPSource() { stop(); }

bool UDPSource::start(std::string bound_line) {
  if (shared_->started.exchange(true)) return shared_->alive;  // one listener per source
  // Only an address: a name would be looked up on the caller's thread.
  const auto ip = plat::parse_ipv4(ip_.empty() ? "0.0.0.0" : ip_);
  if (!ip || port_ < 0 || port_ > 65535) {
    plat::console_line("[Ostra] UDP bind failed: " + (ip ? std::string("port out of range") : ip.error));
    return false;
  }
  plat::ListenPlan plan;
  plan.ip = *ip;
  plan.port = static_cast<uint16_t>(port_);
  plan.allow = allow_;
  plan.prefix = "[Ostra] UDP: ";
  plan.bind_failed = "[Ostra] UDP bind failed: ";
  plan.bound_line = std::move(bound_line);
  plan.max_bytes = MAX_DATAGRAM;
  // The time-out is what lets stop() take effect while no datagram arrives; stop() waits
  // for it, so it is kept short.
  plan.wake_seconds = 0.2;
  plan.status = shared_->status;
  auto listener = std::make_unique<plat::DatagramListener>(std::move(plan));
  // The first try on the caller's thread, so a bound port is bound when start returns.
  shared_->bound = listener->try_bind();
  shared_->alive = true;
  thread_ = std::thread(listen, std::move(listener), shared_);
  return true;
}

Value UDPSource::take() {
  Value out = Value::object();
  std::lock_guard<std::mutex> g(shared_->lock);
  std::swap(out, shared_->data);
  shared_->cmds = 0;
  return out;
}

void UDPSource::stop() {
  shared_->stop = true;
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void UDPSource::allow_only(plat::AllowList allow) { allow_ = std::move(allow); }

bool UDPSource::listening() const { return shared_->alive && shared_->bound; }

std::string UDPSource::bind_problem() const { return shared_->status->problem(); }

void UDPSource::merge(Parsed&& p) {
  std::lock_guard<std::mutex> g(shared_->lock);
  report_dropped_cmds(shared_->bad_input, merge_into(shared_->data, shared_->cmds, std::move(p)));
}

void UDPSource::listen(std::unique_ptr<plat::DatagramListener> l, const std::shared_ptr<Shared>& sh) {
  // A panel computer's address may come up after the program: keep trying until it does.
  if (!l->bound() && !l->bind(sh->stop)) {
    sh->alive = false;
    return;
  }
  sh->bound = true;
  const auto on_datagram = [&sh](const plat::UdpSocket::Batch::Item& d) {
    if (d.truncated()) {
      // Applying the part that fits would show a value cut in the middle (12 ft for 12345).
      std::lock_guard<std::mutex> g(sh->lock);
      sh->bad_input.post("[Ostra] UDP: datagram of " + std::to_string(d.size) + " bytes dropped (longer than " +
                         std::to_string(MAX_DATAGRAM) + ")");
      return;
    }
    // Parsing happens outside the lock so the frame loop never waits for it.
    std::string error;
    Parsed p = parse_datagram(d.data, &error);
    if (!error.empty()) {
      std::lock_guard<std::mutex> g(sh->lock);
      sh->bad_input.post("[Ostra] UDP: " + error);
      return;
    }
    if (p.fields.empty() && p.cmds.empty()) return;
    std::lock_guard<std::mutex> g(sh->lock);
    report_dropped_cmds(sh->bad_input, merge_into(sh->data, sh->cmds, std::move(p)));
  };
  // try_lock: a frame taking the data this instant is no reason to wait; the next quiet
  // moment posts the count.
  const auto on_quiet = [&sh] {
    std::unique_lock<std::mutex> g(sh->lock, std::try_to_lock);
    if (g.owns_lock()) sh->bad_input.post_tick();
  };
  l->serve(sh->stop, on_datagram, on_quiet);
  sh->alive = false;
}

}  // namespace ostra
