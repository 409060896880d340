// An example host: the standby instrument in tick mode, driven by the tokens a control
// panel sends over a serial line, one a line ("#ENCR", "#PWR1", ...). It reads them from
// standard input or from a serial device, and sends the backlight back to the panel as
// "#BL=<0-255>" whenever it changes, for the panel's dimming output.
//
// Standard output carries only those duty lines when there is no serial device: the
// instrument's own console goes to standard error, so nothing a datagram makes it print
// can reach the panel. A panel link that stops reading or goes away never holds up or
// ends the instrument: the duty is sent from a thread of its own (the newest value wins),
// and a device that goes away is reported once, reopened every few seconds, and reported
// again when it is back.
#include <CLI/CLI.hpp>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/paths.hpp"
#include "platform/console.hpp"
#include "platform/serial_port.hpp"
#include "platform/version.hpp"
#include "vantrel_ostra.h"

namespace {

// A panel's lines are a few characters; anything longer is noise and is dropped whole.
constexpr size_t MAX_LINE = 64;

// Splits the byte stream into lines, dropping over-long ones.
class LineReader {
 public:
  template <typename F>
  void feed(const char* data, size_t n, F&& on_line) {
    for (size_t i = 0; i < n; ++i) {
      const char c = data[i];
      if (c == '\n') {
        if (!overflow_) on_line(line_);
        line_.clear();
        overflow_ = false;
      } else if (line_.size() < MAX_LINE) {
        line_.push_back(c);
      } else {
        overflow_ = true;
      }
    }
  }

 private:
  std::string line_;
  bool overflow_ = false;
};

// One line to standard error, control characters escaped.
void say(const std::string& text) {
  const std::string line = plat::escape_controls(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The duty lines to the panel, written on a thread of their own: a panel that stops
// reading holds up that thread only, and the newest value replaces one still waiting.
// A failed write marks the link lost (the host says so and reopens the device).
class DutyLink {
 public:
  explicit DutyLink(std::shared_ptr<plat::PanelLink> link) : state_(std::make_shared<State>()) {
    std::thread([link, state = state_] {
      for (;;) {
        std::string line;
        {
          std::unique_lock lock(state->m);
          state->cv.wait(lock, [&] { return !state->pending.empty() || state->closed; });
          if (state->closed) return;
          line.swap(state->pending);
          state->busy = true;
        }
        const bool ok = link->write_all(line);
        {
          std::lock_guard lock(state->m);
          state->busy = false;
          state->lost = !ok;
        }
        state->cv.notify_all();
        if (!ok) return;
      }
    }).detach();
  }
  ~DutyLink() {
    std::lock_guard lock(state_->m);
    state_->closed = true;
    state_->cv.notify_all();
  }
  DutyLink(const DutyLink&) = delete;
  DutyLink& operator=(const DutyLink&) = delete;

  void set(int duty) {
    std::lock_guard lock(state_->m);
    state_->pending = "#BL=" + std::to_string(duty) + "\n";
    state_->cv.notify_all();
  }

  bool lost() const {
    std::lock_guard lock(state_->m);
    return state_->lost;
  }

  // Gives the last value up to `limit` to reach the panel before the host ends.
  void flush(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->m);
    state_->cv.wait_for(lock, limit,
                        [&] { return state_->lost || (state_->pending.empty() && !state_->busy); });
  }

 private:
  struct State {
    mutable std::mutex m;
    std::condition_variable cv;
    std::string pending;
    bool busy = false;
    bool lost = false;
    bool closed = false;
  };
  std::shared_ptr<State> state_;
};

// The panel's bytes, read on a thread of their own so the instrument's loop never blocks
// on a quiet line (the same on every system: a serial port, a pipe or a console).
class PanelInput {
 public:
  explicit PanelInput(std::shared_ptr<plat::PanelLink> link) : state_(std::make_shared<State>()) {
    // Detached: a read may block until the process ends; the thread holds what it uses.
    std::thread([link, state = state_] {
      char buf[256];
      for (;;) {
        const long n = link->read(buf, sizeof buf);
        std::lock_guard lock(state->m);
        if (n <= 0) {
          state->ended = true;
          state->cv.notify_one();
          return;
        }
        // A panel that floods faster than the instrument reads loses its oldest bytes.
        if (state->bytes.size() > 65536) state->bytes.clear();
        state->bytes.append(buf, static_cast<size_t>(n));
        state->cv.notify_one();
      }
    }).detach();
  }

  // Waits up to `timeout` for bytes; false once the stream has ended and all was taken.
  bool take(std::string& out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->m);
    state_->cv.wait_for(lock, timeout, [&] { return !state_->bytes.empty() || state_->ended; });
    out.swap(state_->bytes);
    state_->bytes.clear();
    return !out.empty() || !state_->ended;
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    std::string bytes;
    bool ended = false;
  };
  std::shared_ptr<State> state_;
};

// The panel on its device: the link with its reader and writer. A device that goes away
// (a USB adapter pulled, the other end of a pty closed) is said once, reopened every few
// seconds while the instrument keeps running, and said once again when it is back.
class PanelDevice {
 public:
  static constexpr auto REOPEN_EVERY = std::chrono::seconds(3);

