#include "platform/serial_port.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>

#include "platform/monitors/win32_text.hpp"
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace plat {

bool supported_baud(int baud) {
  switch (baud) {
    case 9600: case 19200: case 38400: case 57600: case 115200: return true;
    default: return false;
  }
}

std::string windows_device_path(const std::string& device) {
  if (device.size() < 4 || device.size() > 6) return device;
  for (size_t i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(device[i])) != "COM"[i]) return device;
  if (device[3] == '0') return device;
  for (size_t i = 3; i < device.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(device[i]))) return device;
  return "\\\\.\\COM" + device.substr(3);
}

#ifdef _WIN32

struct PanelLink::Handles {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  bool owned = false;
  bool owned_out = false;
};

PanelLink::PanelLink() : h_(std::make_unique<Handles>()) {
  h_->in = GetStdHandle(STD_INPUT_HANDLE);
  // Standard output is kept for the duty lines; whatever else the process prints there
  // goes to standard error from now on.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE self = GetCurrentProcess();
  if (out && out != INVALID_HANDLE_VALUE &&
      DuplicateHandle(self, out, self, &h_->out, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    h_->owned_out = true;
    std::fflush(stdout);
    _dup2(_fileno(stderr), _fileno(stdout));
    SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  } else {
    h_->out = out;
  }
}

PanelLink::~PanelLink() {
  if (h_->owned) CloseHandle(h_->in);
  if (h_->owned_out && h_->out != h_->in) CloseHandle(h_->out);
}

namespace {

std::string port_error_text() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string msg = n ? win32::narrow(text, static_cast<int>(n)) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!msg.empty() && std::isspace(static_cast<unsigned char>(msg.back()))) msg.pop_back();
  return msg;
}

}  // namespace

std::unique_ptr<PanelLink> PanelLink::open(const std::string& device, int baud, std::string& err) {
  if (!supported_baud(baud)) {
    err = "unsupported baud rate " + std::to_string(baud);
    return nullptr;
  }
  const std::wstring name = win32::widen(windows_device_path(device));
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = port_error_text();
    return nullptr;
  }
  std::unique_ptr<PanelLink> link(new PanelLink());
  link->h_->in = h;
  link->h_->owned = true;
  // Only a communications device has a DCB; a token file is read as it is.
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (GetFileType(h) == FILE_TYPE_CHAR && GetCommState(h, &dcb)) {
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    // A read returns as soon as bytes are there, else after a tenth of a second with none.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = MAXDWORD;
    t.ReadTotalTimeoutConstant = 100;
    t.WriteTotalTimeoutConstant = 1000;
    if (!SetCommState(h, &dcb) || !SetCommTimeouts(h, &t)) {
      err = port_error_text();
      return nullptr;
    }
    link->port_ = true;
    if (link->h_->owned_out) CloseHandle(link->h_->out);
    link->h_->owned_out = false;
    link->h_->out = h;
  }
  return link;
}

long PanelLink::read(char* buf, size_t n) {
  const DWORD want = static_cast<DWORD>(n > 65536 ? 65536 : n);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h_->in, buf, want, &got, nullptr)) {
      // The writing end of a pipe went away: the end of the stream.
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    if (got > 0 || !port_) return static_cast<long>(got);
  }
}

bool PanelLink::write_all(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(text.size() - done, 65536));
    if (!WriteFile(h_->out, text.data() + done, want, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

#else

struct PanelLink::Handles {
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  bool owned = false;
  bool owned_out = false;
};

PanelLink::PanelLink() : h_(std::make_unique<Handles>()) {
  // Standard output is kept for the duty lines; whatever else the process prints there
  // goes to standard error from now on.
  const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (out >= 0) {
    std::fflush(stdout);
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0) {
      h_->out = out;
      h_->owned_out = true;
    } else {
      ::close(out);
    }
  }
}

PanelLink::~PanelLink() {
  if (h_->owned) ::close(h_->in);
  if (h_->owned_out && h_->out != h_->in) ::close(h_->out);
}

namespace {

speed_t baud_constant(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B115200;
  }
}

}  // namespace

std::unique_ptr<PanelLink> PanelLink::open(const std::string& device, int baud, std::string& err) {
  if (!supported_baud(baud)) {
    err = "unsupported baud rate " + std::to_string(baud);
    return nullptr;
  }
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    err = std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<PanelLink> link(new PanelLink());
  link->h_->in = fd;
  link->h_->owned = true;
  // A recorded token file is read as it is; only a terminal has a line to set up.
  if (isatty(fd)) {
    // Raw 8N1 at the given speed, so line ends and bytes arrive as the panel sent them.
    termios tio{};
    const speed_t speed = baud_constant(baud);
    if (tcgetattr(fd, &tio) != 0) {
      err = std::strerror(errno);
      return nullptr;
    }
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0 ||
        tcsetattr(fd, TCSANOW, &tio) != 0) {
      err = std::strerror(errno);
      return nullptr;
    }
    link->port_ = true;
    if (link->h_->owned_out) ::close(link->h_->out);
    link->h_->owned_out = false;
    link->h_->out = fd;
  }
  return link;
}

long PanelLink::read(char* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(h_->in, buf, n);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

bool PanelLink::write_all(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(h_->out, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

#endif

}  // namespace plat
