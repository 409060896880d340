// The real VantrelOstra program, headless (SDL's offscreen driver), driven over loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <string>
#include <thread>

#include "platform/image_io.hpp"
#include "platform/udp.hpp"
#include "support/process.hpp"
#include "support/straddle.hpp"
#include "support/x11.hpp"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = std::string(TEST_BIN_DIR) + "/VantrelOstra";
const std::vector<std::string> kHeadless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

uint16_t free_port() {
  plat::UdpSocket s;
  s.bind("127.0.0.1", 0);
  return s.local_port();
}

// The bridge's side: sends to the instrument and reads its feedback.
struct Bridge {
  plat::UdpSocket feedback;
  plat::UdpSocket out;
  uint16_t instrument_port = 0;

  Bridge() {
    feedback.bind("127.0.0.1", 0);
    feedback.set_recv_timeout(0.2);
  }
  void send(const std::string& text) { out.send_to("127.0.0.1", instrument_port, text); }
  // The next feedback datagram, or "" after `limit`.
  std::string next(std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      auto r = feedback.recv();
      if (r.status == plat::UdpSocket::RecvStatus::Ok) return r.data;
    }
    return "";
  }
  // Sends `datagram` every 300 ms until a feedback datagram begins with `want`, for at
  // most `limit`; what came back is added to `seen`.
  bool answers(const std::string& datagram, const std::string& want, std::string& seen,
               std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto resend = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      if (std::chrono::steady_clock::now() >= resend) {
        send(datagram);
        resend += 300ms;
      }
      auto r = feedback.recv();
      if (r.status != plat::UdpSocket::RecvStatus::Ok) continue;
      seen += r.data + " ";
      if (r.data.rfind(want, 0) == 0) return true;
    }
    return false;
  }
};

TEST(StandbyProgram, TalksToTheBridgeOverLoopback) {
  Bridge bridge;
  bridge.instrument_port = free_port();
  e2e::TempDir config;
  e2e::Child app({kProgram, "--windowed", "--port", std::to_string(bridge.instrument_port), "--feedback-port",
                  std::to_string(bridge.feedback.local_port()), "--config-dir", config.str()},
                 kHeadless);
  ASSERT_TRUE(app.started());
  // The listener may not be bound yet: repeat a harmless word until the first report.
  std::string first;
  for (int i = 0; i < 50 && first.empty(); ++i) {
    bridge.send("CMD=encoderleft");
    first = bridge.next(200ms);
  }
  EXPECT_EQ(first, "MODE=WAITING") << app.output();

  bridge.send("ALT=5000;IAS=90");
  EXPECT_EQ(bridge.next(), "MODE=HSI");

  // Menu, two turns to Altitude, press to edit, two turns up.
  bridge.send("CMD=encoderpress");
  EXPECT_EQ(bridge.next(), "MODE=MENU");
  bridge.send("CMD=encoderright;CMD=encoderright");
  bridge.send("{\"cmd\": [\"encoderpress\", \"encoderright\"]}");
  EXPECT_EQ(bridge.next(), "SELALT=5100");
  bridge.send("KEY=EncoderRight");
  EXPECT_EQ(bridge.next(), "SELALT=5200");

  app.stop();
  EXPECT_EQ(app.wait_exit(0ms), 0) << app.output();
  EXPECT_NE(app.output().find("[Ostra] Listening on 127.0.0.1:" + std::to_string(bridge.instrument_port)),
            std::string::npos);
}

