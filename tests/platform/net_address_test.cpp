#include "platform/net_address.hpp"

#include <gtest/gtest.h>

#include "platform/sender_filter.hpp"
#include "platform/udp.hpp"

namespace plat {
namespace {

struct AddrCase {
  const char* text;
  std::optional<uint32_t> value;   // none: refused
};

TEST(NetAddress, Ipv4IsStrictDottedDecimal) {
  const AddrCase cases[] = {
      {"127.0.0.1", 0x7f000001u},
      {"0.0.0.0", 0u},
      {"255.255.255.255", 0xffffffffu},
      {"192.168.1.20", 0xc0a80114u},
      {"10.0.0.0", 0x0a000000u},
      // Forms the C library would read as some other address.
      {"010.0.0.1", std::nullopt},   // octal 8.0.0.1
      {"0x7f.0.0.1", std::nullopt},
      {"127.1", std::nullopt},       // 127.0.0.1
      {"2130706433", std::nullopt},  // 127.0.0.1 as one number
      {"127.0.0.01", std::nullopt},
      // Plainly malformed.
      {"256.0.0.1", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3.", std::nullopt},
      {".1.2.3", std::nullopt},
      {"1..2.3", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"-1.2.3.4", std::nullopt},
      {"1.2.3.99999999999", std::nullopt},
      {"", std::nullopt},
      {"localhost", std::nullopt},
      {"::1", std::nullopt},
      {"::ffff:127.0.0.1", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = parse_ipv4(c.text);
    EXPECT_EQ(got.value.has_value(), c.value.has_value()) << c.text;
    if (got && c.value) {
      EXPECT_EQ(got->value, *c.value) << c.text;
      EXPECT_EQ(got->text(), c.text);   // and prints back the same
    }
    if (!got) {
      EXPECT_FALSE(got.error.empty()) << c.text;
    }
  }
  EXPECT_NE(parse_ipv4("::1").error.find("IPv6"), std::string::npos);
}

TEST(NetAddress, PortsAreOneTo65535) {
  const std::pair<const char*, int> cases[] = {
      {"1", 1}, {"49052", 49052}, {"65535", 65535}, {"050131", 50131},   // decimal, as --port reads it
      {"0", 0}, {"65536", 0}, {"-1", 0}, {"+80", 0}, {"", 0}, {"8o", 0}, {"0x10", 0}, {"80 ", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& [text, want] : cases) {
    const auto got = parse_port(text);
    EXPECT_EQ(got ? *got : 0, want) << text;
    if (!got) {
      EXPECT_NE(got.error.find("1-65535"), std::string::npos) << got.error;
    }
  }
}

TEST(NetAddress, SubnetsAndMasks) {
  struct Case {
    const char* text;
    bool ok;
    const char* inside;
    const char* outside;
  };
  const Case cases[] = {
      {"192.168.1.20", true, "192.168.1.20", "192.168.1.21"},
      {"192.168.1.20/32", true, "192.168.1.20", "192.168.1.21"},
      {"192.168.1.0/24", true, "192.168.1.255", "192.168.2.0"},
      {"10.0.0.0/8", true, "10.255.0.1", "11.0.0.0"},
      {"127.0.0.2/31", true, "127.0.0.3", "127.0.0.4"},
      {"0.0.0.0/0", true, "203.0.113.7", nullptr},
      {"192.168.1.20/24", false, nullptr, nullptr},   // host bits set: a typo, not a network
      {"192.168.1.0/33", false, nullptr, nullptr},
      {"192.168.1.0/", false, nullptr, nullptr},
      {"192.168.1.0/024", false, nullptr, nullptr},
      {"192.168.1.0/255.255.255.0", false, nullptr, nullptr},
      {"192.168.1.0/-1", false, nullptr, nullptr},
      {"/24", false, nullptr, nullptr},
      {"fe80::/10", false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto net = parse_subnet(c.text);
    ASSERT_EQ(net.value.has_value(), c.ok) << c.text << ": " << net.error;
    if (!c.ok) continue;
    EXPECT_TRUE(net->contains(*parse_ipv4(c.inside))) << c.text;
    if (c.outside) {
      EXPECT_FALSE(net->contains(*parse_ipv4(c.outside))) << c.text;
    }
  }
  // The refusal says what to write instead.
  EXPECT_NE(parse_subnet("192.168.1.20/24").error.find("192.168.1.0/24"), std::string::npos);
}

TEST(NetAddress, HostAndPort) {
  struct Case {
    const char* text;
    uint16_t default_port;
    const char* host;   // nullptr: refused
    uint16_t port;
  };
  const Case cases[] = {
      {"127.0.0.4:49052", 0, "127.0.0.4", 49052},
      {"127.0.0.4", 49052, "127.0.0.4", 49052},
      {"panel-pc.local:49200", 0, "panel-pc.local", 49200},
      {"localhost", 49006, "localhost", 49006},
      {"127.0.0.4", 0, nullptr, 0},        // port required
      {"127.0.0.4:", 1, nullptr, 0},
      {"127.0.0.4:0", 1, nullptr, 0},
      {"127.0.0.4:65536", 1, nullptr, 0},
      {":49052", 1, nullptr, 0},
      {"127.1:49052", 1, nullptr, 0},      // a number the resolver would take for 127.0.0.1
      {"0x7f000001:49052", 1, nullptr, 0},
      {"[::1]:49052", 1, nullptr, 0},
      {"::1", 1, nullptr, 0},
      {"bad_name:1", 1, nullptr, 0},
      {"-lead.example:1", 1, nullptr, 0},
      {"a..b:1", 1, nullptr, 0},
      {"host name:1", 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    const auto got = parse_host_port(c.text, c.default_port);
    ASSERT_EQ(got.value.has_value(), c.host != nullptr) << c.text << ": " << got.error;
    if (!got) {
      EXPECT_FALSE(got.error.empty());
      continue;
    }
    EXPECT_EQ(got->host, c.host);
    EXPECT_EQ(got->port, c.port);
  }
}

TEST(NetAddress, AllowList) {
  const auto list = parse_allow_list({"127.0.0.3", "10.1.0.0/16", "127.0.0.3"});
  ASSERT_TRUE(list) << list.error;
  EXPECT_EQ(list->text(), "127.0.0.3, 10.1.0.0/16");   // duplicates once
  EXPECT_TRUE(list->allows(*parse_ipv4("127.0.0.3")));
  EXPECT_TRUE(list->allows(*parse_ipv4("10.1.200.9")));
  EXPECT_FALSE(list->allows(*parse_ipv4("127.0.0.5")));
  EXPECT_FALSE(list->allows(Ipv4::loopback()));
  EXPECT_FALSE(parse_allow_list({"127.0.0.3", "127.0.0.256"}));
}

TEST(NetAddress, ResolvesOnceWithAClearError) {
  const auto dotted = resolve_endpoint("127.0.0.4:49052");
  ASSERT_TRUE(dotted) << dotted.error;
  EXPECT_EQ(dotted->text(), "127.0.0.4:49052");
  const auto named = resolve_endpoint("localhost", 49200);
  ASSERT_TRUE(named) << named.error;
  EXPECT_TRUE(named->ip.is_loopback());
  // .invalid never resolves (a reserved name), so this needs no network.
  const auto missing = resolve_endpoint("no-such-host.invalid:49052");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error.find("cannot resolve 'no-such-host.invalid'"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(SenderFilter, DropsUnlistedSendersAndCountsThemOnceAMinute) {
  using namespace std::chrono_literals;
  const Ipv4 bridge = *parse_ipv4("127.0.0.3"), stranger = *parse_ipv4("127.0.0.5");
  SenderFilter f(*parse_allow_list({"127.0.0.3"}), "[UDP] ");
  const auto t0 = SenderFilter::Clock::time_point{} + 1h;
  EXPECT_TRUE(f.admit(bridge, t0));
  EXPECT_FALSE(f.due(t0));
  EXPECT_FALSE(f.admit(stranger, t0));
  // The first drop is told at once (admit posted it), the rest of the minute is counted.
  for (int i = 0; i < 999; ++i) EXPECT_FALSE(f.admit(stranger, t0 + 1s));
  EXPECT_TRUE(f.admit(bridge, t0 + 2s));
  EXPECT_FALSE(f.due(t0 + 59s));
  const auto line = f.due(t0 + 60s);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "[UDP] dropped 999 datagrams from 127.0.0.5 (not an allowed sender) in the last 60 s");
  EXPECT_FALSE(f.due(t0 + 200s));   // nothing new
  EXPECT_EQ(f.dropped(), 1000u);
}

TEST(SenderFilter, NamesAFewSendersAndCountsTheRest) {
  using namespace std::chrono_literals;
  SenderFilter f(*parse_allow_list({"10.0.0.1"}), "");
  const auto t0 = SenderFilter::Clock::time_point{} + 1h;
  EXPECT_FALSE(f.admit(*parse_ipv4("10.0.0.9"), t0));   // posted at once
  for (uint32_t i = 0; i < 100; ++i) EXPECT_FALSE(f.admit(Ipv4{0x0b000000u + i % 50}, t0 + 1s));
  EXPECT_EQ(*f.due(t0 + 61s),
            "dropped 100 datagrams from 11.0.0.0 (2), 11.0.0.1 (2), 11.0.0.2 (2), 11.0.0.3 (2) and 92 from other "
            "senders (not an allowed sender) in the last 61 s");
  // Without a list everyone who can reach the socket is taken.
  SenderFilter open(AllowList{}, "");
  EXPECT_TRUE(open.admit(*parse_ipv4("203.0.113.7"), t0));
}

TEST(SenderFilter, BeyondLoopbackNeedsAnAllowList) {
  struct Case {
    const char* ip;
    std::vector<std::string> allow;
    bool refused;
  };
  const Case cases[] = {
      {"127.0.0.1", {}, false}, {"127.0.0.4", {}, false},   // loopback: as today
      {"0.0.0.0", {}, true},    {"192.168.1.10", {}, true},
      {"0.0.0.0", {"192.168.1.0/24"}, false},
  };
  for (const auto& c : cases) {
    const auto why = listen_refusal({*parse_ipv4(c.ip), *parse_allow_list(c.allow)});
    EXPECT_EQ(why.has_value(), c.refused) << c.ip;
    if (why) {
      EXPECT_NE(why->find("--allow"), std::string::npos) << *why;
    }
  }
}

}  // namespace
}  // namespace plat
