#include "tools/sim_bridge/simconnect.hpp"

#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "platform/stream_client.hpp"
#include "tools/sim_bridge/session.hpp"

namespace simbridge::sc {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t DEFINE_ID = 1;
constexpr uint32_t REQUEST_ID = 1;
// Client events 1..3 carry the settings; 10 and 11 are the system events heard.
constexpr uint32_t EVENT_PAUSE = 10;
constexpr uint32_t EVENT_SECOND = 11;
constexpr uint32_t setting_id(Setting s) { return static_cast<uint32_t>(s) + 1; }
constexpr Setting SETTINGS[] = {Setting::Altitude, Setting::Heading, Setting::Course};
// Exceptions told one by one, per connection; beyond that only counted.
constexpr int TOLD_EXCEPTIONS = 5;
// Messages taken in one call at most, so an endless stream cannot hold the bridge.
constexpr int MESSAGES_PER_CALL = 256;

double seconds_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

class Link : public SimLink {
 public:
  Link(Target where, const Version& v) : where_(std::move(where)), version_(v) {}

  std::string name() const override { return "SimConnect"; }

  bool open(std::string*) override {
    say("connecting to SimConnect at " + where_.text() + " as protocol version '" + version_.name +
        "' (--simconnect-version); trying every " + std::to_string(static_cast<int>(RETRY_S)) +
        " s until the simulator answers");
    retry_at_ = Clock::now();
    return true;
  }