TEST(StandbyProgram, SecondInstanceOnThePortReportsAndTheFirstKeepsItsData) {
  Bridge bridge;
  bridge.instrument_port = free_port();
  const std::string port = std::to_string(bridge.instrument_port);
  e2e::TempDir config;
  e2e::Child first({kProgram, "--windowed", "--port", port, "--feedback-port",
                    std::to_string(bridge.feedback.local_port()), "--config-dir", config.str()},
                   kHeadless);
  std::string reply;
  for (int i = 0; i < 50 && reply.empty(); ++i) {
    bridge.send("CMD=encoderleft");
    reply = bridge.next(200ms);
  }
  ASSERT_FALSE(reply.empty()) << first.output();

  plat::UdpSocket idle;
  idle.bind("127.0.0.1", 0);
  e2e::Child second({kProgram, "--windowed", "--port", port, "--feedback-port",
                     std::to_string(idle.local_port()), "--config-dir", config.str()},
                    kHeadless);
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (second.output().find("[Ostra] UDP bind failed:") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(second.output().find("[Ostra] UDP bind failed: bind 127.0.0.1:" + port + ": Address already in use"),
            std::string::npos)
      << second.output();
  EXPECT_TRUE(second.running());  // it goes on without data

  bridge.send("ALT=5000;IAS=90");
  EXPECT_EQ(bridge.next(), "MODE=HSI");
}

// PelionPFD with no display to open a window on: it says why and ends, never running on
// without a picture.
TEST(PortraitProgram, NoDisplayIsReportedAndEndsTheProgram) {
  std::vector<std::string> argv = {"/usr/bin/env", "-u", "SDL_VIDEODRIVER", "-u", "WAYLAND_DISPLAY",
                                   "DISPLAY=:" + std::to_string(900 + ::getpid() % 90),
                                   std::string(TEST_BIN_DIR) + "/PelionPFD", "--windowed", "--port",
                                   std::to_string(free_port())};
  e2e::Child app(argv);
  const auto status = app.wait_exit(60s);
  ASSERT_TRUE(status) << "still runs:\n" << app.output();
  EXPECT_EQ(*status, 1) << app.output();
  EXPECT_NE(app.output().find("display init failed: no display"), std::string::npos) << app.output();
}

TEST(StandbyProgram, ShotSavesTheWaitingScreen) {
  const auto png = std::filesystem::temp_directory_path() / ("shot-" + std::to_string(::getpid()) + ".png");
  e2e::TempDir config;
  e2e::Child app({kProgram, "--windowed", "--size", "640x480", "--port", std::to_string(free_port()), "--shot",
                  png.string(), "--config-dir", config.str()},
                 kHeadless);
  ASSERT_EQ(app.wait_exit(20s), 0) << app.output();
  const plat::Image img = plat::load_png(png.string());
  std::filesystem::remove(png);
  ASSERT_EQ(img.width(), 640);
  ASSERT_EQ(img.height(), 480);
  // Only grey, anti-aliased towards black, in a box centred on the canvas centre.
  int grey = 0, other = 0, x0 = 640, x1 = 0, y0 = 480, y1 = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const plat::Color c = img.pixel(x, y);
      if (c == plat::Color(0, 0, 0)) continue;
      const bool greyish = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 3 && c.r <= 152;
      (greyish ? grey : other)++;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  EXPECT_GT(grey, 1000);
  EXPECT_EQ(other, 0);
  EXPECT_NEAR((x0 + x1) / 2.0, 320, 4);
  EXPECT_NEAR((y0 + y1) / 2.0, 240, 8);
}

TEST(StandbyProgram, CommandLineErrors) {
  // A value that would leave a program running blind ends every program the same way.
  const std::string bin = std::string(TEST_BIN_DIR) + "/";
  const std::vector<std::string> bad[] = {
      {kProgram, "--port", "abc"},           {kProgram, "--port", "70000"},
      {kProgram, "--port", "0"},             {kProgram, "--feedback-port", "0"},
      {kProgram, "--unit", "C"},             {bin + "PelionPFD", "--port", "0"},
      {bin + "PelionPFD", "--port", "70000"}, {bin + "ostra-serial-host", "--port", "0"},
      {bin + "ostra-serial-host", "--feedback-port", "70000"},
  };
  for (const auto& args : bad) {
    e2e::Child wrong(args, kHeadless);
    EXPECT_EQ(wrong.wait_exit(10s), 2) << args[0] << " " << args[1] << " " << args[2];
    EXPECT_NE(wrong.output().find("usage"), std::string::npos) << wrong.output();
  }

  const auto png = std::filesystem::temp_directory_path() / ("bad-size-" + std::to_string(::getpid()) + ".png");
  e2e::TempDir config;
  e2e::Child bad_size({kProgram, "--windowed", "--size", "800", "--port", std::to_string(free_port()), "--shot",
                       png.string(), "--config-dir", config.str()},
                      kHeadless);
  EXPECT_EQ(bad_size.wait_exit(20s), 0);
  EXPECT_NE(bad_size.output().find("[Ostra] Bad --size (expected WxH), using 480x320"), std::string::npos)
      << bad_size.output();
  EXPECT_EQ(plat::load_png(png.string()).width(), 480);
  std::filesystem::remove(png);
}

// A bridge gone wrong: floods of knob words and bad datagrams, one datagram over the size
// limit, and a console nobody reads. The instrument drops the excess and the over-long
// datagram whole and still follows valid data within moments.
TEST(StandbyProgram, FollowsValidDataThroughFloodsWithItsConsoleUnread) {
  namespace fs = std::filesystem;
  // A copy of its own: the setup flood saves the unit configuration beside it.
  const fs::path dir = fs::temp_directory_path() / ("ostra-hostile-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kProgram, dir / "VantrelOstra");
  Bridge bridge;
  bridge.instrument_port = free_port();
  e2e::Child app({(dir / "VantrelOstra").string(), "--windowed", "--port", std::to_string(bridge.instrument_port),
                  "--feedback-port", std::to_string(bridge.feedback.local_port())},
                 kHeadless, e2e::Child::UnreadPipe{});
  ASSERT_TRUE(app.started());
  std::string seen;
  ASSERT_TRUE(bridge.answers("ALT=5000;IAS=90", "MODE=HSI", seen, 20s)) << seen << app.output();
  app.fill_pipe();  // from here on every console write of the program would wait

  // Altitude editing: each knob step comes back as SELALT.
  bridge.send("CMD=encoderpress;CMD=encoderright;CMD=encoderright;CMD=encoderpress");
  ASSERT_TRUE(bridge.answers("SELALT=3000;CMD=encoderright", "SELALT=3100", seen)) << seen;

  // The value in the over-long datagram is not applied: the next step goes on from 3100.
  bridge.send(e2e::straddling_datagram(';', "SELALT=12345"));
  bridge.send("CMD=encoderright");
  std::string step;
  while ((step = bridge.next()) == "SELALT=3100") {
  }
  EXPECT_EQ(step, "SELALT=3200");

  // Each flood, then a datagram resent until it shows. The floods only turn the knob
  // right, so each probe's answer lies below anything a flood could report.
  const std::string words_200 = [] {
    std::string d;
    for (int i = 0; i < 200; ++i) d += "CMD=encoderright;";
    return d;
  }();
  const std::string over_long = e2e::straddling_datagram(';', "SELALT=12345");
  // Setup, then editing its first row (bearing pointer 1), where every step saves the
  // configuration.
  const std::string to_setup_edit = "CMD=encoderpress;CMD=encoderright;CMD=encoderright;CMD=encoderpress;"
                                    "CMD=encoderpress";
  struct Flood {
    const char* name;
    std::string before;  // sent once before the flood
    std::string datagram;
    int count;
    std::string probe, answer;
  };
  const Flood floods[] = {
      {"20,000 one-word datagrams", "", "KEY=encoderright", 20000, "SELALT=-500;CMD=encoderright", "SELALT=-400"},
      {"20,000 words in 100 datagrams", "", words_200, 100, "SELALT=-700;CMD=encoderright", "SELALT=-600"},
      {"3,000 over-long datagrams", "", over_long, 3000, "SELALT=-900;CMD=encoderright", "SELALT=-800"},
      // The power button turns the backlight adjustment on: MODE=LIGHT.
      {"20,000 words while editing setup", to_setup_edit, words_200, 100, "CMD=powerbutton", "MODE="},
  };
  for (const Flood& f : floods) {
    SCOPED_TRACE(f.name);
    if (!f.before.empty()) bridge.send(f.before);
    for (int i = 0; i < f.count; ++i) bridge.send(f.datagram);
    seen.clear();
    EXPECT_TRUE(bridge.answers(f.probe, f.answer, seen)) << seen;
  }
  // The setup flood really stepped the bearing pointer source to its last option.
  std::ifstream config(dir / "VantrelOstra_A.json");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(config), {}).find("\"VLOC1\""), std::string::npos);

  // Read at last, the console holds a few lines about the dropped input, not thousands.
  std::string out;
  const auto until = std::chrono::steady_clock::now() + 10s;
  const std::string dropped = "[Ostra] UDP: datagram of 4107 bytes dropped (longer than 4096)";
  while ((out = app.output()).find(dropped) == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(out.find(dropped), std::string::npos) << out;
  size_t lines = 0;
  for (size_t at = 0; (at = out.find("[Ostra] UDP:", at)) != std::string::npos; ++at) ++lines;
  EXPECT_LT(lines, 100u) << out;
  app.stop();
  if (!HasFailure()) fs::remove_all(dir);
}

// Starts in a row on an X server of its own that has no other client, so it resets
// between them, while the test looks for the window: every start must show one. No driver
// is named, as for a user, so SDL's own choice of driver is tried each time.
TEST(StandbyProgram, OpensAWindowOnEveryStart) {
  int display = 0;
  const auto xvfb = e2e::start_xvfb(display, 800, 600, 150 + ::getpid() % 40);
  ASSERT_TRUE(xvfb) << "no display for Xvfb";
  e2e::TempDir config;
  for (int start = 0; start < 12; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    e2e::Child app({kProgram, "--windowed", "--port", std::to_string(free_port()), "--config-dir", config.str()},
                   {"SDL_VIDEODRIVER=", "WAYLAND_DISPLAY=", "DISPLAY=:" + std::to_string(display)});
    ASSERT_TRUE(app.started());
    std::optional<e2e::WindowPlace> place;
    for (int i = 0; i < 200 && !(place = e2e::window_place(display, "VantrelOstra")) && app.running(); ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(place) << app.output();
    app.stop();
    EXPECT_EQ(app.wait_exit(0ms), 0) << app.output();
  }
}

// With no display to open a window on, the program says so and ends, whether or not the
// driver was named; it never runs on as a listener without a picture.
TEST(StandbyProgram, NoDisplayIsReportedAndEndsTheProgram) {
  int free_display = 200;
  while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(free_display))) ++free_display;
  for (const char* driver : {"SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER="}) {
    SCOPED_TRACE(driver);
    e2e::TempDir config;
    e2e::Child app({kProgram, "--windowed", "--port", std::to_string(free_port()), "--config-dir", config.str()},
                   {driver, "DISPLAY=:" + std::to_string(free_display), "WAYLAND_DISPLAY="});
    const auto status = app.wait_exit(20s);
    EXPECT_EQ(status, 1) << app.output();
    EXPECT_NE(app.output().find("[Ostra] display init failed: "), std::string::npos) << app.output();
    EXPECT_EQ(app.output().find("Listening"), std::string::npos) << app.output();
  }
}

