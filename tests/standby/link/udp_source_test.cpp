#include "standby/link/udp_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.hpp"
#include "platform/udp.hpp"
#include "support/console_capture.hpp"
#include "support/wine.hpp"

namespace ostra {
namespace {

using Cmds = std::vector<std::string>;

struct ParseCase {
  const char* what;
  std::string text;
  Value fields;  // expected, in order
  Cmds cmds;
};

Value obj_value(std::initializer_list<std::pair<const std::string, Value>> members) {
  Value v = Value::object();
  for (const auto& [k, x] : members) v[k] = x;
  return v;
}

TEST(UdpSourceParse, DatagramsOfBothForms) {
  const std::vector<ParseCase> cases = {
      // KEY=VALUE form
      {"comma and semicolon both separate", "PITCH=2.5;ROLL=-10,IAS=95",
       obj_value({{"pitch", 2.5}, {"roll", -10.0}, {"ias", 95.0}}), {}},
      {"keys trimmed and matched in any case", "PITCH=1; ias = 95 ",
       obj_value({{"pitch", 1.0}, {"ias", 95.0}}), {}},
      {"pieces without = and unknown keys skipped", "IAS;;FOO=1;ATT_VALID=0;ALT=5;",
       obj_value({{"alt", 5.0}}), {}},
      {"a repeated key keeps its first place", "IAS=1;ALT=2;ias=3",
       obj_value({{"ias", 3.0}, {"alt", 2.0}}), {}},
      {"PWR=0 is off", "PWR=0", obj_value({{"power", false}}), {}},
      {"PWR=off is off", "PWR=off", obj_value({{"power", false}}), {}},
      {"PWR=No is off", "PWR=No", obj_value({{"power", false}}), {}},
      {"PWR= is off", "PWR=", obj_value({{"power", false}}), {}},
      {"PWR=0.0 is on", "PWR=0.0", obj_value({{"power", true}}), {}},
      {"PWR=None is on", "PWR=None", obj_value({{"power", true}}), {}},
      {"other flags", "STD=true;APON=1;FD=yes;ALTALERT=FALSE;FDDUAL= Off ",
       obj_value({{"std", true}, {"ap_on", true}, {"fd_on", true}, {"alt_alert", false},
            {"fd_dual", false}}),
       {}},
      {"NAVSRC=- is empty", "NAVSRC=-", obj_value({{"nav_src", ""}}), {}},
      {"NAVSRC=None is empty", "NAVSRC=None", obj_value({{"nav_src", ""}}), {}},
      {"NAVSRC=none stays", "NAVSRC=none", obj_value({{"nav_src", "none"}}), {}},
      {"text keeps inner blanks and =", "LATACT= Hdg Mode ;PAGE=a=b",
       obj_value({{"lat_active", "Hdg Mode"}, {"page", "a=b"}}), {}},
      // A number that does not read passes on as its text, which the model marks invalid;
      // so do the blanks "-", "None" and nothing: the source has lost the value.
      {"unreadable numbers and blanks pass as text",
       "SELALT=-;IAS=abc;ALT=5x;VSI=0x10;TAS=;TRK=1__0;OAT=1e;GS=.;DIST=None;HDG=90",
       obj_value({{"sel_alt", "-"}, {"ias", "abc"}, {"alt", "5x"}, {"vsi", "0x10"}, {"tas", ""}, {"trk", "1__0"},
            {"oat", "1e"}, {"gs", "."}, {"dist", "None"}, {"hdg", 90.0}}),
       {}},
      {"number notations", "IAS=+5;ALT=1e3;VSI=-.5;HDG=5.;TRK=1_000;BARO=29.92E0",
       obj_value({{"ias", 5.0}, {"alt", 1000.0}, {"vsi", -0.5}, {"hdg", 5.0}, {"trk", 1000.0},
            {"baro", 29.92}}),
       {}},
      {"non-finite numbers pass as text", "IAS=inf;ALT=nan;VSI=-Infinity;TAS=1e999;OAT=1e-999;HDG=90",
       obj_value({{"ias", "inf"}, {"alt", "nan"}, {"vsi", "-Infinity"}, {"tas", "1e999"}, {"oat", 0.0}, {"hdg", 90.0}}),
       {}},
      {"commands in any case, value trimmed", "CMD=encoderright;btn = encoderpress;Key=EncoderLeft ",
       obj_value({}), {"encoderright", "encoderpress", "EncoderLeft"}},
      {"no = at all", "[1,2]", obj_value({}), {}},
      {"empty text", "", obj_value({}), {}},
      // JSON form
      {"json command list and alias", R"({"cmd":["encoderright","encoderright"],"IAS":120})",
       obj_value({{"ias", 120}}), {"encoderright", "encoderright"}},
      {"json commands of any kind", R"({"Btn":"encoderpress","KEY":[5,"powerhold"]})", obj_value({}),
       {"encoderpress", "5", "powerhold"}},
      {"json att_valid by its own name", R"({"att_valid":false})", obj_value({{"att_valid", false}}), {}},
      {"json page_udp", R"({"page_udp":"hsi"})", obj_value({{"page_udp", "hsi"}}), {}},
      {"json PAGE_UDP stays as sent", R"({"PAGE_UDP":"hsi"})", obj_value({{"PAGE_UDP", "hsi"}}), {}},
      {"json values pass as typed, in order",
       R"({"vsi":-500,"Alt":3000.5,"messages":["A"],"vspeeds":{"VS":50},"x":null,"STD":"1"})",
       obj_value({{"vsi", -500}, {"alt", 3000.5}, {"messages", Value::array({"A"})},
            {"vspeeds", obj_value({{"VS", 50}})}, {"x", nullptr}, {"std", "1"}}),
       {}},
      {"invalid json dropped whole", R"({"IAS": 1, "ALT")", obj_value({}), {}},
      {"brace text that is not json", "{IAS=5}", obj_value({}), {}},
      // Numbers JSON cannot hold keep the datagram: each becomes its text.
      {"json out-of-range number keeps the rest", R"({"ias":1e999,"alt":5})", obj_value({{"ias", "1e999"}, {"alt", 5}}), {}},
      {"json NaN and infinities as encoders write them",
       R"({"ias":NaN,"alt":-Infinity,"vsi":Infinity,"hdg":"NaN text stays","gs":12,"trk":-inf})",
       obj_value({{"ias", "NaN"}, {"alt", "-Infinity"}, {"vsi", "Infinity"}, {"hdg", "NaN text stays"}, {"gs", 12},
            {"trk", "-inf"}}),
       {}},
      {"a bare word that is no number is still invalid json", R"({"ias":fast,"alt":5})", obj_value({}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Parsed p = _parse(c.text);
    EXPECT_EQ(p.fields, c.fields) << p.fields.dump();
    EXPECT_EQ(p.cmds, c.cmds);
  }
}

TEST(UdpSourceParse, KeymapLookup) {
  // Every key finds its own row, so no key is listed twice.
  for (const auto& e : KEYMAP) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(keymap_find(e.key), &e);
  }
  EXPECT_EQ(KEYMAP.size(), 42u);
  EXPECT_EQ(keymap_find("page"), nullptr);      // callers upper-case first
  EXPECT_EQ(keymap_find("PAGE_UDP"), nullptr);  // reached only by JSON name
}

TEST(UdpSourceDecode, DropsInvalidUtf8AndStrips) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" \t IAS=5\r\n", "IAS=5"},
      {"\xff IAS=5 \xfe", "IAS=5"},
      {"\xe2\x82IAS=5", "IAS=5"},                        // cut-short sequence
      {"NAVSRC=\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "NAVSRC=\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"A\xc0\xaf" "B\xe0\x80\xaf" "C\xf0\x80\x80\xaf" "D", "ABCD"},  // overlong forms
      {"A\xed\xa0\x80" "B", "AB"},                       // surrogate
      {"A\xf4\x90\x80\x80" "B", "AB"},                   // above U+10FFFF
      {"A\x80\xbf" "B", "AB"},                           // lone continuations
      {"IAS=5\xe2\x82", "IAS=5"},                        // cut short at the end
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(decode_datagram(in), want);
}

// The listener drops a datagram with any byte that is not UTF-8 whole, and says where.
TEST(UdpSourceDecode, ADatagramWithBadUtf8IsDroppedWhole) {
  const std::vector<std::pair<std::string, std::optional<size_t>>> cases = {
      {"SELHDG=123", std::nullopt},
      {"NAVSRC=\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", std::nullopt},
      {"SELHDG=1\xff" "23", 8},
      {"A\xc0\xaf", 1},           // overlong
      {"AB\xed\xa0\x80", 2},     // surrogate
      {"\xf4\x90\x80\x80", 0},  // above U+10FFFF
      {"IAS=5\xe2\x82", 5},       // cut short at the end
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(utf8_error_at(in), want) << in;
  std::string error;
  const Parsed p = parse_datagram("SELHDG=1\xff" "23;IAS=5", &error);
  EXPECT_TRUE(p.fields.empty());
  EXPECT_EQ(error, "datagram dropped: invalid UTF-8 at byte 8");
  EXPECT_EQ(parse_datagram(" IAS=5\n", &error).fields, obj_value({{"ias", 5.0}}));
}

TEST(UdpSourceMerge, LaterFieldsWinAndCommandsAccumulate) {
  UDPSource src("127.0.0.1", 0);
  src.merge(_parse("IAS=100;ALT=500"));
  src.merge(_parse("IAS=101;CMD=encoderleft"));
  src.merge(_parse(R"({"cmd":["encoderpress"],"_cmds":"junk"})"));
  const Value got = src.take();
  const Value want = obj_value({{"ias", 101.0}, {"alt", 500.0},
                          {"_cmds", Value::array({"encoderleft", "encoderpress"})}});
  EXPECT_EQ(got, want) << got.dump();
  EXPECT_EQ(src.take(), Value::object());
}

// A flood of knob words between two frames: the first MAX_CMDS_PER_TAKE are kept, the rest
// dropped with one console line; the next frame takes words again.
TEST(UdpSourceMerge, CommandWordsPerFrameAreBounded) {
  UDPSource src("127.0.0.1", 0);
  Value words = Value::array();
  for (int i = 0; i < 100; ++i) words.push_back("encoderright");
  ::testing::internal::CaptureStdout();
  src.merge(_parse(Value{{"cmd", words}}.dump()));
  src.merge(_parse("CMD=encoderleft;IAS=90"));
  const std::string out = test_support::captured_console();
  const Value got = src.take();
  ASSERT_EQ(got["_cmds"].size(), MAX_CMDS_PER_TAKE);
  EXPECT_EQ(got["ias"], 90.0);   // fields still arrive
  EXPECT_EQ(out, "[Ostra] UDP: 68 command words dropped (more than 32 in one frame)\n"
                 "[Ostra] UDP: 1 command words dropped (more than 32 in one frame)\n");
  src.merge(_parse("CMD=encoderpress"));
  EXPECT_EQ(src.take()["_cmds"], Value::array({"encoderpress"}));
}

// Polls until done() or a generous deadline; the deadline guards against hangs only.
bool wait_for(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

uint16_t free_port() {
  plat::UdpSocket s;
  EXPECT_TRUE(s.bind("127.0.0.1", 0)) << s.error();
  return s.local_port();
}

TEST(UdpSourceLoopback, ReceivesDatagramsAndStops) {
  const uint16_t port = free_port();
  UDPSource src("127.0.0.1", port);
  EXPECT_FALSE(src.listening());
  src.start();
  plat::UdpSocket tx;

  // The listener binds on its own thread: keep knocking until it answers.
  Value seen = Value::object();
  ASSERT_TRUE(wait_for([&] {
    tx.send_to("127.0.0.1", port, "PITCH=1");
    seen = src.take();
    return seen.contains("pitch");
  }));

  // Not UTF-8: dropped whole, its command word with it.
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, "\xff IAS=100;CMD=encoderleft\n"));
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, " IAS=100;CMD=encoderright\n"));
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, "IAS=101"));
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, R"({"cmd":["encoderpress"],"att_valid":false})"));
  Value all = Value::object();
  Value cmds = Value::array();
  ASSERT_TRUE(wait_for([&] {
    Value got = src.take();
    if (got.contains("_cmds"))
      for (auto& c : got["_cmds"]) cmds.push_back(c);
    got.erase("_cmds");
    all.update(got);
    return all.contains("att_valid") && all.value("ias", 0.0) == 101.0;
  })) << all.dump();
  EXPECT_EQ(all["att_valid"], false);
  EXPECT_EQ(cmds, Value::array({"encoderright", "encoderpress"}));

  src.stop();
  EXPECT_TRUE(wait_for([&] { return !src.listening(); }));
}

