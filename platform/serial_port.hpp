#pragma once
// A control panel's byte stream: a serial port set to raw 8N1 at a given speed, a file or
// pipe read as it is, or standard input and output.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// 9600, 19200, 38400, 57600 and 115200.
bool supported_baud(int baud);

// The name Windows opens a COM port by: "COM3" and "com10" become "\\.\COM3" and
// "\\.\COM10" (the prefix is required from COM10 on and harmless below); anything else,
// including a name that already has the prefix, is returned unchanged.
std::string windows_device_path(const std::string& device);

class PanelLink {
 public:
  // Standard input and output. Standard output is kept for the link alone: the process's
  // own standard output goes to standard error from here on.
  PanelLink();
  ~PanelLink();
  PanelLink(const PanelLink&) = delete;
  PanelLink& operator=(const PanelLink&) = delete;

  // Opens `device` (a serial port is set to raw 8N1 at `baud`; on Windows "COM3" works).
  // On failure returns null with a message in `err`.
  static std::unique_ptr<PanelLink> open(const std::string& device, int baud, std::string& err);

  // Waits for bytes: the count read, 0 at the end of the stream, -1 on an error. On a
  // serial port it returns 0 only when the port fails, never for a quiet panel.
  long read(char* buf, size_t n);
  // Writes all of `text` to the port, or to standard output when the input is not a port
  // (a token file or pipe cannot take the duty back). May wait for a slow reader.
  bool write_all(std::string_view text);
  bool is_port() const { return port_; }

 private:
  struct Handles;
  std::unique_ptr<Handles> h_;
  bool port_ = false;
};

}  // namespace plat