  bool receive(SimState& s, double wait_s) override {
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait_s));
    switch (phase_) {
      case Phase::Waiting:
        if (Clock::now() < retry_at_) {
          std::this_thread::sleep_until(std::min(end, retry_at_));
          return false;
        }
        start();
        return false;
      case Phase::Connecting: return connecting(wait_s);
      case Phase::Opening:
      case Phase::Running: return take(s, end);
    }
    return false;
  }

  void write(const Change& c, const SimState&) override {
    if (phase_ != Phase::Running) return;
    send(writer_->transmit_event(setting_id(c.what), event_data(c)));
  }

  void close() override { conn_.close(); }

 private:
  enum class Phase { Waiting, Connecting, Opening, Running };

  void start() {
    writer_.emplace(version_);
    reader_ = Reader();
    refused_.assign(variables().size() + 1, 0);
    add_serials_.clear();
    exceptions_ = 0;
    paused_ = false;
    partial_since_.reset();
    since_ = Clock::now();
    const bool started = where_.tcp ? conn_.connect_tcp(*where_.tcp) : conn_.connect_pipe(where_.pipe);
    if (!started) return absent(conn_.error());
    phase_ = Phase::Connecting;
  }

  bool connecting(double wait_s) {
    switch (conn_.wait_connected(wait_s)) {
      case plat::StreamClient::Status::Ok:
        phase_ = Phase::Opening;
        since_ = Clock::now();
        send(writer_->open("sim-bridge"));
        return false;
      case plat::StreamClient::Status::Timeout:
        if (seconds_between(since_, Clock::now()) >= ANSWER_S) absent("no answer within 5 s");
        return false;
      default: absent(conn_.error()); return false;
    }
  }

  // The simulator is not there: told once for each new reason, then tried again later.
  void absent(const std::string& why) {
    conn_.close();
    phase_ = Phase::Waiting;
    retry_at_ = Clock::now() + std::chrono::seconds(static_cast<int>(RETRY_S));
    if (why == last_absence_) return;
    last_absence_ = why;
    say("no SimConnect server at " + where_.text() + " (" + why + "); is the simulator running? Trying again every " +
        std::to_string(static_cast<int>(RETRY_S)) + " s");
  }

  // An open connection ended: one line, then the simulator is looked for again.
  void lost(const std::string& line) {
    conn_.close();
    phase_ = Phase::Waiting;
    retry_at_ = Clock::now() + std::chrono::seconds(static_cast<int>(RETRY_S));
    last_absence_.clear();
    say(line + "; the instruments keep their last picture; connecting again when the simulator is back");
  }

  // A server that ends the stream or refuses at the open most likely does not take the
  // protocol version announced.
  void refused_at_open(const std::string& what) {
    conn_.close();
    phase_ = Phase::Waiting;
    retry_at_ = Clock::now() + std::chrono::seconds(static_cast<int>(RETRY_S));
    const std::string line = "the SimConnect server at " + where_.text() + " " + what +
                             " at the open of protocol version '" + version_.name +
                             "'; try another --simconnect-version: fsx for Prepar3D and FSX, msfs for "
                             "MSFS 2020 and 2024";
    if (line == last_absence_) return;
    last_absence_ = line;
    say(line);
  }

  void send(const std::string& packet) {
    if (!conn_.write(packet)) lost("sending to SimConnect at " + where_.text() + " failed: " + conn_.error());
  }

  // Reads and handles messages until fresh data arrived or the time is up.
  bool take(SimState& s, Clock::time_point end) {
    bool fresh = false;
    for (int n = 0; n < MESSAGES_PER_CALL && phase_ != Phase::Waiting; ++n) {
      if (auto m = reader_.next()) {
        fresh = handle(*m, s) || fresh;
        continue;
      }
      if (reader_.failed()) {
        lost("SimConnect at " + where_.text() + " sent a malformed stream (" + reader_.error() + ")");
        break;
      }
      if (fresh || !overdue()) break;
      const double left = seconds_between(Clock::now(), end);
      if (left <= 0.0) break;
      std::string bytes;
      const auto st = conn_.read(bytes, Reader::MAX_MESSAGE, left);
      if (st == plat::StreamClient::Status::Ok) {
        reader_.feed(bytes);
        if (reader_.pending() == 0) partial_since_.reset();
        else if (!partial_since_) partial_since_ = Clock::now();
      } else if (st == plat::StreamClient::Status::Timeout) {
        overdue();
        break;
      } else {
        const std::string why = st == plat::StreamClient::Status::Closed ? std::string("closed") : conn_.error();
        if (phase_ == Phase::Opening) refused_at_open("closed the connection");
        else lost("the connection to SimConnect at " + where_.text() + " ended (" + why + ")");
      }
    }
    return fresh;
  }

  // False, with the connection ended, when the open went unanswered or a message begun
  // stayed incomplete for too long.
  bool overdue() {
    const auto now = Clock::now();
    if (phase_ == Phase::Opening && seconds_between(since_, now) >= ANSWER_S) {
      refused_at_open("did not answer within 5 s");
      return false;
    }
    if (partial_since_ && seconds_between(*partial_since_, now) >= ANSWER_S) {
      lost("SimConnect at " + where_.text() + " left a message unfinished for 5 s");
      return false;
    }
    return true;
  }

  // Whether the message gave the instruments something (fresh values or a sign of life).
  bool handle(const Message& m, SimState& s) {
    if (const auto* o = std::get_if<OpenMsg>(&m)) {
      if (phase_ != Phase::Opening) return false;
      phase_ = Phase::Running;
      last_absence_.clear();
      say("connected to " + (o->app.empty() ? std::string("a simulator") : o->app) + " (SimConnect " +
          std::to_string(o->sc_major) + "." + std::to_string(o->sc_minor) + ") at " + where_.text());
      define();
      return false;
    }
    if (phase_ != Phase::Running) {
      if (const auto* e = std::get_if<ExceptionMsg>(&m)) refused_at_open("answered " + exception_name(e->code));
      else if (std::holds_alternative<QuitMsg>(m)) refused_at_open("quit");
      return false;
    }
    if (std::holds_alternative<QuitMsg>(m)) {
      lost("the simulator quit");
      return false;
    }
    if (const auto* e = std::get_if<ExceptionMsg>(&m)) {
      exception(*e);
      return false;
    }
    if (const auto* ev = std::get_if<EventMsg>(&m)) {
      if (ev->event == EVENT_PAUSE && (ev->data != 0) != paused_) {
        paused_ = ev->data != 0;
        say(paused_ ? "the simulator is paused; the instruments hold" : "the simulator runs again");
      }
      // The second's tick says the simulator is there while nothing in the cockpit moves.
      return ev->event == EVENT_SECOND || ev->event == EVENT_PAUSE;
    }
    if (const auto* d = std::get_if<DataMsg>(&m)) {
      if (d->request != REQUEST_ID || d->define != DEFINE_ID) return false;
      if (!apply(d->payload, refused_, s)) {
        lost("SimConnect at " + where_.text() + " sent " + std::to_string(d->payload.size()) +
             " bytes of data where the definition needs more");
        return false;
      }
      return true;
    }
    return false;
  }

  // One data definition of every variable, asked for every simulator frame when it
  // changed; the settings' key events; the pause and the second's tick.
  void define() {
    const auto vars = variables();
    for (size_t i = 0; i <= vars.size() && phase_ == Phase::Running; ++i) {
      add_serials_[writer_->next_serial()] = i;
      if (i < vars.size()) {
        send(writer_->add_to_data_definition(DEFINE_ID, vars[i].name, vars[i].units, DataType::Float64,
                                             static_cast<uint32_t>(i)));
      } else {
        send(writer_->add_to_data_definition(DEFINE_ID, IDENT_VAR, "", DataType::String8, static_cast<uint32_t>(i)));
      }
    }
    for (const Setting st : SETTINGS)
      if (phase_ == Phase::Running) send(writer_->map_event(setting_id(st), setting_event(st)));
    if (phase_ == Phase::Running) send(writer_->subscribe_system_event(EVENT_PAUSE, "Pause"));
    if (phase_ == Phase::Running) send(writer_->subscribe_system_event(EVENT_SECOND, "1sec"));
    if (phase_ == Phase::Running) {
      send(writer_->request_data(REQUEST_ID, DEFINE_ID, PERIOD_SIM_FRAME, REQUEST_CHANGED));
    }
  }

  // A variable the simulator does not know is left out of the layout; other exceptions
  // are told, a flood of them counted.
  void exception(const ExceptionMsg& e) {
    const auto it = add_serials_.find(e.serial);
    std::string what;
    if (it != add_serials_.end()) {
      refused_[it->second] = 1;
      const auto vars = variables();
      what = std::string(it->second < vars.size() ? vars[it->second].name : IDENT_VAR) + " left out";
    }
    if (++exceptions_ <= TOLD_EXCEPTIONS) {
      say("SimConnect refused a request (" + exception_name(e.code) + ")" + (what.empty() ? "" : ": " + what));
    } else if (exceptions_ == TOLD_EXCEPTIONS + 1) {
      say("more SimConnect exceptions follow; they are not told one by one");
    }
  }

  Target where_;
  const Version& version_;
  plat::StreamClient conn_;
  std::optional<Writer> writer_;
  Reader reader_;
  Phase phase_ = Phase::Waiting;
  Clock::time_point retry_at_{}, since_{};
  std::optional<Clock::time_point> partial_since_;
  std::vector<uint8_t> refused_;   // one flag a variable and one for the ident
  std::map<uint32_t, size_t> add_serials_;   // packet serial -> variable
  std::string last_absence_;
  int exceptions_ = 0;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<SimLink> make_link(Target where, const Version& version) {
  return std::make_unique<Link>(std::move(where), version);
}

}  // namespace simbridge::sc
