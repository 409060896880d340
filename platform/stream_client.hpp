#pragma once
// A client's byte stream to a server: TCP on every system (BSD sockets or Winsock 2), and on
// Windows a local named pipe. Nothing here blocks for long: the connection is made in the
// background, reads wait at most the time given, and a write the server does not take
// within a bounded moment fails instead of waiting for it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net_address.hpp"

namespace plat {

class StreamClient {
 public:
  StreamClient() = default;
  ~StreamClient();
  StreamClient(const StreamClient&) = delete;
  StreamClient& operator=(const StreamClient&) = delete;

  // Starts a TCP connection; false, with error(), when it cannot even start.
  bool connect_tcp(const Endpoint& to);
  // Opens a named pipe (Windows); elsewhere false with a line that says so.
  bool connect_pipe(const std::string& name);

  enum class Status { Ok, Timeout, Closed, Error };
  // Waits at most `seconds` for the connection to complete: Ok when it is up.
  Status wait_connected(double seconds);
  // Appends what arrives, at most max_bytes, waiting at most `seconds` for the first byte.
  // Closed when the server ended the stream.
  Status read(std::string& out, size_t max_bytes, double seconds);
  // Sends all of `data` or fails: a server that stops reading is waited for 2 s at most.
  bool write(std::string_view data);
  void close();
  bool is_open() const;
  const std::string& error() const { return err_; }

 private:
  // Waits until the socket is ready for the poll events, at most `seconds`; an
  // interrupted wait counts as a time-out.
  Status wait_for(short events, double seconds);
  std::uintptr_t sock_ = ~std::uintptr_t{0};   // socket, or none
  void* pipe_ = nullptr;                        // Windows pipe handle, or none
  void* event_ = nullptr;                       // its overlapped-I/O event
  bool connected_ = false;
  std::string err_;
};

}  // namespace plat
