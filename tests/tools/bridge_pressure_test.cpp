// The bridge under pressure and at the edges of its files: an unread console, floods of
// what the instrument sends back, hostile text, recordings that never end or never come,
// and a disk that fills while recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/tools/bridge_support.hpp"
#include "tools/sim_bridge/bridge.hpp"
#include "tools/sim_bridge/recording.hpp"

namespace simbridge {
namespace {

using namespace bridge_test;
namespace fs = std::filesystem;

fs::path temp_path(const std::string& name) {
  return fs::temp_directory_path() / ("bridge-" + name + "-" + std::to_string(::getpid()));
}

TEST(BridgeUnderPressure, AnUnreadConsoleAndAFloodOfFeedbackNeverStopTheSending) {
  Instruments inst;
  const uint16_t feedback = free_port();
  e2e::Child bridge(with({kBridge}, inst.args(feedback)), {}, e2e::Child::UnreadPipe{});
  ASSERT_FALSE(collect(inst.portrait, 1500ms).empty());
  bridge.fill_pipe();
  // Every feedback is a console line; with the pipe full a blocking print stops the loop.
  plat::UdpSocket pilot;
  for (int i = 0; i < 3000; ++i) pilot.send_to("127.0.0.1", feedback, "MODE=MENU");
  collect(inst.portrait, 500ms);
  EXPECT_GT(collect(inst.portrait, 1000ms).size(), 10u);
  EXPECT_TRUE(bridge.running());
}

TEST(BridgeUnderPressure, ListenerQueueIsBoundedInBytes) {
  const uint16_t port = free_port();
  Listener l(Incoming::Feedback, port);
  ASSERT_TRUE(l.listening());
  plat::UdpSocket s;
  const std::string big(4000, 'x');
  for (int i = 0; i < 1000; ++i) {   // 4 MB, nobody taking
    s.send_to("127.0.0.1", port, big);
    if (i % 10 == 0) std::this_thread::sleep_for(5ms);   // within the socket's own buffer
  }
  std::this_thread::sleep_for(300ms);
  const Heard h = l.take();
  size_t bytes = 0;
  for (const auto& in : h.items) bytes += in.text.size();
  EXPECT_LE(bytes, Listener::QUEUE_BYTES);
  EXPECT_GT(h.dropped, 0);
  EXPECT_TRUE(l.take().items.empty());
}

TEST(BridgeConsole, EscapesWhatTheInstrumentSentAndNamesOnlyPortsItHolds) {
  Instruments inst;
  plat::UdpSocket taken;
  ASSERT_TRUE(taken.bind("127.0.0.1", 0));
  const uint16_t feedback = free_port();
  e2e::Child bridge(with({kBridge, "--standby-port", std::to_string(inst.standby.local_port()), "--portrait-port",
                          std::to_string(inst.portrait.local_port()), "--feedback-port", std::to_string(feedback),
                          "--report-port", std::to_string(taken.local_port())},
                         {}));
  const std::string held = "reports on " + std::to_string(taken.local_port());
  ASSERT_NE(wait_for(bridge, std::regex("phase power-off"), 10s), "") << bridge.output();
  EXPECT_EQ(bridge.output().find(held), std::string::npos) << bridge.output();
  EXPECT_NE(bridge.output().find("feedback on " + std::to_string(feedback)), std::string::npos) << bridge.output();
  EXPECT_NE(bridge.output().find("no reports yet (port " + std::to_string(taken.local_port()) + " not held)"),
            std::string::npos);

  plat::UdpSocket pilot;
  pilot.send_to("127.0.0.1", feedback, "MODE=\x1b[2J\x1b]0;owned\x07\r#BL=0");
  ASSERT_NE(wait_for(bridge, std::regex("feedback MODE="), 5s), "") << bridge.output();
  const std::string out = bridge.output();
  EXPECT_NE(out.find("feedback MODE=\\x1B[2J\\x1B]0;owned\\x07\\r#BL=0"), std::string::npos) << out;
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST(Replay, EndlessAbsentAndSilentRecordings) {
  // No line end for ever: refused within one line's bound, not read into memory.
  e2e::Child zero({kBridge, "--replay", "/dev/zero", "--feedback-port", "0", "--report-port", "0"});
  EXPECT_EQ(zero.wait_exit(20s), 2);
  EXPECT_NE(zero.output().find("line 1: longer than"), std::string::npos) << zero.output();

  // A FIFO nobody writes: the bridge waits, and Ctrl+C still ends it.
  const auto fifo = temp_path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  e2e::Child waiting({kBridge, "--replay", fifo.string(), "--feedback-port", "0", "--report-port", "0"});
  ASSERT_NE(wait_for(waiting, std::regex("replaying"), 10s), "") << waiting.output();
  ::kill(waiting.pid(), SIGINT);
  EXPECT_EQ(waiting.wait_exit(5s), 0) << waiting.output();
  fs::remove(fifo);

  // A simulator's recording begins minutes before its first data: not waited for.
  const auto late = temp_path("late.txt");
  std::ofstream(late) << "# 0.000 waiting for FlightGear\n290.000 portrait alt=100\n290.500 portrait alt=110\n";
  Instruments inst;
  e2e::Child play(with({kBridge, "--replay", late.string()}, inst.args()));
  EXPECT_EQ(play.wait_exit(10s), 0) << play.output();
  EXPECT_EQ(gather(inst.portrait, 200ms), (std::vector<std::string>{"alt=100", "alt=110"}));
  EXPECT_NE(play.output().find("skipping the first 290.0 s"), std::string::npos) << play.output();
  fs::remove(late);
}

TEST(Replay, EveryFailedSendIsReported) {
  // Datagrams over UDP's size limit cannot go; each failure is told, not only the first.
  const auto file = temp_path("huge.txt");
  {
    std::ofstream out(file);
    for (int i = 0; i < 3; ++i) out << "0." << i << " standby " << std::string(70000, 'A') << "\n";
  }
  Instruments inst;
  e2e::Child play(with({kBridge, "--replay", file.string()}, inst.args()));
  EXPECT_EQ(play.wait_exit(10s), 0) << play.output();
  EXPECT_EQ(count(play.output(), "send of 70000 bytes to standby failed"), 3) << play.output();
  fs::remove(file);
}

// In a child of the test: records under a 5000-byte file size limit until a write fails.
[[noreturn]] void record_until_full(const fs::path& file) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{5000, 5000};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  Recorder r(file.string());
  int n = 0;
  while (n < 1000 && r.write({n * 0.1, "standby", "BARO=1013;" + std::string(97, 'x')})) ++n;
  std::exit(!r.ok() && n < 1000 ? 0 : 1);
}

TEST(Recording, AFullDiskIsReportedAndLeavesOnlyWholeLines) {
  e2e::Child full({kBridge, "--record", "/dev/full", "--duration", "1", "--feedback-port", "0", "--report-port", "0"});
  EXPECT_EQ(full.wait_exit(10s), 1);
  EXPECT_NE(full.output().find("cannot write /dev/full"), std::string::npos) << full.output();

  // A file size limit stands in for a full disk: the write fails part way through a line.
  const auto file = temp_path("limit.txt");
  EXPECT_EXIT(record_until_full(file), ::testing::ExitedWithCode(0), "");
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 5000u);
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  std::string error;
  const auto parsed = parse_recording(lines, &error);
  ASSERT_TRUE(parsed) << error;
  for (const auto& d : *parsed) EXPECT_EQ(d.payload.substr(0, 10), "BARO=1013;");
  fs::remove(file);
}

}  // namespace
}  // namespace simbridge