  PanelDevice(std::string device, int baud, std::shared_ptr<plat::PanelLink> link)
      : device_(std::move(device)), baud_(baud) {
    attach(std::move(link));
  }

  // The panel's bytes since the last call (waiting up to `timeout`); none while it is away.
  void take(std::string& out, std::chrono::milliseconds timeout) {
    out.clear();
    if (!input_) {
      std::this_thread::sleep_for(timeout);
      reopen();
      return;
    }
    const bool open = input_->take(out, timeout);
    if (!open || duty_->lost()) lose();
  }

  // The duty for the panel; kept and sent again when a lost panel comes back.
  void set_duty(int duty) {
    duty_value_ = duty;
    if (duty_) duty_->set(duty);
  }

  void flush(std::chrono::milliseconds limit) {
    if (duty_) duty_->flush(limit);
  }

 private:
  void attach(std::shared_ptr<plat::PanelLink> link) {
    duty_ = std::make_unique<DutyLink>(link);
    input_ = std::make_unique<PanelInput>(link);
    if (duty_value_ >= 0) duty_->set(duty_value_);
  }

  void lose() {
    input_.reset();
    duty_.reset();
    say("ostra-serial-host: panel link on " + device_ + " lost; the instrument keeps running, and the device is "
        "tried again every " + std::to_string(REOPEN_EVERY.count()) + " s");
    next_try_ = std::chrono::steady_clock::now() + REOPEN_EVERY;
  }

  void reopen() {
    if (std::chrono::steady_clock::now() < next_try_) return;
    next_try_ = std::chrono::steady_clock::now() + REOPEN_EVERY;
    std::string err;
    std::shared_ptr<plat::PanelLink> link = plat::PanelLink::open(device_, baud_, err);
    if (!link) return;   // still away: said once already
    attach(std::move(link));
    say("ostra-serial-host: panel link on " + device_ + " is back");
  }

  std::string device_;
  int baud_;
  std::unique_ptr<DutyLink> duty_;
  std::unique_ptr<PanelInput> input_;
  int duty_value_ = -1;
  std::chrono::steady_clock::time_point next_try_{};
};

}  // namespace

