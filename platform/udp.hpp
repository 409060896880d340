#pragma once
// IPv4 datagram sockets for the loopback links between bridge and instruments.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class UdpSocket {
 public:
  UdpSocket();                // an unbound IPv4 datagram socket (invalid if the OS refuses)
  ~UdpSocket();
  UdpSocket(UdpSocket&&) noexcept;
  UdpSocket& operator=(UdpSocket&&) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  bool valid() const { return fd_ >= 0; }
  const std::string& error() const { return err_; }   // text of the last failure

  // Binds exclusively: a port another socket holds fails (EADDRINUSE). Port 0 picks a free port (see local_port). ip is a dotted
  // IPv4 address or a host name; "" or "0.0.0.0" means every interface.
  bool bind(const std::string& ip, uint16_t port);
  uint16_t local_port() const;
  // recv() gives up after this long with Timeout; zero or less waits for ever (default).
  bool set_recv_timeout(double seconds);

  enum class RecvStatus { Ok, Timeout, Error };
  struct Received {
    RecvStatus status = RecvStatus::Error;
    std::string data;
    size_t size = 0;        // the datagram's whole length, also when data was cut
    std::string from_ip;
    uint16_t from_port = 0;
    bool truncated() const { return size > data.size(); }
  };
  // Waits for one datagram and keeps at most max_bytes of it; a longer one is cut and
  // says so (truncated()), so a caller can drop it whole instead of applying a part.
  Received recv(size_t max_bytes = 4096);

  // Sends one datagram; false (and error()) on failure.
  bool send_to(const std::string& ip, uint16_t port, std::string_view data);

 private:
  int fd_ = -1;
  std::string err_;
};

}  // namespace plat
