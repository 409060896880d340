#pragma once
// IPv4 datagram sockets for the links between bridge and instruments, over BSD sockets on
// Linux and Winsock 2 on Windows with the same behaviour and error texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net_address.hpp"

#ifdef __linux__
#include <netinet/in.h>
#include <sys/socket.h>
#endif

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

  // Asks the system for a receive queue of `bytes` and gives the size it granted (0 when it
  // cannot tell). A large queue rides out a burst while the listener thread is busy.
  size_t set_recv_buffer(size_t bytes);

  // Several datagrams taken in one go: views into the batch's own storage, valid until the
  // next receive into it.
  class Batch {
   public:
    struct Item {
      std::string_view data;   // at most the batch's max_bytes
      size_t size = 0;         // the datagram's whole length, also when data was cut
      Ipv4 from;
      uint16_t from_port = 0;
      bool truncated() const { return size > data.size(); }
    };
    explicit Batch(size_t count = 64, size_t max_bytes = 4096);
    const std::vector<Item>& items() const { return items_; }

   private:
    friend class UdpSocket;
    size_t slot_;
    std::vector<char> store_;
    std::vector<Item> items_;
  };
  // Waits for one datagram (as recv does, within the receive time-out), then takes those
  // already queued behind it, up to the batch's count, in one system call where there is
  // one (recvmmsg). Ok means at least one item.
  RecvStatus recv_batch(Batch& batch);

  // Sends one datagram; false (and error()) on failure. The text form resolves ip on every
  // call; senders that send often resolve once (resolve_endpoint) and pass the Endpoint.
  bool send_to(const std::string& ip, uint16_t port, std::string_view data);
  bool send_to(const Endpoint& to, std::string_view data);

 private:
  Handle fd_;
  std::string err_;
  std::vector<char> buf_;   // one receive buffer for the socket's life
#ifdef __linux__
  // recv_batch's headers, kept between calls.
  std::vector<struct mmsghdr> mmsg_;
  std::vector<struct iovec> iov_;
  std::vector<struct sockaddr_in> from_;
#endif
};

// The host's IPv4 address: a dotted address as it stands, a name through the system's
// resolver (IPv4 answers only). Meant for start-up, not for every datagram.
Parsed<Ipv4> resolve_host(const std::string& host);
// parse_host_port, then resolve_host.
Parsed<Endpoint> resolve_endpoint(std::string_view text, uint16_t default_port = 0);

}  // namespace plat
