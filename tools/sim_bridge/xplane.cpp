#include "tools/sim_bridge/xplane.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/udp.hpp"
#include "tools/sim_bridge/flight_model.hpp"
#include "tools/sim_bridge/session.hpp"

namespace simbridge::xp {

namespace {

constexpr double KT_PER_MPS = 1.0 / 0.514444;
// The ball's deflection in degrees to the lateral over vertical acceleration, times ten
// (tan x is x within a hair over the ball's travel).
constexpr double SLIP_PER_DEG = 10.0 * 3.14159265358979 / 180.0;
constexpr double MHZ_PER_10KHZ = 0.01;

std::vector<Dataref> make_table() {
  std::vector<Dataref> t = {
      {"sim/flightmodel/position/theta", Qty::Pitch, 1.0},
      {"sim/flightmodel/position/phi", Qty::Roll, 1.0},
      {"sim/cockpit2/gauges/indicators/airspeed_kts_pilot", Qty::Ias, 1.0},
      {"sim/flightmodel/position/true_airspeed", Qty::Tas, KT_PER_MPS},
      {"sim/flightmodel/position/groundspeed", Qty::Gs, KT_PER_MPS},
      {"sim/cockpit2/gauges/indicators/altitude_ft_pilot", Qty::Alt, 1.0},
      {"sim/cockpit2/gauges/indicators/vvi_fpm_pilot", Qty::Vs, 1.0},
      {"sim/flightmodel/position/mag_psi", Qty::Hdg, 1.0},
      {"sim/flightmodel/position/psi", Qty::Hdg, 1.0, Extra::TrueHeading},
      {"sim/flightmodel/position/hpath", Qty::Trk, 1.0, Extra::TrueTrack},
      {"sim/cockpit2/gauges/indicators/slip_deg", Qty::Slip, SLIP_PER_DEG},
      {"sim/cockpit2/gauges/indicators/turn_rate_heading_deg_pilot", Qty::TurnRate, 1.0},
      {"sim/cockpit2/gauges/actuators/barometer_setting_in_hg_pilot", Qty::Baro, 1.0},
      {"sim/cockpit2/autopilot/heading_dial_deg_mag_pilot", Qty::ApHdg, 1.0},
      {"sim/cockpit2/autopilot/altitude_dial_ft", Qty::ApAlt, 1.0},
      {"sim/cockpit2/autopilot/airspeed_dial_kts_mach", Qty::ApIas, 1.0},
      {"sim/cockpit2/radios/actuators/nav1_obs_deg_mag_pilot", Qty::NavCrs, 1.0},
      {"sim/cockpit2/radios/indicators/nav1_hdef_dots_pilot", Qty::Cdi, 1.0 / DOTS_FULL_SCALE},
      {"sim/cockpit2/radios/indicators/nav1_vdef_dots_pilot", Qty::GsDev, 1.0 / DOTS_FULL_SCALE},
      {"sim/cockpit2/radios/indicators/nav1_display_vertical", Qty::GsValid, 1.0},
      {"sim/cockpit2/radios/indicators/nav1_flag_from_to_pilot", Qty::ToFrom, 1.0},
      {"sim/cockpit2/radios/indicators/nav1_has_dme", Qty::HasDme, 1.0},
      {"sim/cockpit2/radios/indicators/nav1_dme_distance_nm", Qty::NavDist, 1.0},
      {"sim/cockpit2/radios/indicators/nav1_bearing_deg_mag", Qty::NavBrg, 1.0},
      {"sim/cockpit2/radios/actuators/nav1_frequency_hz", Qty::NavFreq, MHZ_PER_10KHZ},
      {"sim/weather/wind_direction_degt", Qty::WindFrom, 1.0},
      {"sim/weather/wind_speed_kt", Qty::WindKt, 1.0},
      {"sim/weather/temperature_ambient_c", Qty::Oat, 1.0},
      {"sim/flightmodel/position/latitude", Qty::Lat, 1.0},
      {"sim/flightmodel/position/longitude", Qty::Lon, 1.0},
  };
  for (int i = 0; i < 8; ++i) {
    t.push_back({"sim/cockpit2/radios/indicators/nav1_nav_id[" + std::to_string(i) + "]", Qty::NavFreq, 1.0,
                 Extra::IdentByte, i});
  }
  return t;
}

const std::vector<Dataref>& table() {
  static const std::vector<Dataref> t = make_table();
  return t;
}

void put_le(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t get_le(std::string_view in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

uint32_t bits_of(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The header and a NUL-padded path field of `width` bytes; nothing when the path cannot
// fit with its terminating NUL.
std::optional<std::string> padded(std::string out, std::string_view path, size_t width) {
  if (path.empty() || path.size() >= width || path.find('\0') != std::string_view::npos) return std::nullopt;
  out.append(path);
  out.append(width - path.size(), '\0');
  return out;
}

}  // namespace

std::span<const Dataref> datarefs() { return table(); }

const char* setting_dataref(Setting what) {
  switch (what) {
    case Setting::Altitude: return "sim/cockpit2/autopilot/altitude_dial_ft";
    case Setting::Heading: return "sim/cockpit2/autopilot/heading_dial_deg_mag_pilot";
    case Setting::Course: return "sim/cockpit2/radios/actuators/nav1_obs_deg_mag_pilot";
  }
  return "";
}

std::optional<std::string> rref_request(int32_t frequency, int32_t index, std::string_view path) {
  std::string out("RREF", 5);
  put_le(out, static_cast<uint32_t>(frequency));
  put_le(out, static_cast<uint32_t>(index));
  return padded(std::move(out), path, 400);
}

std::optional<std::string> dref_write(std::string_view path, float value) {
  std::string out("DREF", 5);
  put_le(out, bits_of(value));
  return padded(std::move(out), path, 500);
}

std::optional<std::vector<Answer>> parse_rref(std::string_view d) {
  if (d.size() < 5 || d.substr(0, 4) != "RREF" || (d.size() - 5) % 8 != 0) return std::nullopt;
  std::vector<Answer> out;
  for (size_t at = 5; at < d.size(); at += 8) {
    const uint32_t bits = get_le(d, at + 4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    out.push_back({static_cast<int32_t>(get_le(d, at)), value});
  }
  return out;
}

void apply(std::span<const Answer> answers, Raw& raw, SimState& s) {
  const auto& t = table();
  bool track = false, ident = false;
  for (const Answer& a : answers) {
    if (a.index < 0 || static_cast<size_t>(a.index) >= t.size() || !std::isfinite(a.value)) continue;
    const Dataref& d = t[static_cast<size_t>(a.index)];
    const double v = static_cast<double>(a.value) * d.factor;
    switch (d.extra) {
      case Extra::None:
        set(s, d.qty, v);
        track = track || d.qty == Qty::Hdg;
        break;
      case Extra::TrueHeading: raw.true_hdg = v; track = true; break;
      case Extra::TrueTrack: raw.true_trk = v; track = true; break;
      case Extra::IdentByte:
        // Held as a double first: a huge float does not fit an int.
        raw.ident[d.ident_byte] = static_cast<char>(static_cast<int>(std::clamp(v, 0.0, 127.0)));
        ident = true;
        break;
    }
  }
  // The track turns magnetic by the variation that lies between the two headings.
  if (track) set(s, Qty::Trk, raw.true_trk - (raw.true_hdg - s.hdg_deg));
  if (ident) s.nav_id = clean_ident(std::string_view(raw.ident, strnlen(raw.ident, sizeof raw.ident)));
}

namespace {

class Link : public SimLink {
 public:
  Link(std::string host, int port, int listen_port, double rate)
      : host_(std::move(host)), port_(port), listen_port_(listen_port),
        frequency_(static_cast<int32_t>(std::clamp(std::lround(rate), 1L, 100L))) {}

  std::string name() const override { return "X-Plane"; }

  bool open(std::string* why) override {
    // The answers come back to the requests' source: on loopback for an X-Plane on this
    // machine, else on every interface, taking only datagrams from X-Plane's address.
    const std::string bind_ip = host_.rfind("127.", 0) == 0 ? "127.0.0.1" : "0.0.0.0";
    if (!sock_.valid() || !sock_.bind(bind_ip, static_cast<uint16_t>(listen_port_))) {
      *why = "cannot listen for X-Plane on " + bind_ip + ":" + std::to_string(listen_port_) + ": " + sock_.error();
      return false;
    }
    say("asking X-Plane at " + host_ + ":" + std::to_string(port_) + " for " + std::to_string(table().size()) +
        " datarefs, " + std::to_string(frequency_) + " times a second; answers on port " +
        std::to_string(sock_.local_port()));
    subscribe(frequency_);
    return true;
  }

  bool receive(SimState& s, double wait_s) override {
    sock_.set_recv_timeout(std::max(wait_s, 0.001));
    const auto r = sock_.recv(4096);
    if (r.status != plat::UdpSocket::RecvStatus::Ok || r.from_ip != host_) return false;
    const auto answers = parse_rref(r.data);
    if (!answers || answers->empty()) return false;
    apply(*answers, raw_, s);
    return true;
  }

  void write(const Change& c, const SimState&) override {
    if (const auto d = dref_write(setting_dataref(c.what), static_cast<float>(c.value))) send(*d);
  }

  void idle() override { subscribe(frequency_); }

  // Frequency 0 ends each subscription, so X-Plane stops sending to a port nobody reads.
  void close() override { subscribe(0); }

 private:
  void subscribe(int32_t frequency) {
    const auto& t = table();
    for (size_t i = 0; i < t.size(); ++i) {
      if (const auto d = rref_request(frequency, static_cast<int32_t>(i), t[i].path)) send(*d);
    }
  }
  void send(const std::string& d) {
    if (!sock_.send_to(host_, static_cast<uint16_t>(port_), d) && !send_failed_) {
      send_failed_ = true;
      say("send to X-Plane failed: " + sock_.error());
    }
  }

  std::string host_;
  int port_, listen_port_;
  int32_t frequency_;
  plat::UdpSocket sock_;
  Raw raw_;
  bool send_failed_ = false;
};

}  // namespace

std::unique_ptr<SimLink> make_link(const std::string& host, int port, int listen_port, double rate) {
  return std::make_unique<Link>(host, port, listen_port, rate);
}

}  // namespace simbridge::xp
