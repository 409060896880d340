// The monitor picker: its inputs, its wrap-around, its screen, and whole runs driven by
// injected events and knob words (SDL's offscreen driver).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.hpp"
#include "platform/window.hpp"
#include "standby/layout/layout.hpp"
#include "standby/monitors/picker.hpp"

namespace ostra {
namespace {

SDL_Event key(SDL_Keycode k) {
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.keysym.sym = k;
  return ev;
}
SDL_Event button(Uint8 b) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = b;
  return ev;
}
SDL_Event wheel(int y) {
  SDL_Event ev{};
  ev.type = SDL_MOUSEWHEEL;
  ev.wheel.y = y;
  ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return ev;
}
SDL_Event quit() {
  SDL_Event ev{};
  ev.type = SDL_QUIT;
  return ev;
}

TEST(Picker, InputsAndWrapAround) {
  using P = PickInput;
  struct Case {
    SDL_Event ev;
    std::optional<P> in;
  } cases[] = {
      {key(SDLK_RIGHT), P::Next},     {key(SDLK_DOWN), P::Next},      {key(SDLK_LEFT), P::Previous},
      {key(SDLK_UP), P::Previous},    {key(SDLK_RETURN), P::Choose},  {key(SDLK_SPACE), P::Choose},
      {key(SDLK_ESCAPE), P::Cancel},  {key(SDLK_q), P::Cancel},       {key(SDLK_a), std::nullopt},
      {button(SDL_BUTTON_LEFT), P::Choose}, {button(SDL_BUTTON_RIGHT), P::Cancel},
      {button(SDL_BUTTON_MIDDLE), std::nullopt},
      {wheel(1), P::Previous},        {wheel(-1), P::Next},           {quit(), P::Cancel},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(pick_input(cases[i].ev), cases[i].in) << i;

  EXPECT_EQ(pick_command("encoderright"), P::Next);
  EXPECT_EQ(pick_command("encoderleft"), P::Previous);
  EXPECT_EQ(pick_command("encoderhold"), P::Choose);
  EXPECT_EQ(pick_command("EncoderPress"), std::nullopt);   // compared exactly

  PickerState s{0, 3};
  s.apply(P::Previous);
  EXPECT_EQ(s.shown, 2u);
  s.apply(P::Next);
  EXPECT_EQ(s.shown, 0u);
}

class PickerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::init_video());
    ASSERT_TRUE(plat::init_text());
    set_panel_size(480, 320);
    plat::WindowOptions wo;
    wo.title = "VantrelOstra";
    wo.w = 480;
    wo.h = 320;
    window_ = std::make_unique<plat::Window>(wo);
    ASSERT_TRUE(window_->ok()) << window_->error();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < 3; ++i) {
      MonitorRecord m;
      m.adapter = "OUT-" + std::to_string(i);
      m.x = 640 * i;
      m.w = 320 + 40 * i;
      m.h = 240;
      monitors_.push_back(m);
    }
  }
  void TearDown() override { window_.reset(); }

  std::optional<MonitorRecord> run(const std::vector<SDL_Event>& events, std::vector<std::string> words = {}) {
    for (auto ev : events) SDL_PushEvent(&ev);
    // The knob words arrive on the first pass, as a listener's gathered batch would.
    CommandSource source = [words]() mutable { return std::exchange(words, {}); };
    return pick_monitor(*window_, monitors_, source);
  }

  std::unique_ptr<plat::Window> window_;
  std::vector<MonitorRecord> monitors_;
};

TEST_F(PickerRun, ChoosesByKnobKeysMouseAndWheel) {
  auto chosen = run({}, {"encoderleft", "CMD", "encoderpress"});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->adapter, "OUT-2");   // left from the first wraps to the last

  chosen = run({key(SDLK_RIGHT), wheel(-1), button(SDL_BUTTON_LEFT)});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->adapter, "OUT-2");
  // The window shows the question on the display it chose, at its size.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_->sdl(), &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 240);

  chosen = run({wheel(1), wheel(1), key(SDLK_UP), key(SDLK_RETURN)});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->adapter, "OUT-0");
}

TEST_F(PickerRun, CancelsOnCloseEscapeOrRightButton) {
  EXPECT_FALSE(run({key(SDLK_RIGHT), quit()}));
  EXPECT_FALSE(run({key(SDLK_ESCAPE), key(SDLK_RETURN)}));
  EXPECT_FALSE(run({button(SDL_BUTTON_RIGHT)}));
  // Nothing to show: no picker at all.
  EXPECT_FALSE(pick_monitor(*window_, {}, {}));
}

TEST_F(PickerRun, QuestionScreen) {
  plat::Image screen(400, 300);
  draw_picker_screen(screen, load_font(16), load_font(11));
  EXPECT_EQ(screen.pixel(3, 3), plat::Color(18, 22, 28));
  // The frame: 6 pixels wide, 8 pixels in from every edge.
  EXPECT_EQ(screen.pixel(7, 150), plat::Color(18, 22, 28));
  EXPECT_EQ(screen.pixel(8, 150), CYAN);
  EXPECT_EQ(screen.pixel(13, 150), CYAN);
  EXPECT_EQ(screen.pixel(14, 150), plat::Color(18, 22, 28));
  EXPECT_EQ(screen.pixel(391, 150), CYAN);
  EXPECT_EQ(screen.pixel(200, 291), CYAN);
  // White question above the centre, light blue hints below it.
  int white_rows = 0, hint_rows = 0;
  for (int y = 20; y < 280; ++y) {
    for (int x = 20; x < 380; ++x) {
      const auto p = screen.pixel(x, y);
      if (p == WHITE) {
        EXPECT_LT(y, 150);
        ++white_rows;
        break;
      }
      if (p == plat::Color(180, 210, 230)) {
        EXPECT_GT(y, 140);
        ++hint_rows;
        break;
      }
    }
  }
  EXPECT_GT(white_rows, 5);
  EXPECT_GT(hint_rows, 10);
}

}  // namespace
}  // namespace ostra
