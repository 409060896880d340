// The client byte stream against servers of its own: a TCP listener on loopback everywhere,
// and on Windows (also under Wine) a named pipe, as SimConnect serves it.
#include "platform/stream_client.hpp"
#include "platform/udp.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace plat {
namespace {

#ifdef _WIN32
using Sock = SOCKET;
void close_sock(Sock s) { ::closesocket(s); }
#else
using Sock = int;
void close_sock(Sock s) { ::close(s); }
#endif

// A listener on 127.0.0.1 at a free port.
struct Server {
  Sock listener;
  uint16_t port = 0;
  Server() {
    UdpSocket winsock_started;   // the first socket of the process starts Winsock
    listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Server() { close_sock(listener); }
};

TEST(StreamClient, TcpTalksBothWaysWaitsBoundedAndSeesTheServerGo) {
  Server server;
  ASSERT_NE(server.port, 0);
  StreamClient c;
  ASSERT_TRUE(c.connect_tcp({Ipv4::loopback(), server.port})) << c.error();
  ASSERT_EQ(c.wait_connected(5.0), StreamClient::Status::Ok) << c.error();
  const Sock peer = ::accept(server.listener, nullptr, nullptr);
  ASSERT_TRUE(c.write(std::string("open\0x", 6))) << c.error();
  char buf[16] = {};
  ASSERT_EQ(::recv(peer, buf, sizeof buf, 0), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("open\0x", 6));

  ::send(peer, "answer", 6, 0);
  std::string got;
  while (got.size() < 6 && c.read(got, 100, 5.0) == StreamClient::Status::Ok) {
  }
  EXPECT_EQ(got, "answer");
  // Nothing more: the wait ends, the stream stays.
  EXPECT_EQ(c.read(got, 100, 0.05), StreamClient::Status::Timeout);
  close_sock(peer);
  EXPECT_EQ(c.read(got, 100, 5.0), StreamClient::Status::Closed);
  c.close();
  EXPECT_FALSE(c.is_open());
  EXPECT_FALSE(c.write("late"));
}

TEST(StreamClient, NobodyListeningIsAnErrorWithTheSystemsReason) {
  uint16_t port = 0;
  {
    Server gone;
    port = gone.port;
  }
  StreamClient c;
  if (c.connect_tcp({Ipv4::loopback(), port})) {
    EXPECT_EQ(c.wait_connected(5.0), StreamClient::Status::Error);
  }
  EXPECT_FALSE(c.error().empty());
}

#ifdef _WIN32
TEST(StreamClient, NamedPipeTalksBothWaysAndSeesTheServerGo) {
  const std::string name = R"(\\.\pipe\sim-bridge-test-)" + std::to_string(::GetCurrentProcessId());
  StreamClient absent;
  EXPECT_FALSE(absent.connect_pipe(name));
  EXPECT_EQ(absent.error(), "no such pipe");

  const HANDLE server = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX,
                                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0,
                                           nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  StreamClient c;
  ASSERT_TRUE(c.connect_pipe(name)) << c.error();
  ::ConnectNamedPipe(server, nullptr);   // the client is there already
  ASSERT_EQ(c.wait_connected(1.0), StreamClient::Status::Ok);
  ASSERT_TRUE(c.write("open")) << c.error();
  char buf[16] = {};
  DWORD n = 0;
  ASSERT_TRUE(::ReadFile(server, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "open");
  ASSERT_TRUE(::WriteFile(server, "answer", 6, &n, nullptr));
  std::string got;
  ASSERT_EQ(c.read(got, 100, 5.0), StreamClient::Status::Ok) << c.error();
  EXPECT_EQ(got, "answer");
  EXPECT_EQ(c.read(got, 100, 0.05), StreamClient::Status::Timeout);
  ::DisconnectNamedPipe(server);
  ::CloseHandle(server);
  EXPECT_EQ(c.read(got, 100, 5.0), StreamClient::Status::Closed) << c.error();
}
#else
TEST(StreamClient, NamedPipesAreWindowsOnlyAndSaySo) {
  StreamClient c;
  EXPECT_FALSE(c.connect_pipe(R"(\\.\pipe\Microsoft Flight Simulator\SimConnect)"));
  EXPECT_NE(c.error().find("Windows"), std::string::npos) << c.error();
}
#endif

}  // namespace
}  // namespace plat
