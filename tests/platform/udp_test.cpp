#include "platform/udp.hpp"

#include <gtest/gtest.h>

#include "support/wine.hpp"

namespace plat {
namespace {

TEST(Udp, LoopbackSendAndReceive) {
  UdpSocket rx;
  ASSERT_TRUE(rx.valid()) << rx.error();
  ASSERT_TRUE(rx.bind("127.0.0.1", 0)) << rx.error();
  const uint16_t port = rx.local_port();
  ASSERT_NE(port, 0);
  ASSERT_TRUE(rx.set_recv_timeout(5));  // a bound on a broken run, not a timing check

  UdpSocket tx;
  ASSERT_TRUE(tx.bind("127.0.0.1", 0));
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, std::string_view("alt=1200\0x", 10))) << tx.error();
  const auto got = rx.recv();
  ASSERT_EQ(got.status, UdpSocket::RecvStatus::Ok) << rx.error();
  EXPECT_EQ(got.data, std::string("alt=1200\0x", 10));  // binary-safe
  EXPECT_EQ(got.from_ip, "127.0.0.1");
  EXPECT_EQ(got.from_port, tx.local_port());

  ASSERT_TRUE(tx.send_to("localhost", port, "0123456789"));
  const auto cut = rx.recv(4);
  EXPECT_EQ(cut.data, "0123");  // longer datagrams are cut, and say so
  EXPECT_EQ(cut.size, 10u);
  EXPECT_TRUE(cut.truncated());
  EXPECT_FALSE(got.truncated());
}

TEST(Udp, ReceiveTimesOut) {
  UdpSocket rx;
  ASSERT_TRUE(rx.bind("127.0.0.1", 0));
  ASSERT_TRUE(rx.set_recv_timeout(0.05));
  EXPECT_EQ(rx.recv().status, UdpSocket::RecvStatus::Timeout);
}

TEST(Udp, MovesOwnership) {
  UdpSocket a;
  ASSERT_TRUE(a.bind("127.0.0.1", 0));
  const uint16_t port = a.local_port();
  UdpSocket b(std::move(a));
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(b.local_port(), port);
  UdpSocket c;
  c = std::move(b);
  EXPECT_EQ(c.local_port(), port);
  EXPECT_FALSE(a.send_to("127.0.0.1", port, "x"));
}

TEST(Udp, SecondBindOnAHeldPortFails) {
  UdpSocket first;
  ASSERT_TRUE(first.bind("127.0.0.1", 0));
  UdpSocket second;
  EXPECT_FALSE(second.bind("127.0.0.1", first.local_port()));
  EXPECT_NE(second.error().find("Address already in use"), std::string::npos) << second.error();
  // The holder still gets what is sent to the port.
  ASSERT_TRUE(first.set_recv_timeout(5));
  ASSERT_TRUE(second.send_to("127.0.0.1", first.local_port(), "alt=1"));
  EXPECT_EQ(first.recv().data, "alt=1");
}

TEST(Udp, BindsOneLoopbackAddressAndNamesTheSender) {
  // 127.0.0.0/8 is all local: two addresses stand for two computers.
  if (test_support::under_wine())
    GTEST_SKIP() << "Wine binds a loopback address as the whole loopback interface (Windows binds the one address)";
  UdpSocket rx;
  ASSERT_TRUE(rx.bind(*parse_ipv4("127.0.0.4"), 0)) << rx.error();
  ASSERT_TRUE(rx.set_recv_timeout(5));
  UdpSocket tx;
  ASSERT_TRUE(tx.bind("127.0.0.3", 0)) << tx.error();
  ASSERT_TRUE(tx.send_to(Endpoint{*parse_ipv4("127.0.0.4"), rx.local_port()}, "IAS=90"));
  const auto got = rx.recv();
  ASSERT_EQ(got.status, UdpSocket::RecvStatus::Ok) << rx.error();
  EXPECT_EQ(got.from, *parse_ipv4("127.0.0.3"));
  EXPECT_EQ(got.from_ip, "127.0.0.3");
  // The socket on .4 does not hear what goes to the same port on .1.
  EXPECT_TRUE(tx.send_to("127.0.0.1", rx.local_port(), "IAS=1"));
  ASSERT_TRUE(rx.set_recv_timeout(0.1));
  EXPECT_EQ(rx.recv().status, UdpSocket::RecvStatus::Timeout);
}

TEST(Udp, ErrorsCarryText) {
  UdpSocket s;
  EXPECT_FALSE(s.bind("not an address!", 0));
  EXPECT_FALSE(s.error().empty());
  EXPECT_FALSE(s.bind("127.1", 0));  // not read as 127.0.0.1
  if (test_support::under_wine()) GTEST_SKIP() << "Wine lets a socket bind an address this host does not have";
  EXPECT_FALSE(s.bind("203.0.113.7", 0));  // not an address of this host
  EXPECT_NE(s.error().find("bind 203.0.113.7:0"), std::string::npos) << s.error();
}

}  // namespace
}  // namespace plat
