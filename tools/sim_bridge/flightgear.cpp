#include "tools/sim_bridge/flightgear.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/console.hpp"
#include "platform/paths.hpp"
#include "platform/udp.hpp"
#include "tools/sim_bridge/session.hpp"
#include "tools/sim_bridge/wire.hpp"

namespace simbridge::fg {

namespace {

constexpr double FPM_PER_FPS = 60.0;
constexpr double DPS_PER_STANDARD_RATE = 3.0;   // the turn indicator reads in standard-rate turns
constexpr double NM_PER_M = 1.0 / 1852.0;

// In the order of the output section of sim-bridge.xml.
constexpr Field OUTPUT[] = {
    {"/orientation/pitch-deg", Qty::Pitch, 1.0},
    {"/orientation/roll-deg", Qty::Roll, 1.0},
    {"/instrumentation/airspeed-indicator/indicated-speed-kt", Qty::Ias, 1.0},
    {"/instrumentation/airspeed-indicator/true-speed-kt", Qty::Tas, 1.0},
    {"/velocities/groundspeed-kt", Qty::Gs, 1.0},
    {"/instrumentation/altimeter/indicated-altitude-ft", Qty::Alt, 1.0},
    {"/velocities/vertical-speed-fps", Qty::Vs, FPM_PER_FPS},
    {"/orientation/heading-magnetic-deg", Qty::Hdg, 1.0},
    {"/orientation/track-magnetic-deg", Qty::Trk, 1.0},
    {"/instrumentation/slip-skid-ball/indicated-slip-skid", Qty::Slip, 1.0},
    {"/instrumentation/turn-indicator/indicated-turn-rate", Qty::TurnRate, DPS_PER_STANDARD_RATE},
    {"/instrumentation/altimeter/setting-inhg", Qty::Baro, 1.0},
    {"/autopilot/settings/heading-bug-deg", Qty::ApHdg, 1.0},
    {"/autopilot/settings/target-altitude-ft", Qty::ApAlt, 1.0},
    {"/autopilot/settings/target-speed-kt", Qty::ApIas, 1.0},
    {"/instrumentation/nav[0]/radials/selected-deg", Qty::NavCrs, 1.0},
    {"/instrumentation/nav[0]/heading-needle-deflection-norm", Qty::Cdi, 1.0},
    {"/instrumentation/nav[0]/gs-needle-deflection-norm", Qty::GsDev, 1.0},
    {"/instrumentation/nav[0]/gs-in-range", Qty::GsValid, 1.0},
    {"/instrumentation/nav[0]/to-flag", Qty::ToFlag, 1.0},
    {"/instrumentation/nav[0]/from-flag", Qty::FromFlag, 1.0},
    {"/instrumentation/nav[0]/nav-distance", Qty::NavDist, NM_PER_M},
    {"/instrumentation/nav[0]/radials/reciprocal-radial-deg", Qty::NavBrg, 1.0},
    {"/instrumentation/nav[0]/frequencies/selected-mhz", Qty::NavFreq, 1.0},
    {"/environment/wind-from-heading-deg", Qty::WindFrom, 1.0},
    {"/environment/wind-speed-kt", Qty::WindKt, 1.0},
    {"/environment/temperature-degc", Qty::Oat, 1.0},
    {"/position/latitude-deg", Qty::Lat, 1.0},
    {"/position/longitude-deg", Qty::Lon, 1.0},
};

constexpr const char* INPUT[] = {
    "/autopilot/settings/target-altitude-ft",
    "/autopilot/settings/heading-bug-deg",
    "/instrumentation/nav[0]/radials/selected-deg",
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::optional<double> number(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace

std::span<const Field> output_fields() { return OUTPUT; }
std::span<const char* const> input_nodes() { return INPUT; }

bool parse_line(std::string_view line, SimState& s) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  SimState next = s;
  for (const Field& f : OUTPUT) {
    const auto comma = line.find(',');
    if (comma == std::string_view::npos) return false;
    const auto v = number(line.substr(0, comma));
    if (!v) return false;
    set(next, f.qty, *v * f.factor);
    line.remove_prefix(comma + 1);
  }
  // The rest is the ident, whatever it holds.
  next.nav_id = clean_ident(line);
  s = next;
  return true;
}

std::string input_line(const SimState& s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.0f,%.1f,%.1f\n", s.ap_alt_ft, s.ap_hdg_deg, s.nav_crs_deg);
  return buf;
}

namespace {

namespace fs = std::filesystem;

// The newest FlightGear of a Windows install root: its installer makes one folder a
// version ("FlightGear 2020.3", "FlightGear 2024.1"), with the program in bin\.
std::string newest_installed_fgfs() {
  std::string best_name, best;
  for (const fs::path& root : plat::program_install_roots()) {
    std::error_code ec;
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = plat::utf8(it->path().filename());
      if (name.rfind("FlightGear", 0) != 0 || name <= best_name) continue;
      const fs::path exe = it->path() / "bin" / "fgfs.exe";
      std::error_code ec2;
      if (fs::is_regular_file(exe, ec2)) {
        best_name = name;
        best = plat::utf8(exe);
      }
    }
  }
  return best;
}

std::string find_fgfs() {
  if (const fs::path p = plat::find_on_path("fgfs"); !p.empty()) return plat::utf8(p);
  for (const char* dir : {"/usr/games", "/usr/local/games"}) {
    std::error_code ec;
    if (fs::is_regular_file(fs::path(dir) / "fgfs", ec)) return (fs::path(dir) / "fgfs").string();
  }
  return newest_installed_fgfs();
}

std::string program_word(const Setup& setup, bool remote) {
  // On another computer neither fgfs's place nor this one's folders mean anything: there
  // the protocol file goes into FlightGear's own Protocol folder (said before the command).
  if (setup.fgfs.empty() || remote) return "fgfs";
  if (setup.shell == plat::Shell::Cmd) {
    // Split as Windows does whatever system prints it (tests print Windows paths on Linux).
    const auto cut = setup.fgfs.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0) {
      return "cd /d " + plat::shell_arg(setup.fgfs.substr(0, cut), setup.shell) + " && " +
             plat::shell_arg(setup.fgfs.substr(cut + 1), setup.shell);
    }
  }
  return plat::shell_arg(setup.fgfs, setup.shell);
}

// The two sockets: lines out to the bridge, settings in from it. An empty host makes
// FlightGear's input listen on every interface of its computer.
std::string generic_out(int out_port, double out_hz, const std::string& bridge_ip) {
  return "--generic=socket,out," + format_number(out_hz) + "," + bridge_ip + "," + std::to_string(out_port) +
         ",udp," + PROTOCOL;
}
std::string generic_in(int in_port, bool remote) {
  return std::string("--generic=socket,in,10,") + (remote ? "" : "127.0.0.1") + "," + std::to_string(in_port) +
         ",udp," + PROTOCOL;
}

}  // namespace

Setup find_setup() {
  Setup s;
  s.fgfs = find_fgfs();
  if (s.shell == plat::Shell::Posix) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    s.session_bus = bus && *bus;
  }
  std::error_code ec;
  const fs::path data = (plat::executable_dir().parent_path() / "share" / "flightgear").lexically_normal();
  if (fs::exists(data / "Protocol" / (std::string(PROTOCOL) + ".xml"), ec)) s.data = plat::utf8(data);
  // An installed bridge: the package's data folder.
  if (s.data.empty()) {
    const fs::path found = plat::find_data_file(plat::program_folders("sim-bridge"),
                                                fs::path("flightgear") / "Protocol" / (std::string(PROTOCOL) + ".xml"));
    if (!found.empty()) s.data = plat::utf8(found.parent_path().parent_path());
  }
  return s;
}