int main(int argc, char** argv) {
  plat::open_console();
  CLI::App cli{"Standby instrument driven by a serial-line control panel"};
  cli.set_version_flag("--version", std::string("ostra-serial-host ") + plat::VERSION);
  std::optional<std::string> device;
  int baud = 115200;
  bool windowed = false, no_udp = false;
  int port = 49052, feedback_port = 49053;
  std::optional<std::string> config_dir;
  cli.add_option("--device", device, "serial device of the panel (default: standard input)");
  cli.add_option("--baud", baud, "serial speed: 9600, 19200, 38400, 57600 or 115200 (default 115200)");
  cli.add_flag("--windowed", windowed, "ordinary window instead of borderless on the panel");
  cli.add_flag("--no-udp", no_udp, "do not listen for the bridge's datagrams");
  cli.add_option("--port", port, "UDP port to listen on (default 49052)")
      ->check(CLI::Range(1, 65535));
  cli.add_option("--feedback-port", feedback_port, "UDP port to send changes back on (default 49053)")
      ->check(CLI::Range(1, 65535));
  cli.add_option("--config-dir", config_dir,
                 "folder of the unit configuration file (default: the standby instrument's settings folder)");
  // It runs the standby instrument, so it shares that program's settings and folders.
  cli.footer(plat::folder_rule_help("VantrelOstra"));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help() << std::flush;
    return 0;
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << std::endl;
    return 0;
  } catch (const CLI::ParseError& e) {
    // As the instruments: the usage line and status 2.
    std::cerr << "usage: ostra-serial-host [options]  (see --help)\n"
              << "ostra-serial-host: error: " << e.what() << std::endl;
    return 2;
  }
  // The instrument picks the same settings folder itself unless --config-dir is given.
  // Standard output may be the panel's line: the folders go to the error stream.
  if (!config_dir)
    std::cerr << "[Ostra] folders: "
              << plat::describe_folders("VantrelOstra", plat::program_folders("VantrelOstra")) << std::endl;

#ifdef SIGPIPE
  // A panel that hangs up is reported, not a signal that ends the host.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::shared_ptr<plat::PanelLink> link;
  if (device) {
    if (!plat::supported_baud(baud)) {
      say("unsupported --baud " + std::to_string(baud));
      return 2;
    }
    std::string err;
    link = plat::PanelLink::open(*device, baud, err);
    if (!link) {
      say("cannot open " + *device + ": " + err);
      return 1;
    }
  } else {
    link = std::make_shared<plat::PanelLink>();
  }

  ostra_set_feedback_port(feedback_port);
  ostra_app* app = nullptr;
  if (ostra_create(windowed, 1, !no_udp, "127.0.0.1", port, &app) != OSTRA_OK) return 1;
  if (config_dir && ostra_set_config_dir(app, config_dir->c_str()) != OSTRA_OK) return 1;
  if (ostra_init_display(app) != OSTRA_OK) {
    ostra_destroy(app);
    return 1;
  }

  LineReader lines;
  // A device is the panel's for as long as the host runs; standard input ends with its
  // stream (a token file, a pipe), and the host with it.
  std::optional<PanelDevice> panel;
  std::optional<DutyLink> duty;
  std::optional<PanelInput> input;
  if (device) {
    panel.emplace(*device, baud, link);
  } else {
    duty.emplace(link);
    input.emplace(link);
  }
  int last_pwm = -1;
  bool input_open = true, said_lost = false;
  auto ended = std::chrono::steady_clock::time_point{};
  // The panel gets its starting brightness before any of its words are applied.
  auto report_duty = [&] {
    const int pwm = ostra_backlight_pwm(app);
    if (pwm >= 0 && pwm != last_pwm) {
      last_pwm = pwm;
      if (panel) panel->set_duty(pwm);
      else duty->set(pwm);
    }
  };
  report_duty();
  std::string bytes;
  int status = 0;
  const auto apply = [&] {
    lines.feed(bytes.data(), bytes.size(), [app](const std::string& line) {
      if (const char* word = ostra_parse_arduino(line.c_str())) ostra_command(app, word);
    });
  };
  for (;;) {
    // The host's loop: wait briefly for the panel, then give the instrument its turn.
    if (panel) {
      panel->take(bytes, std::chrono::milliseconds(5));
      apply();
    } else if (input_open) {
      if (input->take(bytes, std::chrono::milliseconds(5))) {
        apply();
      } else {
        input_open = false;
        ended = std::chrono::steady_clock::now();
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int running = ostra_tick(app);
    report_duty();
    if (duty && !said_lost && duty->lost()) {
      say("ostra-serial-host: panel link lost; the instrument keeps running without sending the backlight");
      said_lost = true;
    }
    if (running <= 0) {
      status = running < 0 ? 1 : 0;
      break;
    }
    // When standard input ends, the frames still due apply its last words before the end.
    if (!input_open && std::chrono::steady_clock::now() - ended > std::chrono::milliseconds(200)) break;
  }
  ostra_destroy(app);
  if (panel) panel->flush(std::chrono::milliseconds(500));
  else duty->flush(std::chrono::milliseconds(500));
  return status;
}