// A datagram over the limit is dropped whole, never applied in part, and said once.
TEST(UdpSourceLoopback, OverlongDatagramIsDroppedWhole) {
  const uint16_t port = free_port();
  UDPSource src("127.0.0.1", port);
  ASSERT_TRUE(src.start());
  plat::UdpSocket tx;
  std::string cut = "IAS=88;" + std::string(MAX_DATAGRAM - 10, ' ') + "ALT=12345";   // cut inside ALT
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, cut));
  ASSERT_TRUE(tx.send_to("127.0.0.1", port, "PITCH=3"));
  Value all = Value::object();
  const bool seen = wait_for([&] {
    all.update(src.take());
    return all.contains("pitch");
  });
  src.stop();
  const std::string out = test_support::captured_console();
  ASSERT_TRUE(seen);
  EXPECT_EQ(all, obj_value({{"pitch", 3.0}}));
  EXPECT_EQ(out, "[Ostra] UDP: datagram of " + std::to_string(cut.size()) + " bytes dropped (longer than 4096)\n");
}

TEST(UdpSourceLoopback, BindFailureIsReportedAndEndsTheThread) {
  // Neither address can be bound here; binding sends nothing on any network.
  const std::vector<std::pair<std::string, int>> cases = {{"127.0.0.1", 70000},
                                                          {"203.0.113.1", 0}};
  for (const auto& [ip, port] : cases) {
    SCOPED_TRACE(ip + ":" + std::to_string(port));
    if (ip != "127.0.0.1" && test_support::under_wine())
      GTEST_SKIP() << "Wine lets a socket bind an address this host does not have";
    ::testing::internal::CaptureStdout();
    UDPSource src(ip, port);
    EXPECT_FALSE(src.start());
    const bool ended = wait_for([&] { return !src.listening(); });
    const std::string out = test_support::captured_console();
    EXPECT_TRUE(ended);
    EXPECT_EQ(out.rfind("[Ostra] UDP bind failed: ", 0), 0u) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  }
}

}  // namespace
}  // namespace ostra