std::string fgfs_command(const Setup& setup, int out_port, int in_port, double out_hz, const std::string& bridge_ip,
                         bool remote) {
  std::string cmd;
  if (!setup.session_bus) cmd += "dbus-run-session -- ";
  cmd += program_word(setup, remote);
  // --data adds a folder FlightGear searches for Protocol/ files besides its own.
  if (!setup.data.empty() && !remote) cmd += " " + plat::shell_arg("--data=" + setup.data, setup.shell);
  cmd += " " + generic_out(out_port, out_hz, bridge_ip) + " " + generic_in(in_port, remote);
  // Light: no scenery download, sound, traffic, clouds or shaders; a small window; in the
  // air near KSFO with the nearby SFO VOR tuned, so every instrument has something to show.
  cmd += " --disable-terrasync --disable-sound --disable-ai-traffic --disable-splash-screen --disable-clouds"
         " --fog-fastest --prop:/sim/rendering/shaders/quality-level=0 --geometry=640x480 --timeofday=noon"
         " --airport=KSFO --in-air --altitude=3000 --vc=100 --heading=280 --nav1=115.80";
  return cmd;
}

std::vector<std::string> launcher_lines(const Setup& setup, int out_port, int in_port, double out_hz,
                                        const std::string& bridge_ip, bool remote) {
  std::vector<std::string> lines;
  if (!setup.data.empty() && !remote) {
    // The launcher ends a value at a space unless it is in double quotes.
    const bool spaced = setup.data.find_first_of(" \t") != std::string::npos;
    lines.push_back("--data=" + (spaced ? "\"" + setup.data + "\"" : setup.data));
  }
  lines.push_back(generic_out(out_port, out_hz, bridge_ip));
  lines.push_back(generic_in(in_port, remote));
  return lines;
}

namespace {

class Link : public SimLink {
 public:
  Link(int listen_port, int input_port, double out_hz, Peer peer)
      : listen_port_(listen_port),
        input_port_(input_port),
        out_hz_(out_hz),
        peer_(peer),
        bind_ip_(peer.remote() ? peer.bridge_ip.text() : "127.0.0.1"),
        fg_ip_(peer.fg_host.text()) {}

