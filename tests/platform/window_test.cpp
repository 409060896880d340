#include "platform/window.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace plat {
namespace {

void set_env(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);  // "" removes it
#else
  if (*value) setenv(name, value, 1); else unsetenv(name);
#endif
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest sets this; a direct run of the binary needs it too.
    if (!std::getenv("SDL_VIDEODRIVER")) set_env("SDL_VIDEODRIVER", "offscreen");
    ASSERT_TRUE(init_video()) << SDL_GetError();
  }
};

WindowOptions options(const char* title, int w, int h) {
  WindowOptions o;
  o.title = title;
  o.w = w;
  o.h = h;
  return o;
}

Image quadrants(int w, int h) {
  Image img(w, h);
  img.clear(Color(255, 0, 0));
  img.fill_rect({w / 2, 0, w - w / 2, h}, Color(0, 0, 255));
  img.fill_rect({0, h / 2, w, h - h / 2}, Color(0, 255, 0));
  return img;
}

TEST_F(WindowTest, PresentShowsTheCanvasAsIs) {
  Window win(options("present", 40, 30));
  ASSERT_TRUE(win.ok()) << win.error();
  EXPECT_EQ(win.width(), 40);
  EXPECT_EQ(win.height(), 30);
  Image canvas = quadrants(40, 30);
  canvas.push_clip({5, 5, 1, 1});
  canvas.clear(Color(200, 100, 50, 128));  // translucent: shown as if over black
  canvas.pop_clip();
  win.present(canvas);
  const Image shot = win.read_pixels();
  ASSERT_EQ(shot.width(), 40);
  ASSERT_EQ(shot.height(), 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (x != 5 || y != 5) {
        ASSERT_EQ(shot.pixel(x, y), canvas.pixel(x, y)) << x << "," << y;
      }
    }
  }
  const Color over_black = shot.pixel(5, 5);
  EXPECT_NEAR(over_black.r, 100, 1);
  EXPECT_NEAR(over_black.g, 50, 1);
  EXPECT_EQ(over_black.a, 255);
}

TEST_F(WindowTest, StretchedAndOffsetPresent) {
  Window win(options("stretch", 64, 48));
  ASSERT_TRUE(win.ok()) << win.error();
  const Image small = quadrants(16, 12);
  win.present(small, 0, 0, 64, 48);
  Image shot = win.read_pixels();
  EXPECT_EQ(shot.pixel(4, 4), Color(255, 0, 0));
  EXPECT_EQ(shot.pixel(60, 4), Color(0, 0, 255));
  EXPECT_EQ(shot.pixel(30, 44), Color(0, 255, 0));
  // Smooth scaling blends across the red/blue border.
  const Color mid = shot.pixel(31, 4);
  EXPECT_TRUE(mid.r > 0 && mid.b > 0) << int(mid.r) << " " << int(mid.b);

  // Same texture size again, now offset: everything outside is black.
  win.present(small, 10, 8, 32, 24);
  shot = win.read_pixels();
  EXPECT_EQ(shot.pixel(5, 5), Color(0, 0, 0));
  EXPECT_EQ(shot.pixel(50, 40), Color(0, 0, 0));
  EXPECT_EQ(shot.pixel(12, 10), Color(255, 0, 0));
  EXPECT_EQ(shot.pixel(40, 30), Color(0, 255, 0));

  // A canvas of another size replaces the texture.
  Image other(8, 8);
  other.clear(Color(9, 8, 7));
  win.present(other);
  shot = win.read_pixels();
  EXPECT_EQ(shot.pixel(3, 3), Color(9, 8, 7));
  EXPECT_EQ(shot.pixel(20, 20), Color(0, 0, 0));
}

TEST_F(WindowTest, UnchangedRowsAreNotSentAgain) {
  Window win(options("unchanged", 40, 30));
  ASSERT_TRUE(win.ok()) << win.error();
  Image canvas = quadrants(30, 20);
  EXPECT_TRUE(win.present(canvas, 5, 5, 30, 20));
  EXPECT_FALSE(win.present(canvas, 5, 5, 30, 20));
  EXPECT_FALSE(win.needs_redraw());
  canvas.fill_rect({3, 17, 1, 1}, Color(1, 2, 3));
  EXPECT_TRUE(win.present(canvas, 5, 5, 30, 20));
  EXPECT_EQ(win.read_pixels().pixel(8, 22), Color(1, 2, 3));
  // Another place shows the same picture anew, black where it was before.
  EXPECT_TRUE(win.present(canvas, 0, 0, 30, 20));
  EXPECT_EQ(win.read_pixels().pixel(34, 24), Color(0, 0, 0));
  // Scaled pictures are compared before scaling, against a copy kept from frame to frame:
  // a change anywhere in the source is scaled anew, and so is a picture moved elsewhere.
  EXPECT_TRUE(win.present(canvas, 0, 0, 40, 30));
  EXPECT_FALSE(win.present(canvas, 0, 0, 40, 30));
  canvas.fill_rect({0, 10, 30, 10}, Color(200, 0, 0));
  EXPECT_TRUE(win.present(canvas, 0, 0, 40, 30));
  EXPECT_EQ(win.read_pixels().pixel(20, 25), Color(200, 0, 0));
  EXPECT_FALSE(win.present(canvas, 0, 0, 40, 30));
  canvas.fill_rect({29, 19, 1, 1}, Color(0, 0, 200));   // the very last pixel
  EXPECT_TRUE(win.present(canvas, 0, 0, 40, 30));
  EXPECT_TRUE(win.present(canvas, 0, 0, 36, 27));
  EXPECT_EQ(win.read_pixels().pixel(38, 28), Color(0, 0, 0));
}

