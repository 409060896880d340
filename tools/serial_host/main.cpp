// An example host: the standby instrument in tick mode, driven by the tokens a control
// panel sends over a serial line, one a line ("#ENCR", "#PWR1", ...). It reads them from
// standard input or from a serial device, and sends the backlight back to the panel as
// "#BL=<0-255>" whenever it changes, for the panel's dimming output.
//
// Standard output carries only those duty lines when there is no serial device: the
// instrument's own console goes to standard error, so nothing a datagram makes it print
// can reach the panel. A panel link that stops reading or goes away never holds up or
// ends the instrument: the duty is sent only when the link can take it (the newest value
// wins) and a lost link is reported once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "vantrel_ostra.h"

namespace {

// A panel's lines are a few characters; anything longer is noise and is dropped whole.
constexpr size_t MAX_LINE = 64;

speed_t baud_constant(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
  }
}

// Raw 8N1 at the given speed, so line ends and bytes arrive as the panel sent them.
bool configure_serial(int fd, speed_t speed, std::string& err) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) {
    err = std::strerror(errno);
    return false;
  }
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0 || tcsetattr(fd, TCSANOW, &tio) != 0) {
    err = std::strerror(errno);
    return false;
  }
  return true;
}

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

// One line to standard error without ever waiting on it, control characters escaped.
void say(std::string text) {
  std::string line;
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789abcdef";
      line += "\\x";
      line += hex[c >> 4];
      line += hex[c & 15];
    } else {
      line += static_cast<char>(c);
    }
  }
  line += '\n';
  pollfd pfd{STDERR_FILENO, POLLOUT, 0};
  if (::poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT)) (void)!::write(STDERR_FILENO, line.data(), line.size());
}

// The duty lines to the panel: the newest value waits until the link can take a line
// whole, so a panel that stops reading never blocks the loop.
class DutyLink {
 public:
  explicit DutyLink(int fd) : fd_(fd) {}

  void set(int duty) { pending_ = "#BL=" + std::to_string(duty) + "\n"; }

  void send() {
    if (pending_.empty() || lost_) return;
    pollfd pfd{fd_, POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, 0);
    if (ready == 0) return;
    if (ready < 0 || (pfd.revents & (POLLERR | POLLNVAL))) return lose(ready < 0 ? errno : EPIPE);
    if (!(pfd.revents & POLLOUT)) return lose(EPIPE);   // hung up
    // A pipe or terminal with room takes a line this short whole.
    const ssize_t n = ::write(fd_, pending_.data(), pending_.size());
    if (n == static_cast<ssize_t>(pending_.size())) {
      pending_.clear();
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      return;
    } else {
      lose(n < 0 ? errno : EIO);
    }
  }

 private:
  void lose(int code) {
    lost_ = true;
    say("ostra-serial-host: panel link lost (" + std::string(std::strerror(code)) +
        "); the instrument keeps running without sending the backlight");
  }

  int fd_;
  std::string pending_;
  bool lost_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Standby instrument driven by a serial-line control panel"};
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
  cli.add_option("--config-dir", config_dir, "folder of the unit configuration file (default: beside the program)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help() << std::flush;
    return 0;
  } catch (const CLI::ParseError& e) {
    // As the instruments: the usage line and status 2.
    std::cerr << "usage: ostra-serial-host [options]  (see --help)\n"
              << "ostra-serial-host: error: " << e.what() << std::endl;
    return 2;
  }

  // A panel that hangs up is reported, not a signal that ends the host.
  ::signal(SIGPIPE, SIG_IGN);
  // The duty lines keep standard output for themselves; whatever else would print there
  // (the instrument's console) goes to standard error.
  int in_fd = STDIN_FILENO, out_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out_fd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    say(std::string("cannot set up standard output: ") + std::strerror(errno));
    return 1;
  }
  if (device) {
    const speed_t speed = baud_constant(baud);
    if (speed == 0) {
      say("unsupported --baud " + std::to_string(baud));
      return 2;
    }
    in_fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (in_fd < 0) {
      say("cannot open " + *device + ": " + std::strerror(errno));
      return 1;
    }
    std::string err;
    // A recorded token file is read as it is; only a terminal has a line to set up.
    if (isatty(in_fd) && !configure_serial(in_fd, speed, err)) {
      say("cannot set up " + *device + ": " + err);
      return 1;
    }
    // A token file or pipe cannot take the duty back; it goes to standard output then.
    if (isatty(in_fd)) {
      ::close(out_fd);
      out_fd = in_fd;
    }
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
  DutyLink duty(out_fd);
  int last_pwm = -1;
  bool input_open = true;
  auto ended = std::chrono::steady_clock::time_point{};
  auto close_input = [&] {
    input_open = false;
    ended = std::chrono::steady_clock::now();
  };
  // The panel gets its starting brightness before any of its words are applied.
  auto report_duty = [&] {
    const int pwm = ostra_backlight_pwm(app);
    if (pwm >= 0 && pwm != last_pwm) {
      last_pwm = pwm;
      duty.set(pwm);
    }
    duty.send();
  };
  report_duty();
  int status = 0;
  for (;;) {
    if (input_open) {
      // The host's loop: wait briefly for the panel, then give the instrument its turn.
      pollfd pfd{in_fd, POLLIN, 0};
      if (::poll(&pfd, 1, 5) > 0) {
        char buf[256];
        const ssize_t n = ::read(in_fd, buf, sizeof buf);
        if (n > 0) {
          lines.feed(buf, static_cast<size_t>(n), [app](const std::string& line) {
            if (const char* word = ostra_parse_arduino(line.c_str())) ostra_command(app, word);
          });
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          close_input();
        }
      }
    } else {
      ::usleep(5000);
    }
    const int running = ostra_tick(app);
    report_duty();
    if (running <= 0) {
      status = running < 0 ? 1 : 0;
      break;
    }
    // When the panel goes away, the frames still due apply its last words before the end.
    if (!input_open && std::chrono::steady_clock::now() - ended > std::chrono::milliseconds(200)) break;
  }
  ostra_destroy(app);
  if (device) ::close(in_fd);
  return status;
}
