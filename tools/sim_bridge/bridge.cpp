#include "tools/sim_bridge/bridge.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <utility>

#include "platform/console.hpp"
#include "platform/sender_filter.hpp"
#include "platform/udp.hpp"
#include "tools/sim_bridge/flightgear.hpp"
#include "tools/sim_bridge/live.hpp"
#include "tools/sim_bridge/recording.hpp"
#include "tools/sim_bridge/scenario.hpp"
#include "tools/sim_bridge/session.hpp"
#include "tools/sim_bridge/simconnect.hpp"
#include "tools/sim_bridge/xplane.hpp"
#include "tools/sim_bridge/wire.hpp"

namespace simbridge {

namespace {

using Clock = std::chrono::steady_clock;

std::string seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", t);
  return buf;
}

}  // namespace

// Through the console's own thread: a console nobody reads never stops the bridge.
void say(const std::string& line) { plat::console_line("[sim-bridge] " + line); }

struct Listener::Shared {
  std::mutex lock;
  std::vector<Incoming> queue;
  size_t bytes = 0;
  long long dropped = 0;
  std::atomic<bool> running{true};
};

Listener::Listener(Incoming::Kind kind, int port, plat::Ipv4 ip, plat::AllowList allow)
    : shared_(std::make_shared<Shared>()) {
  plat::UdpSocket sock;
  bound_ = sock.valid() && sock.bind(ip, static_cast<uint16_t>(port));
  if (!bound_) {
    error_ = sock.error();
    return;
  }
  port_ = sock.local_port();
  // The time-out only bounds how long stopping takes; it costs two wake-ups a second.
  sock.set_recv_timeout(0.5);
  thread_ = std::thread([kind, sh = shared_, s = std::move(sock), allow = std::move(allow)]() mutable {
    plat::SenderFilter senders(std::move(allow), "[sim-bridge] ");
    while (sh->running.load()) {
      auto r = s.recv(4096);
      if (r.status == plat::UdpSocket::RecvStatus::Error) break;
      if (r.status != plat::UdpSocket::RecvStatus::Ok) {
        senders.tick();
        continue;
      }
      if (!senders.admit(r.from)) continue;
      std::lock_guard<std::mutex> g(sh->lock);
      // An entry's bookkeeping counts too, so a flood of empty datagrams is bounded as well.
      const size_t cost = r.data.size() + sizeof(Incoming);
      if (sh->bytes + cost > QUEUE_BYTES) {
        ++sh->dropped;
        continue;
      }
      sh->bytes += cost;
      sh->queue.push_back({kind, std::move(r.data)});
    }
  });
}

Listener::~Listener() {
  shared_->running = false;
  if (thread_.joinable()) thread_.join();
}

Heard Listener::take() {
  std::lock_guard<std::mutex> g(shared_->lock);
  shared_->bytes = 0;
  return {std::exchange(shared_->queue, {}), std::exchange(shared_->dropped, 0)};
}

Session::Session(const Options& o, const std::atomic<bool>& stop)
    : o_(o),
      stop_(stop),
      feedback_(Incoming::Feedback, o.feedback_port, o.listen, o.allow),
      reports_(Incoming::Report, o.report_port, o.listen, o.allow),
      standby_to_(standby_dests(o)),
      portrait_to_(portrait_dests(o)) {
  for (const Listener* l : {&feedback_, &reports_}) {
    if (!l->listening()) say("cannot listen for " + std::string(l == &feedback_ ? "feedback" : "reports") + ": " + l->error());
  }
  // Datagrams leave from the address the bridge was given, which is the one the
  // instruments' allow lists name; on 127.0.0.1 or every interface the system picks.
  if (!o.listen.is_any() && o.listen != plat::Ipv4::loopback() && !out_.bind(o.listen, 0))
    say("cannot send from " + o.listen.text() + ": " + out_.error());
  if (o.record) recorder_.emplace(*o.record);
}

double Session::now() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

bool Session::sleep_until(double t) {
  while (true) {
    const double now_s = now();
    if (over(now_s)) return false;
    if (now_s >= t) return true;
    // Short slices, so Ctrl+C and --duration are honoured while a replay waits long.
    const double nap = std::min(t - now_s, 0.1);
    std::this_thread::sleep_for(std::chrono::duration<double>(nap));
  }
}

void Session::send(double t, const std::string& dest, const std::string& payload) {
  const auto& to = dest == "standby" ? standby_to_ : portrait_to_;
  // The address is named only where the user gave one (--to-standby, --to-portrait).
  const bool named = !(dest == "standby" ? o_.standby_to : o_.portrait_to).empty();
  for (const plat::Endpoint& e : to) {
    if (!out_.send_to(e, payload)) {
      send_lines_.post("[sim-bridge] send of " + std::to_string(payload.size()) + " bytes to " + dest +
                       (named ? " at " + e.text() : "") + " failed: " + out_.error());
    }
  }
  if (recorder_ && recorder_->ok() && !recorder_->write({t, dest, payload})) recording_failed();
}

void Session::recording_failed() {
  say("recording stopped: cannot write " + *o_.record + " (" + recorder_->error() +
      "); it holds every whole line up to here");
}

