#include "standby/app/ostra_app.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/text.hpp"
#include "platform/udp.hpp"
#include "standby/layout/layout.hpp"
#include "standby/link/feedback.hpp"
#include "standby/model/ostra.hpp"
#include "standby/ui/ostra_ui.hpp"

namespace ostra {
namespace {

TEST(SerialTokens, ParseArduino) {
  const struct {
    const char* line;
    std::optional<std::string> word;
  } cases[] = {
      {"#ENCL", "encoderleft"},   {"#ENCR\r\n", "encoderright"}, {"  #ENCP1\n", "encoderpress"},
      {"#ENCH", "encoderhold"},   {"#PWR1", "powerbutton"},     {"#PWRH\t", "powerhold"},
      {"#ENCP0", std::nullopt},   {"#PWR0\r\n", std::nullopt},  {"#encr", std::nullopt},
      {"#ENCR #ENCL", std::nullopt}, {"", std::nullopt},         {" \r\n", std::nullopt},
      {"ENCR", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OstraApp::parse_arduino(c.line), c.word) << '"' << c.line << '"';
}

// The port a fresh socket got from the system, free again for the code under test.
uint16_t free_udp_port() {
  plat::UdpSocket s;
  return s.bind("127.0.0.1", 0) ? s.local_port() : 0;
}

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::init_text());
    dir_ = std::filesystem::temp_directory_path() / ("ostra-app-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Knob changes go to a port of this test, never to a bridge that may be running.
    feedback_.bind("127.0.0.1", 0);
    feedback_.set_recv_timeout(0.05);
    FEEDBACK_PORT = feedback_.local_port();
    set_panel_size(480, 320);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A tick-mode instrument in an ordinary window (no panel lookup report) on a clock the
  // test moves by hand.
  std::unique_ptr<OstraApp> tick_app(bool listen = false, int port = 0) {
    auto app = std::make_unique<OstraApp>(true, true, listen, "127.0.0.1", port);
    app->set_config_dir(dir_);
    app->set_clock([this] { return now_ms_; });
    return app;
  }

  std::filesystem::path dir_;
  plat::UdpSocket feedback_;
  uint64_t now_ms_ = 1000;
};

TEST_F(FacadeTest, BacklightPwmBeforeTheDisplayAndAtEveryKnobLevel) {
  auto app = tick_app();
  EXPECT_EQ(app->backlight_pwm(), 255);
  ASSERT_TRUE(app->init_display());
  const int expected[] = {26, 51, 76, 102, 127, 153, 178, 204, 229, 255};
  for (int level = 10; level <= 100; level += 10) {
    app->update({{"backlight", level}});
    now_ms_ += 40;
    ASSERT_TRUE(app->tick());
    EXPECT_EQ(app->backlight_pwm(), expected[level / 10 - 1]) << level;
  }
}

// The unit configuration's "smooth" key turns anti-aliasing on; a host's choice wins over
// it, and a save keeps the file's own value.
TEST_F(FacadeTest, SmoothFromTheUnitConfigUnlessTheHostChooses) {
  const auto config = dir_ / ("VantrelOstra_" + UNIT_ID + ".json");
  std::ofstream(config) << R"({"page": "PFD", "smooth": true})";
  {
    auto app = tick_app();
    ASSERT_TRUE(app->init_display());
    EXPECT_TRUE(app->model()->smooth);
  }
  auto app = tick_app();
  app->set_smooth(false);
  ASSERT_TRUE(app->init_display());
  EXPECT_FALSE(app->model()->smooth);
  ASSERT_TRUE(app->model()->_save_config());
  std::ifstream in(config);
  EXPECT_EQ(nlohmann::json::parse(in).value("smooth", false), true);
}

TEST_F(FacadeTest, TickDrawsOnlyWhenAFrameIsDueAndUpdatesReachTheNextFrame) {
  auto app = tick_app();
  EXPECT_FALSE(app->tick());   // nothing before the display
  ASSERT_TRUE(app->init_display());
  EXPECT_FALSE(app->init_display());
  ASSERT_TRUE(app->tick());
  const uint64_t first = app->frames();
  EXPECT_EQ(first, 1u);

  app->update({{"ias", 95.0}, {"nav_src", "VLOC1"}});
  app->command(" EncoderPress ");
  now_ms_ += 10;
  ASSERT_TRUE(app->tick());
  EXPECT_EQ(app->frames(), first);   // 10 ms later: not due
  EXPECT_EQ(app->model()->ias, 0.0);
  EXPECT_EQ(app->model()->ui().mode, UIMode::PAGE);

  now_ms_ += 24;
  ASSERT_TRUE(app->tick());
  EXPECT_EQ(app->frames(), first + 1);
  EXPECT_EQ(app->model()->ias, 95.0);
  EXPECT_EQ(app->model()->nav_src, "VLOC1");
  EXPECT_TRUE(app->model()->connected);
  EXPECT_EQ(app->model()->ui().mode, UIMode::MENU);
  EXPECT_FALSE(app->update(Value::array({1, 2})));
}

// A host that queues words with no frame loop running holds at most 1024 words and
// 64 KiB of them: 5,000 words of 1 MB must not take gigabytes.
TEST_F(FacadeTest, CommandQueueIsBoundedInWordsAndBytes) {
  const struct {
    size_t word_bytes;
    int tries, taken;
  } cases[] = {{1u << 20, 5000, 0}, {4096, 100, 16}, {12, 2000, 1024}};
  for (const auto& c : cases) {
    auto app = tick_app();
    const std::string word(c.word_bytes, 'x');
    int taken = 0;
    for (int i = 0; i < c.tries; ++i) taken += app->command(word);
    EXPECT_EQ(taken, c.taken) << c.word_bytes << "-byte words";
  }
  // A frame empties the queue, and it takes words again.
  auto app = tick_app();
  ASSERT_TRUE(app->init_display());
  while (app->command(std::string(4096, 'x'))) {
  }
  now_ms_ += 40;
  ASSERT_TRUE(app->tick());
  EXPECT_TRUE(app->command("encoderpress"));
}

TEST_F(FacadeTest, DatagramWordsAreExecutedButAreNoData) {
  const uint16_t port = free_udp_port();
  ASSERT_NE(port, 0);
  auto app = tick_app(true, port);
  ASSERT_TRUE(app->init_display());
  plat::UdpSocket bridge;
  // The listener may not be bound yet when the first datagram goes out, so the press is
  // repeated until a frame shows the menu.
  bool menu = false;
  for (int i = 0; i < 200 && !menu; ++i) {
    ASSERT_TRUE(bridge.send_to("127.0.0.1", port, "CMD=encoderpress"));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    now_ms_ += 40;
    ASSERT_TRUE(app->tick());
    menu = app->model()->ui().mode == UIMode::MENU;
  }
  EXPECT_TRUE(menu);
  EXPECT_FALSE(app->model()->connected);
}

TEST_F(FacadeTest, ThreadedModeTakesUpdatesAndCommandsFromOtherThreadsAndStopsWithinAFrame) {
  OstraApp app(true, true, false);
  app.set_config_dir(dir_);
  ASSERT_TRUE(app.start());
  EXPECT_FALSE(app.start());
  EXPECT_FALSE(app.init_display());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (app.frames() == 0 && app.running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GT(app.frames(), 0u);

  app.update({{"alt", 4500.0}, {"ias", 110.0}});
  std::thread panel([&app] {
    app.command("powerbutton");   // backlight adjustment
    app.command("encoderleft");
  });
  panel.join();
  // Until a frame applied the knob, the backlight reads as before.
  const uint64_t seen = app.frames();
  while (app.frames() < seen + 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(app.backlight_pwm(), 229);

  app.stop();
  EXPECT_TRUE(app.join(3.0));
  EXPECT_FALSE(app.running());
  ASSERT_NE(app.model(), nullptr);
  EXPECT_EQ(app.model()->alt, 4500.0);
  EXPECT_EQ(app.model()->ias, 110.0);
  EXPECT_EQ(app.model()->backlight, 90);
  EXPECT_TRUE(app.join());   // nothing left to wait for
}

TEST_F(FacadeTest, DestroyingARunningInstrumentEndsItsLoop) {
  auto app = std::make_unique<OstraApp>(true, true, false);
  app->set_config_dir(dir_);
  ASSERT_TRUE(app->start());
  app.reset();   // must not leave a thread behind that uses the freed object
}

TEST_F(FacadeTest, SkipBootGovernsEveryLaterModel) {
  OstraApp booting(true, false, false);
  EXPECT_FALSE(SKIP_BOOT);
  Ostra model(dir_);
  EXPECT_TRUE(model.booting);
  model.booting = false;
  model.reboot();
  EXPECT_TRUE(model.booting);
  OstraApp skipping(true, true, false);
  EXPECT_TRUE(SKIP_BOOT);
}

}  // namespace
}  // namespace ostra