TEST_F(WindowTest, DrawingIntoTheWindowShowsTheSamePixelsAsACopy) {
  Window direct(options("direct", 50, 40));
  Window copied(options("copied", 50, 40));
  ASSERT_TRUE(direct.ok() && copied.ok());
  const auto draw = [](Image& img) {
    img.clear(Color(20, 30, 40));
    img.circle({20, 15}, 9, Color(250, 200, 0));
    img.fill_rect({2, 2, 6, 6}, Color(255, 255, 255, 100));   // translucent over the fill
    img.line({0, 29}, {39, 0}, Color(0, 255, 0), 3);
  };
  Image& view = direct.canvas(40, 30, 6, 4);
  ASSERT_EQ(view.width(), 40);
  draw(view);
  EXPECT_TRUE(direct.present(view, 6, 4, 40, 30));
  Image own(40, 30);
  draw(own);
  copied.present(own, 6, 4, 40, 30);
  const Image a = direct.read_pixels(), b = copied.read_pixels();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(a.pixel(1, 1), Color(0, 0, 0));

  // A frame that does not fit the window gets an image of its own, presented scaled.
  Image& big = direct.canvas(100, 80, 0, 0);
  EXPECT_EQ(big.width(), 100);
  big.clear(Color(9, 9, 9));
  direct.present(big, 0, 0, 50, 40);
  EXPECT_EQ(direct.read_pixels().pixel(25, 20), Color(9, 9, 9));
}

// A clock that only moves when the pacer sleeps or the test says work took time.
struct FakeClock {
  uint64_t t = 1000;
  std::vector<uint32_t> sleeps;
  FramePacer::Clock clock() {
    return {[this] { return t; }, [this](uint32_t ms) { sleeps.push_back(ms); t += ms; }};
  }
};

TEST(Pacer, SleepsToAFractionalSchedule) {
  FakeClock c;
  FramePacer pacer(60, c.clock());
  std::vector<double> dts;
  for (int i = 0; i < 3; ++i) dts.push_back(pacer.wait());
  EXPECT_EQ(c.sleeps, (std::vector<uint32_t>{17, 17, 16}));  // due at 16.7, 33.3, 50 ms
  EXPECT_EQ(dts, (std::vector<double>{0.017, 0.017, 0.016}));
}

TEST(Pacer, WorkTimeIsSubtractedFromTheSleep) {
  FakeClock c;
  FramePacer pacer(50, c.clock());
  pacer.wait();
  c.t += 5;  // a frame's drawing
  EXPECT_DOUBLE_EQ(pacer.wait(), 0.020);
  EXPECT_EQ(c.sleeps, (std::vector<uint32_t>{20, 15}));
}

TEST(Pacer, ResynchronisesAfterAStall) {
  FakeClock c;
  FramePacer pacer(50, c.clock());
  pacer.wait();    // t = 1020
  c.t += 100;      // five frames' worth of stall
  EXPECT_DOUBLE_EQ(pacer.wait(), 0.100);
  EXPECT_EQ(c.sleeps.size(), 1u);  // late: no sleep
  c.t += 1;
  pacer.wait();    // the missed frames are dropped, not rushed out: a full period again
  EXPECT_EQ(c.sleeps.back(), 19u);
}

}  // namespace
}  // namespace plat

TEST(WindowPosHint, ReadsXCommaY) {
  const std::pair<const char*, std::optional<std::pair<int, int>>> cases[] = {
      {"12,34", std::make_pair(12, 34)}, {"-1920,0", std::make_pair(-1920, 0)},
      {"12", std::nullopt},            {"12,34,5", std::nullopt},
      {"a,b", std::nullopt},           {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    plat::set_env("SDL_VIDEO_WINDOW_POS", text);
    EXPECT_EQ(plat::window_pos_hint(), want) << text;
  }
  // What the programs set, read back (on Windows two environments could disagree).
  plat::hint_window_pos(-1920, 40);
  EXPECT_EQ(plat::window_pos_hint(), std::make_pair(-1920, 40));
  plat::set_env("SDL_VIDEO_WINDOW_POS", "");
  EXPECT_EQ(plat::window_pos_hint(), std::nullopt);
}