  std::string name() const override { return "FlightGear"; }

  bool open(std::string* why) override {
    if (!in_.valid() || !in_.bind(bind_ip_, static_cast<uint16_t>(listen_port_))) {
      *why = "cannot listen for FlightGear on " + bind_ip_ + ":" + std::to_string(listen_port_) + ": " + in_.error();
      return false;
    }
    const Setup setup = find_setup();
    if (peer_.remote()) {
      say_remote_protocol(setup);
    } else if (setup.fgfs.empty()) {
      say(setup.shell == plat::Shell::Cmd
              ? "FlightGear is not installed here (no fgfs.exe on the PATH or in a FlightGear folder of Program "
                "Files; it comes from https://www.flightgear.org/download/)"
              : "FlightGear is not installed here (Debian: apt-get install flightgear)");
    }
    if (setup.data.empty() && !peer_.remote()) {
      say(std::string("sim-bridge.xml is not in ") +
          (setup.shell == plat::Shell::Cmd ? "flightgear\\Protocol beside the bridge" :
                                             "share/flightgear/Protocol beside the bridge's folder") +
          "; add --data=FOLDER (the folder holding Protocol/sim-bridge.xml) to the command below");
    }
    say("the command starts over KSFO, far from PelionPFD's default map region: start PelionPFD with "
        "--map-region follow to see its map there");
    const std::string where = peer_.remote() ? " from " + fg_ip_ + "; start it there with:" : "; start it with:";
    say("waiting for FlightGear on " + bind_ip_ + ":" + std::to_string(in_.local_port()) + where);
    // Printed bare, so it can be pasted as it stands; after the lines queued before it.
    plat::console_flush();
    std::printf("%s\n", fgfs_command(setup, in_.local_port(), input_port_, out_hz_, bind_ip_, peer_.remote()).c_str());
    std::printf("[sim-bridge] or, in FlightGear's launcher, paste these lines into Settings, Additional Settings:\n");
    for (const auto& line : launcher_lines(setup, in_.local_port(), input_port_, out_hz_, bind_ip_, peer_.remote()))
      std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return true;
  }

  // FlightGear elsewhere reads the protocol file from its own computer: where to put it.
  void say_remote_protocol(const Setup& setup) const {
    const std::string file = std::string(PROTOCOL) + ".xml";
    const std::string here = setup.data.empty() ? "tools/sim_bridge/flightgear/sim-bridge.xml in the sources"
                                                : plat::utf8(plat::utf8_path(setup.data) / "Protocol" / file);
    say("on " + fg_ip_ + ", FlightGear needs " + here + " (from this computer) as " + file +
        " in the Protocol folder of its data, e.g. /usr/share/games/flightgear/Protocol/" + file +
        " on Debian (`fgfs --version` names that data folder, FG_ROOT); copy it there before starting:");
  }

  bool receive(SimState& s, double wait_s) override {
    in_.set_recv_timeout(std::max(wait_s, 0.001));
    const auto r = in_.recv(4096);
    if (r.status != plat::UdpSocket::RecvStatus::Ok) return false;
    // Across computers only FlightGear's own lines count; others are not read.
    if (peer_.remote() && r.from_ip != fg_ip_) return false;
    // One line a datagram as FlightGear sends it; several are taken in turn, the last wins.
    bool any = false;
    std::string_view rest = r.data;
    while (!rest.empty()) {
      const auto nl = rest.find('\n');
      const auto line = rest.substr(0, nl);
      if (!trim(line).empty()) {
        if (parse_line(line, s)) {
          any = true;
        } else if (!warned_) {
          warned_ = true;
          say("a line from FlightGear does not match sim-bridge.xml (is FlightGear using an older copy?); such lines are skipped");
        }
      }
      if (nl == std::string_view::npos) break;
      rest.remove_prefix(nl + 1);
    }
    return any;
  }

  void write(const Change&, const SimState& s) override {
    // The line sets all three properties; the ones the pilot did not touch go back as
    // FlightGear last reported them.
    if (!out_.send_to(fg_ip_, static_cast<uint16_t>(input_port_), input_line(s)) && !send_failed_) {
      send_failed_ = true;
      say("send to FlightGear's input failed: " + out_.error());
    }
  }

 private:
  int listen_port_, input_port_;
  double out_hz_;
  Peer peer_;
  std::string bind_ip_, fg_ip_;
  plat::UdpSocket in_, out_;
  bool warned_ = false;
  bool send_failed_ = false;
};

}  // namespace

std::unique_ptr<SimLink> make_link(int listen_port, int input_port, double out_hz, Peer peer) {
  return std::make_unique<Link>(listen_port, input_port, out_hz, peer);
}

}  // namespace simbridge::fg
