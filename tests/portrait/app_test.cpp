// The embedding entry: start() runs listener and display on background threads, and the
// display ends on a quit request.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/udp.hpp"
#include "portrait/app/app.hpp"

using namespace std::chrono_literals;

TEST(App, StartRunsTheDisplayAndTheListenerUntilQuit) {
  plat::UdpSocket probe;
  ASSERT_TRUE(probe.bind("127.0.0.1", 0));
  const uint16_t port = probe.local_port();
  probe = plat::UdpSocket();

  pelion::Options opts;
  opts.port = port;
  // The offscreen display is no 720 x 1280 panel: an ordinary window, not placement.
  opts.windowed = true;
  auto done = pelion::start(opts);
  plat::UdpSocket tx;
  // The listener writes the process-wide table.
  for (int i = 0; i < 100 && pelion::get_state().num("alt") != 4321; ++i) {
    tx.send_to("127.0.0.1", port, "alt=4321");
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(pelion::get_state().num("alt"), 4321);
  // Ask the display to close, as the window manager would, until it has ended.
  for (int i = 0; i < 250 && done.wait_for(20ms) != std::future_status::ready; ++i) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  }
  ASSERT_EQ(done.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(done.get(), 0);
}