// Closes in a row while flight data pours in: each ends cleanly (the listener is no
// longer torn down under its feet at exit) and keeps the page the knob chose just before.
TEST(StandbyProgram, ClosesCleanlyUnderADataFloodAndKeepsTheSave) {
  namespace fs = std::filesystem;
  e2e::TempDir config;
  Bridge bridge;
  std::atomic<uint16_t> port{0};
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    plat::UdpSocket out;
    for (int k = 0; flooding; ++k) {
      if (const uint16_t p = port) out.send_to("127.0.0.1", p, "ALT=" + std::to_string(k) + ";IAS=100;HDG=" +
                                                                 std::to_string(k % 360) + ";MSG=flood " +
                                                                 std::to_string(k));
      std::this_thread::sleep_for(1ms);
    }
  });
  // The flood ends with the test, a failed assertion included.
  const std::unique_ptr<void, std::function<void(void*)>> stop_flood(&flood, [&](void*) {
    flooding = false;
    flood.join();
  });
  std::string page = "HSI";
  for (int run = 0; run < 10 && !HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    bridge.instrument_port = free_port();
    e2e::Child app({kProgram, "--windowed", "--noboot", "--port", std::to_string(bridge.instrument_port),
                    "--feedback-port", std::to_string(bridge.feedback.local_port()), "--config-dir", config.str()},
                   kHeadless);
    std::string seen;
    ASSERT_TRUE(bridge.answers("ALT=5000;IAS=90", "MODE=" + page, seen, 20s)) << seen << app.output();
    port = bridge.instrument_port;
    // Menu, three turns to the other page, press: the choice is saved.
    page = page == "HSI" ? "PFD" : "HSI";
    bridge.send("CMD=encoderpress;CMD=encoderright;CMD=encoderright;CMD=encoderright;CMD=encoderpress");
    std::string got;
    while (!(got = bridge.next()).empty() && got.rfind("MODE=" + page, 0) != 0) seen += got + " ";
    ASSERT_EQ(got, "MODE=" + page) << seen;
    app.stop();
    port = 0;
    EXPECT_EQ(app.wait_exit(0ms), 0) << app.output();
    std::ifstream file(config.path() / "VantrelOstra_A.json");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(file), {}).find("\"page\": \"" + page + "\""),
              std::string::npos);
  }
}

}  // namespace
