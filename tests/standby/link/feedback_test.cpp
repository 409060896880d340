#include "standby/link/feedback.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/udp.hpp"
#include "standby/model/ostra.hpp"
#include "support/console_capture.hpp"

#if defined(__unix__)
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace ostra {
namespace {

// Points feedback at a receiver of the test's own and puts the settings back afterwards.
class FeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rx_.bind("127.0.0.1", 0)) << rx_.error();
    ASSERT_TRUE(rx_.set_recv_timeout(5.0));  // guards against a hang only
    FEEDBACK_PORT = rx_.local_port();
  }
  void TearDown() override { FEEDBACK_PORT = saved_port_; }
  std::string receive() {
    auto r = rx_.recv();
    EXPECT_EQ(r.status, plat::UdpSocket::RecvStatus::Ok);
    return r.data;
  }

  plat::UdpSocket rx_;
  int saved_port_ = FEEDBACK_PORT;
};

TEST_F(FeedbackTest, EachPairIsOneDatagramFromOneSourcePort) {
  send_feedback("SELALT", "5100");
  send_feedback("SELALT", "5200");
  auto a = rx_.recv();
  auto b = rx_.recv();
  ASSERT_EQ(a.status, plat::UdpSocket::RecvStatus::Ok);
  ASSERT_EQ(b.status, plat::UdpSocket::RecvStatus::Ok);
  EXPECT_EQ(a.data, "SELALT=5100");   // a single-computer cockpit: no unit field
  EXPECT_EQ(b.data, "SELALT=5200");
  EXPECT_EQ(a.from_port, b.from_port);  // the socket is kept, not made per send
}

TEST_F(FeedbackTest, FailuresAndNonAsciiAreSwallowed) {
  // None of these may throw or reach the receiver; the marker sent last must be the
  // next datagram to arrive, which shows the others were dropped.
  send_feedback("MODE", "M\xc3\x89NU");
  send_feedback("M\xc3\x89" "DE", "MENU");
  FEEDBACK_PORT = 70000;
  send_feedback("MODE", "MENU");
  FEEDBACK_PORT = -1;
  send_feedback("MODE", "MENU");
  FEEDBACK_PORT = rx_.local_port();
  send_feedback("MODE", "HSI");
  EXPECT_EQ(receive(), "MODE=HSI");
}

#if defined(__linux__)
// Feedback that cannot be sent (here: to the broadcast address, which a socket without
// SO_BROADCAST may not send to) is said once, not per datagram, and once when it goes again.
TEST_F(FeedbackTest, UnsendableFeedbackIsSaidOnceAndAgainWhenItGoes) {
  const auto saved_to = FEEDBACK_TO;
  ::testing::internal::CaptureStdout();
  FEEDBACK_TO = plat::Endpoint{plat::Ipv4{0xFFFFFFFFu}, rx_.local_port()};
  for (int i = 0; i < 20; ++i) send_feedback("MODE", "MENU");
  FEEDBACK_TO.reset();
  send_feedback("MODE", "HSI");
  send_feedback("MODE", "PFD");
  const std::string out = test_support::captured_console();
  FEEDBACK_TO = saved_to;
  EXPECT_EQ(receive(), "MODE=HSI");
  EXPECT_EQ(out, "[Ostra] feedback to 255.255.255.255:" + std::to_string(rx_.local_port()) +
                     " cannot be sent: sendto: Permission denied; lost until it can (said again then)\n"
                     "[Ostra] feedback to 127.0.0.1:" + std::to_string(rx_.local_port()) +
                     " is sent again (20 lost)\n");
}
#endif

#if defined(__unix__)
// Binds the report port without address reuse, so that it succeeds only when no one else
// listens there (a parallel run, the bridge); -1 when the port is taken.
int exclusive_report_listener() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(REPORT_PORT);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}
#endif

TEST(Report, SendsUtf8LineAndLogsIt) {
#if defined(__unix__)
  const int fd = exclusive_report_listener();
#else
  const int fd = -1;
#endif
  const std::string line = "MONITOR=\xc3\x89" "cran 800x600;H=600";
  ::testing::internal::CaptureStdout();
  const bool ok = send_report(line);
  const std::string out = test_support::captured_console();
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "[Ostra] -> 127.0.0.1:49006  " + line + "\n");
  if (fd < 0) GTEST_SKIP() << "port 49006 is in use; delivery not checked";
#if defined(__unix__)
  // Another run's report may arrive too; look for ours among the first few.
  bool found = false;
  for (int i = 0; i < 5 && !found; ++i) {
    char buf[512];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0) break;
    found = std::string(buf, static_cast<size_t>(n)) == line;
  }
  close(fd);
  EXPECT_TRUE(found);
#endif
}

// A cockpit on several computers: each line names its unit, goes where the settings say
// and leaves from the instrument's own address.
TEST(Report, GoesToTheGivenAddressFromTheListeningOneAndNamesTheUnit) {
  plat::UdpSocket bridge;
  ASSERT_TRUE(bridge.bind("127.0.0.3", 0)) << bridge.error();
  ASSERT_TRUE(bridge.set_recv_timeout(5.0));
  const auto saved_to = REPORT_TO;
  const auto saved_unit = UNIT_ID;
  REPORT_TO = {*plat::parse_ipv4("127.0.0.3"), bridge.local_port()};
  SEND_FROM = *plat::parse_ipv4("127.0.0.4");
  UNIT_ID = "B";
  TAG_UNIT = true;
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(send_report("MONITOR=x;H=320"));
  const std::string out = test_support::captured_console();
  REPORT_TO = saved_to;
  SEND_FROM.reset();
  UNIT_ID = saved_unit;
  TAG_UNIT = false;
  EXPECT_EQ(out, "[Ostra] -> 127.0.0.3:" + std::to_string(bridge.local_port()) + "  MONITOR=x;H=320;UNIT=B\n");
  const auto got = bridge.recv();
  ASSERT_EQ(got.status, plat::UdpSocket::RecvStatus::Ok);
  EXPECT_EQ(got.data, "MONITOR=x;H=320;UNIT=B");
  EXPECT_EQ(got.from_ip, "127.0.0.4");
}

TEST_F(FeedbackTest, GoesToFeedbackToWhenSet) {
  plat::UdpSocket bridge;
  ASSERT_TRUE(bridge.bind("127.0.0.3", 0)) << bridge.error();
  ASSERT_TRUE(bridge.set_recv_timeout(5.0));
  FEEDBACK_TO = plat::Endpoint{*plat::parse_ipv4("127.0.0.3"), bridge.local_port()};
  TAG_UNIT = true;   // as the feedback-to option sets it
  send_feedback("CRS", "90.5");
  FEEDBACK_TO.reset();
  send_feedback("OBS", "180.0");   // back to 127.0.0.1 and FEEDBACK_PORT
  TAG_UNIT = false;
  EXPECT_EQ(bridge.recv().data, "CRS=90.5;UNIT=A");
  EXPECT_EQ(receive(), "OBS=180.0;UNIT=A");
}

}  // namespace
}  // namespace ostra
