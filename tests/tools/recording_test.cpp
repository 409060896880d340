// Recordings: the text format, and the program's record then replay.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/sim_bridge/recording.hpp"
#ifndef _WIN32
// The program itself runs in the Linux build only (see tests/CMakeLists.txt).
#include <unistd.h>

#include "platform/udp.hpp"
#include "support/process.hpp"
#include "tests/tools/bridge_support.hpp"
#endif

namespace simbridge {
namespace {

#ifndef _WIN32
using namespace std::chrono_literals;
using namespace bridge_test;
#endif

TEST(Recording, EscapingRoundTripsEveryByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  const std::string line = escape(all);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(unescape(line), all);
  // Ordinary datagrams stay readable as they are.
  EXPECT_EQ(escape("PITCH=2.5;ROLL=-10"), "PITCH=2.5;ROLL=-10");
  EXPECT_EQ(escape("{\"a\":\"x\\\"y\"}\n"), "{\"a\":\"x\\\\\"y\"}\\n");
  for (const char* broken : {"abc\\", "\\q", "\\x4", "\\xZZ", "\\x-1"}) EXPECT_FALSE(unescape(broken)) << broken;
}

TEST(Recording, ParsesWhatItWritesAndSaysWhichLineIsBad) {
  const std::vector<Datagram> sent = {
      {0.0, "standby", "PITCH=1;ROLL=2"},
      {0.033, "portrait", "alt=100|vor_name=A B"},
      {1.5, "standby", "{\"messages\":[\"two\\nlines\"]}\n"},
      {2.0, "portrait", ""},
  };
  std::stringstream file;
  file << "# a comment\n\n";
  for (const auto& d : sent) file << format_line(d) << "\r\n";
  std::string error;
  const auto back = parse_recording(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, sent);

  const std::pair<const char*, const char*> bad[] = {
      {"0.1 standby A=1\nx standby A=1\n", "line 2: bad time"},
      {"-1 standby A=1\n", "line 1: bad time"},
      {"inf standby A=1\n", "line 1: bad time"},
      {"1e300 standby A=1\n", "line 1: bad time"},
      {"nan standby A=1\n", "line 1: bad time"},
      {"0.1 pfd A=1\n", "line 1: unknown destination \"pfd\""},
      {"0.1\n", "line 1: expected"},
      {"0.1 standby A=\\q\n", "line 1: broken escape"},
  };
  for (const auto& [text, want] : bad) {
    std::stringstream in(text);
    EXPECT_FALSE(parse_recording(in, &error)) << text;
    EXPECT_EQ(error.rfind(want, 0), 0u) << error;
  }
}

#ifndef _WIN32
std::vector<Datagram> read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string error;
  auto d = parse_recording(in, &error);
  EXPECT_TRUE(d) << error;
  return d ? *d : std::vector<Datagram>{};
}

// A recorded run, played back, sends the same datagrams to the same instruments at the
// same times, and a recording of the replay is the recording itself.
TEST(Recording, ReplayGivesTheSameDatagrams) {
  const auto dir = std::filesystem::temp_directory_path() / ("bridge-rec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto first = dir / "first.txt", second = dir / "second.txt";

  Instruments live;
  e2e::Child rec(with({kBridge, "--duration", "1.5", "--speed", "20", "--record", first.string()}, live.args()));
  ASSERT_EQ(rec.wait_exit(20s), 0) << rec.output();
  const auto recorded = read_file(first);
  ASSERT_GT(recorded.size(), 60u);

  Instruments again;
  e2e::Child play(with({kBridge, "--replay", first.string(), "--record", second.string()}, again.args()));
  std::vector<std::string> standby, portrait;
  std::thread a([&] { standby = gather(again.standby, 1500ms); });
  portrait = gather(again.portrait, 1500ms);
  a.join();
  ASSERT_EQ(play.wait_exit(20s), 0) << play.output();

  std::vector<std::string> want_standby, want_portrait;
  for (const auto& d : recorded) (d.dest == "standby" ? want_standby : want_portrait).push_back(d.payload);
  EXPECT_EQ(standby, want_standby);
  EXPECT_EQ(portrait, want_portrait);
  EXPECT_EQ(read_file(second), recorded);
  std::filesystem::remove_all(dir);
}

TEST(Recording, BadArgumentsExitWithStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--rate", "0"},          {"--rate", "fast"},         {"--standby-port", "70000"},
      {"--only", "both"},       {"--duration", "-1"},       {"--replay", "/no/such/file"},
      {"--frobnicate"},         {"--replay", "/dev/null", "--json"},
      {"--sim", "msfs"},        {"--sim", "xplane", "--speed", "2"},
      {"--sim", "flightgear", "--replay", "/dev/null"},   {"--xplane-host", "xplane.local"},
      // NaN passes every range check; an address with leading zeros or in hex would be read
      // as another one; a start off the globe or with another source means nothing.
      {"--rate", "nan"},        {"--speed", "nan"},         {"--duration", "nan"},
      {"--xplane-host", "010.0.0.1"}, {"--xplane-host", "0x7f.0.0.1"}, {"--xplane-host", "127.1"},
      {"--start", "91,0"},      {"--start", "53.4"},        {"--start", "nan,0"},
      {"--start", "53,181"},    {"--sim", "xplane", "--start", "1,1"}, {"--replay", "/dev/null", "--start", "1,1"},
      // FlightGear elsewhere must be told an address of this computer it can reach.
      {"--fg-host", "010.0.0.1"}, {"--fg-host", "192.168.1.10"}, {"--fg-host", "127.0.0.33"},
      {"--fg-host", "192.168.1.10", "--listen", "0.0.0.0", "--allow", "192.168.1.10"},
      // SimConnect needs its listener here (the pipe is Windows'), with a port, a version
      // the bridge speaks, and --sim msfs.
      {"--sim", "msfs", "--simconnect", "127.0.0.1"}, {"--simconnect", "127.0.0.1:500"},
      {"--sim", "msfs", "--simconnect", "127.0.0.1:500", "--simconnect-version", "p3d"},
      {"--sim", "msfs", "--simconnect", R"(\\.\pipe\Microsoft Flight Simulator\SimConnect)"},
  };
  for (const auto& c : cases) {
    e2e::Child bad(with({kBridge}, c));
    EXPECT_EQ(bad.wait_exit(10s), 2) << c[0];
    EXPECT_NE(bad.output().find("sim-bridge: error:"), std::string::npos) << bad.output();
  }
  // FlightGear on another computer without --listen: the refusal says what to add.
  e2e::Child remote(with({kBridge}, {"--sim", "flightgear", "--fg-host", "127.0.0.33"}));
  EXPECT_EQ(remote.wait_exit(10s), 2);
  EXPECT_NE(remote.output().find("add --listen with this computer's address"), std::string::npos) << remote.output();
  // A recording that cannot be read is named with its line.
  const auto file = std::filesystem::temp_directory_path() / ("bridge-bad-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << "0.0 standby PITCH=1\nsoon standby PITCH=2\n";
  e2e::Child bad({kBridge, "--replay", file.string(), "--feedback-port", "0", "--report-port", "0"});
  EXPECT_EQ(bad.wait_exit(10s), 2);
  EXPECT_NE(bad.output().find("line 2: bad time"), std::string::npos) << bad.output();
  std::filesystem::remove(file);
}

#endif

}  // namespace
}  // namespace simbridge
