// The bridge and the real standby instrument over loopback: a knob edit on the instrument
// comes back to the bridge as feedback and goes out again in the bridge's datagrams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "platform/udp.hpp"
#include "support/process.hpp"
#include "tests/tools/bridge_support.hpp"

namespace {

using namespace std::chrono_literals;
using namespace bridge_test;

const std::string kStandby = std::string(TEST_BIN_DIR) + "/VantrelOstra";

TEST(BridgeWithStandby, KnobEditComesBackAsFeedbackAndIsEchoed) {
  const uint16_t instrument = free_port(), feedback = free_port(), reports = free_port();
  const auto rec = std::filesystem::temp_directory_path() / ("bridge-e2e-" + std::to_string(::getpid()) + ".txt");
  e2e::TempDir config;
  e2e::Child app({kStandby, "--windowed", "--port", std::to_string(instrument), "--feedback-port",
                  std::to_string(feedback), "--config-dir", config.str()},
                 {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(app.started());
  e2e::Child bridge({kBridge, "--only", "standby", "--standby-port", std::to_string(instrument),
                     "--feedback-port", std::to_string(feedback), "--report-port", std::to_string(reports),
                     "--record", rec.string()});
  ASSERT_TRUE(bridge.started());

  // The instrument reports its mode when the first datagram arrives; the bridge powers it
  // on a second later.
  EXPECT_NE(wait_for(bridge, std::regex(R"(feedback MODE=\w+)"), 10s), "") << bridge.output() << app.output();
  ASSERT_NE(wait_for(bridge, std::regex(R"(phase boot)"), 10s), "") << bridge.output();
  std::this_thread::sleep_for(300ms);

  // Menu, two turns to Altitude, press to edit, one turn up: the pilot's side of the knob.
  plat::UdpSocket knob;
  for (const char* word : {"encoderpress", "encoderright", "encoderright", "encoderpress", "encoderright"}) {
    knob.send_to("127.0.0.1", instrument, std::string("CMD=") + word);
    std::this_thread::sleep_for(60ms);
  }
  const std::string sel = wait_for(bridge, std::regex(R"(feedback SELALT=(\d+)  \(new target, echoed\))"), 5s);
  ASSERT_EQ(sel, "3100") << bridge.output() << app.output();
  EXPECT_NE(bridge.output().find("feedback MODE=MENU"), std::string::npos) << bridge.output();

  // A monitor report line (the instrument sends one only when it finds its panel) is printed.
  knob.send_to("127.0.0.1", reports, "Ostra A on panel 1 480x320");
  EXPECT_NE(wait_for(bridge, std::regex(R"(\[sim-bridge\] report Ostra A on panel 1 480x320)"), 5s), "")
      << bridge.output();

  // A few more datagrams carry the new target; a polite stop leaves the recording whole.
  std::this_thread::sleep_for(300ms);
  bridge.stop();
  EXPECT_EQ(bridge.wait_exit(0ms), 0) << bridge.output();
  app.stop();

  // In the recording: the bridge's old target before the feedback, the new one after it.
  std::ifstream in(rec);
  std::string line;
  bool heard = false, echoed = false, old_before = false;
  while (std::getline(in, line)) {
    if (line.find("feedback SELALT=3100") != std::string::npos) heard = true;
    if (line.find(" standby PITCH=") == std::string::npos) continue;
    if (!heard && line.find(";SELALT=3000;") != std::string::npos) old_before = true;
    if (heard && line.find(";SELALT=3100;") != std::string::npos) echoed = true;
  }
  EXPECT_TRUE(old_before);
  EXPECT_TRUE(heard);
  EXPECT_TRUE(echoed);
  std::filesystem::remove(rec);
}

}  // namespace