std::string Session::hearing() const {
  const auto one = [this](const Listener& l, const char* what, int asked) {
    // "feedback on 49053" on 127.0.0.1 as ever; the address only where one was given.
    const std::string here = o_.listen == plat::Ipv4::loopback() ? "" : o_.listen.text() + ":";
    return l.listening() ? std::string(what) + " on " + here + std::to_string(l.port())
                         : std::string("no ") + what + " (port " + std::to_string(asked) + " not held)";
  };
  return one(feedback_, "feedback", o_.feedback_port) + ", " + one(reports_, "reports", o_.report_port);
}

namespace {

int fly(const Options& o, Session& s) {
  Scenario flight(o.start.value_or(RWY20_THRESHOLD));
  StandbyEncoder standby(o.json);
  const double period = 1.0 / o.rate;
  Phase shown = flight.phase();
  say("phase " + std::string(phase_name(shown)) + " at 0.0 s");
  double last = 0.0;
  for (long tick = 0;; ++tick) {
    // Ticks fall on a fixed grid; after a stall (a suspended process) it starts afresh.
    double due = tick * period;
    if (s.now() - due > 1.0) {
      tick = static_cast<long>(s.now() / period);
      due = tick * period;
    }
    if (!s.sleep_until(due)) break;
    const double t = s.now();
    s.drain(t, [&](const std::string& text) { return flight.apply_feedback(text); });
    flight.advance(t - last, o.speed);
    last = t;
    if (flight.phase() != shown) {
      shown = flight.phase();
      say("phase " + std::string(phase_name(shown)) + " at " + seconds(t));
      s.note(t, std::string("phase ") + phase_name(shown));
    }
    const Values events = flight.take_events();
    if (s.wanted("standby")) {
      for (const auto& d : standby.encode(flight.standby(), events, t)) s.send(t, "standby", d);
    }
    if (s.wanted("portrait")) s.send(t, "portrait", portrait_form(flight.portrait()));
  }
  return 0;
}

int replay(const Options& o, Session& s) {
  RecordingReader in(*o.replay);
  if (!in.ok()) {
    std::cerr << "sim-bridge: error: " << *o.replay << ": " << in.error() << std::endl;
    return 2;
  }
  say("replaying " + *o.replay);
  const auto ignore = [](const std::string&) { return false; };
  std::optional<double> offset;   // the time of the first datagram, played at once
  long sent = 0;
  Datagram d;
  std::string why;
  while (!s.over(s.now())) {
    const auto got = in.next(d, &why);
    if (got == RecordingReader::Got::End) break;
    if (got == RecordingReader::Got::Bad) {
      plat::console_flush();
      std::cerr << "sim-bridge: error: " << *o.replay << ": " << why << std::endl;
      return 2;
    }
    if (got == RecordingReader::Got::Waiting) {
      // A FIFO whose writer is slow: keep hearing the instrument meanwhile.
      s.drain(s.now(), ignore);
      continue;
    }
    if (!s.wanted(d.dest)) continue;
    if (!offset) {
      // A recording of a simulator starts when the bridge did, often minutes before the
      // simulator's first data: that silence is not played.
      offset = d.t;
      if (d.t >= 1.0) say("skipping the first " + seconds(d.t) + " of the recording, before its first datagram");
    }
    // Waits in short steps, hearing the instrument, so nothing piles up during a long pause.
    const double due = d.t - *offset;
    bool over = false;
    while (!over && s.now() < due) {
      over = !s.sleep_until(std::min(due, s.now() + 0.1));
      s.drain(s.now(), ignore);
    }
    if (over) break;
    s.drain(s.now(), ignore);
    // Sent with the time it was recorded at, so a recording of a replay matches its source.
    s.send(d.t, d.dest, d.payload);
    ++sent;
  }
  say("replayed " + std::to_string(sent) + " datagrams");
  return 0;
}

}  // namespace

int run_bridge(const Options& o, const std::atomic<bool>& stop) {
  Session s(o, stop);
  if (!s.recording_ok()) {
    std::cerr << "sim-bridge: error: cannot write " << *o.record << ": " << s.recording_error() << std::endl;
    return 1;
  }
  const auto listed = [](const std::vector<plat::Endpoint>& to) {
    std::string out;
    for (const auto& e : to) out += (out.empty() ? "" : " and ") + e.text();
    return out;
  };
  say("standby " + listed(standby_dests(o)) + (o.json ? " (JSON)" : " (KEY=VALUE)") + ", portrait " +
      listed(portrait_dests(o)) + ", " + s.hearing() + (o.allow.empty() ? "" : ", from " + o.allow.text() + " only"));
  int status = 0;
  if (o.sim == "flightgear") {
    const auto link = fg::make_link(o.fg_port, o.fg_input_port, o.rate, fg::Peer{o.fg_host, o.listen});
    status = run_live(o, s, *link);
  } else if (o.sim == "xplane") {
    const auto link = xp::make_link(o.xplane_host, o.xplane_port, o.xplane_listen_port, o.rate);
    status = run_live(o, s, *link);
  } else if (o.sim == "msfs") {
    sc::Target where;
    where.tcp = o.simconnect_tcp;
    if (o.simconnect_pipe) where.pipe = *o.simconnect_pipe;
    const auto link = sc::make_link(where, *sc::version_named(o.simconnect_version));
    status = run_live(o, s, *link);
  } else {
    status = o.replay ? replay(o, s) : fly(o, s);
  }
  // A recording that stopped early was reported when it did; the run does not end as a success.
  if (status == 0 && !s.recording_ok()) status = 1;
  return status;
}

}  // namespace simbridge
