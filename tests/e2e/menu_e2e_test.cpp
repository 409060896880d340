// The standby program under its own X server, driven by knob datagrams into the menu and
// then the setup page, with the screen grabbed and checked after each step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/canvas.hpp"
#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/x11.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int count(const plat::Image& img, plat::Color c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
  return n;
}

class MenuE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = e2e::start_xvfb(display_, 800, 600, 90 + ::getpid() % 40);
    ASSERT_TRUE(xvfb_) << "no display for Xvfb";
    ASSERT_TRUE(feedback_.bind("127.0.0.1", 0));
    feedback_.set_recv_timeout(0.2);
    plat::UdpSocket probe;
    ASSERT_TRUE(probe.bind("127.0.0.1", 0));
    port_ = probe.local_port();  // free once the probe closes
  }
  void TearDown() override {
    app_.reset();   // the program before its X server
    xvfb_.reset();
    std::error_code ec;
    if (!HasFailure()) fs::remove(shot_, ec);  // kept for a look when something failed
  }

  void start_app() {
    // A real window on our X server, not the offscreen driver CTest chose for the tests.
    app_ = std::make_unique<e2e::Child>(
        std::vector<std::string>{std::string(TEST_BIN_DIR) + "/VantrelOstra", "--windowed", "--port",
                                 std::to_string(port_), "--feedback-port", std::to_string(feedback_.local_port()),
                                 "--config-dir", config_.str()},
        std::vector<std::string>{"SDL_VIDEODRIVER=x11", "DISPLAY=:" + std::to_string(display_)});
    ASSERT_TRUE(app_->started());
  }
  void send(const std::string& text) { sender_.send_to("127.0.0.1", port_, text); }

  // Waits for a feedback datagram that begins with `want`, sending `resend` (when given)
  // before every try; everything received is kept in seen_ for failure messages.
  bool wait_for(const std::string& want, const std::string& resend = "") {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      if (!resend.empty()) send(resend);
      const auto got = feedback_.recv();
      if (got.status == plat::UdpSocket::RecvStatus::Ok) {
        seen_ += got.data + "\n";
        if (got.data.rfind(want, 0) == 0) return true;
      }
      if (app_->wait_exit(0ms)) return false;
    }
    return false;
  }

  plat::Image grab() {
    shot_ = fs::temp_directory_path() / (std::string("menu-e2e-") + std::to_string(::getpid()) + ".png");
    return e2e::grab_screen(display_, shot_);
  }

  // Grabs the screen until it shows what `shown` looks for (a loaded machine may take a
  // while to put the next frame up), or gives the last grab after 20 seconds.
  template <class Pred>
  plat::Image grab_until(Pred shown) {
    plat::Image shot;
    const auto end = std::chrono::steady_clock::now() + 20s;
    do {
      std::this_thread::sleep_for(300ms);
      shot = grab();
      if (!shot.empty() && shown(shot)) break;
    } while (std::chrono::steady_clock::now() < end);
    return shot;
  }

  int display_ = 0;
  std::unique_ptr<e2e::Child> xvfb_, app_;
  plat::UdpSocket feedback_, sender_;
  uint16_t port_ = 0;
  fs::path shot_;
  e2e::TempDir config_;
  std::string seen_;
};

TEST_F(MenuE2E, KnobDatagramsOpenTheMenuThenTheSetupPage) {
  start_app();
  // The first data connects the instrument, which then reports its page; data is sent
  // again until then, as the program may not be listening yet.
  ASSERT_TRUE(wait_for("MODE=", "IAS=90")) << "feedback: " << seen_ << "\noutput: " << app_->output();
  send("CMD=encoderpress");  // once: a second press would act on the menu
  ASSERT_TRUE(wait_for("MODE=MENU")) << "feedback: " << seen_;

  // The strip: one selected tile (Back) and three plain ones, each about 100 x 56 pixels.
  const plat::Color selected(18, 52, 68), plain(30, 34, 40), header(40, 44, 50), page_bg(16, 16, 18);
  plat::Image shot = grab_until([&](const plat::Image& s) { return count(s, selected) > 2000; });
  ASSERT_FALSE(shot.empty());
  EXPECT_GT(count(shot, selected), 2000) << "screen kept at " << shot_ << "\noutput: " << app_->output();
  EXPECT_GT(count(shot, plain), 3 * 2000);
  EXPECT_EQ(count(shot, header), 0);  // no setup page yet

  // Back, Heading, Altitude, page, Setup: four steps right, then press.
  for (int i = 0; i < 4; ++i) send("CMD=encoderright");
  send("CMD=encoderpress");
  shot = grab_until([&](const plat::Image& s) { return count(s, header) > 400 * 25; });
  ASSERT_FALSE(shot.empty());
  // The setup page covers the canvas: its header band and its background.
  EXPECT_GT(count(shot, header), 400 * 25) << "screen kept at " << shot_;
  EXPECT_GT(count(shot, page_bg), 400 * 100);
  EXPECT_EQ(count(shot, selected), 0);  // the strip is gone
}

// The picker opened by datagram takes only the knob: values a bridge sends once while it
// is open (a bearing pointer source, a message) are in the instrument once it closes.
TEST_F(MenuE2E, DataSentWhileTheMonitorPickerIsOpenIsKept) {
  start_app();
  ASSERT_TRUE(wait_for("MODE=HSI", "IAS=90")) << "feedback: " << seen_ << "\noutput: " << app_->output();
  send(R"({"mouse_select": true})");
  // The picker fills the one screen there is.
  std::optional<e2e::WindowPlace> place;
  for (int i = 0; i < 200 && !(place && place->w == 800); ++i) {
    std::this_thread::sleep_for(50ms);
    place = e2e::window_place(display_, "VantrelOstra");
  }
  ASSERT_TRUE(place && place->w == 800 && place->h == 600) << app_->output();
  send(R"({"brg1": "VLOC1", "messages": ["CHECK FUEL"]})");
  std::this_thread::sleep_for(300ms);  // a few of the picker's turns
  send("CMD=encoderpress");            // this screen: the choice is saved with the unit's settings
  const auto saved = config_.path() / "VantrelOstra_A.json";
  std::string text;
  for (int i = 0; i < 200 && text.find("VLOC1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(50ms);
    std::ifstream in(saved);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(text.find("\"brg1\": \"VLOC1\""), std::string::npos) << text;

  // The menu's last item but one is Messages only while a message is pending; pressed, it
  // opens the message page, which the next press leaves for the page (MODE=HSI).
  seen_.clear();
  send("CMD=encoderpress");
  for (int i = 0; i < 10; ++i) send("CMD=encoderright");
  send("CMD=encoderleft;CMD=encoderpress;CMD=encoderpress");
  EXPECT_TRUE(wait_for("MODE=HSI")) << "feedback: " << seen_;
  EXPECT_EQ(seen_.find("MODE=PFD"), std::string::npos) << "feedback: " << seen_;
}

}  // namespace
