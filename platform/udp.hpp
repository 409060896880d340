#pragma once
// IPv4 datagram sockets for the links between bridge and instruments, over BSD sockets on
// Linux and Winsock 2 on Windows with the same behaviour and error texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_address.hpp"

namespace plat {

class UdpSocket {
 public:
#ifdef _WIN32
  using Handle = std::uintptr_t;   // SOCKET
#else
  using Handle = int;
#endif

  UdpSocket();                // an unbound IPv4 datagram socket (invalid if the OS refuses)
  ~UdpSocket();
  UdpSocket(UdpSocket&&) noexcept;
  UdpSocket& operator=(UdpSocket&&) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  bool valid() const;
  const std::string& error() const { return err_; }   // text of the last failure

  // Binds exclusively: a port another socket holds fails with "Address already in use" on
  // every system. Port 0 picks a free port (see local_port). ip is a dotted IPv4 address or
  // a host name; "" or "0.0.0.0" means every interface.
  bool bind(const std::string& ip, uint16_t port);
  bool bind(Ipv4 ip, uint16_t port);
  uint16_t local_port() const;
  // recv() gives up after this long with Timeout; zero or less waits for ever (default).
  bool set_recv_timeout(double seconds);

  enum class RecvStatus { Ok, Timeout, Error };
  struct Received {
    RecvStatus status = RecvStatus::Error;
    std::string data;
    size_t size = 0;        // the datagram's whole length, also when data was cut
    Ipv4 from;              // the sender
    std::string from_ip;    // the sender, dotted
    uint16_t from_port = 0;
    bool truncated() const { return size > data.size(); }
  };
  // Waits for one datagram and keeps at most max_bytes of it; a longer one is cut and
  // says so (truncated()), so a caller can drop it whole instead of applying a part.
  Received recv(size_t max_bytes = 4096);

  // Sends one datagram; false (and error()) on failure. The text form resolves ip on every
  // call; senders that send often resolve once (resolve_endpoint) and pass the Endpoint.
  bool send_to(const std::string& ip, uint16_t port, std::string_view data);
  bool send_to(const Endpoint& to, std::string_view data);

 private:
  Handle fd_;
  std::string err_;
  std::vector<char> buf_;   // one receive buffer for the socket's life
};

// The host's IPv4 address: a dotted address as it stands, a name through the system's
// resolver (IPv4 answers only). Meant for start-up, not for every datagram.
Parsed<Ipv4> resolve_host(const std::string& host);
// parse_host_port, then resolve_host.
Parsed<Endpoint> resolve_endpoint(std::string_view text, uint16_t default_port = 0);

}  // namespace plat
