#include <gtest/gtest.h>

#include "standby/app/app.hpp"
#include "standby/app/options.hpp"

namespace ostra {
namespace {

ParseResult parse(std::vector<const char*> args) {
  args.insert(args.begin(), "VantrelOstra");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  auto r = parse_options(static_cast<int>(args.size()), args.data());
  ::testing::internal::GetCapturedStdout();
  ::testing::internal::GetCapturedStderr();
  return r;
}

TEST(Options, ValuesAndAliases) {
  auto r = parse({"--port", "5000", "--feedback-port", "50000", "--center", "--border-trim", "0.5", "--stretch",
                  "--unit", "bravo", "--size", "800X600", "--shot", "x.png", "--noboot", "--monitor", "'#2'"});
  ASSERT_FALSE(r.exit_code);
  EXPECT_EQ(r.opts.port, 5000);
  EXPECT_EQ(r.opts.feedback_port, 50000);
  EXPECT_TRUE(r.opts.centre);
  EXPECT_DOUBLE_EQ(r.opts.border_trim, 0.5);
  EXPECT_TRUE(r.opts.stretch);
  EXPECT_EQ(r.opts.unit, "bravo");
  EXPECT_EQ(r.opts.shot, "x.png");
  EXPECT_TRUE(r.opts.noboot);
  EXPECT_EQ(r.opts.monitor, "#2");   // a POSIX hint pasted into cmd.exe keeps its quotes

  const auto d = parse({});
  EXPECT_EQ(d.opts.port, 49052);
  EXPECT_EQ(d.opts.feedback_port, 49053);
  EXPECT_DOUBLE_EQ(d.opts.border_trim, 0.77);
  EXPECT_EQ(d.opts.unit, "A");
}

TEST(Options, SmoothEitherWayOrLeftToTheUnitConfig) {
  EXPECT_EQ(parse({}).opts.smooth, std::nullopt);
  EXPECT_EQ(parse({"--smooth"}).opts.smooth, true);
  EXPECT_EQ(parse({"--no-smooth"}).opts.smooth, false);
  EXPECT_EQ(parse({"--smooth", "--no-smooth"}).opts.smooth, false);   // the last one given
}

TEST(Options, HelpAndWrongTypes) {
  EXPECT_EQ(parse({"--help"}).exit_code, 0);
  for (auto bad : {std::vector<const char*>{"--port", "abc"}, {"--border-trim", "wide"}, {"--border-trim", "nan"},
                   {"--border-trim", "-inf"}, {"--border-trim", "1e999"}, {"--port"}, {"--bogus"}}) {
    EXPECT_EQ(parse(bad).exit_code, 2) << bad[0];
  }
}

TEST(Options, WholeNumbersAreDecimalOnly) {
  // C-style prefixes would read 050131 as octal and 0x10 as sixteen.
  EXPECT_EQ(parse({"--port", "050131"}).opts.port, 50131);
  EXPECT_EQ(parse({"--feedback-port", "+0049053"}).opts.feedback_port, 49053);
  for (const char* bad : {"0x10", "0X10", "0b101", "0o17", "1e3", "12.0", "1_000", "1'000", " 12", ""}) {
    EXPECT_EQ(parse({"--port", bad}).exit_code, 2) << bad;
    EXPECT_EQ(parse({"--feedback-port", bad}).exit_code, 2) << bad;
  }
}

TEST(Options, PortsOutOfRangeAndUnknownUnitsAreRefused) {
  // Each would otherwise run blind: a port nothing can bind or reach, or unit A's file.
  const std::vector<const char*> bad[] = {{"--port", "0"},          {"--port", "70000"},    {"--port", "-1"},
                                          {"--feedback-port", "0"}, {"--feedback-port", "65536"},
                                          {"--unit", "C"},          {"--unit", ""},         {"--unit", "1"}};
  for (const auto& args : bad) EXPECT_EQ(parse(args).exit_code, 2) << args[0] << " " << args[1];
  EXPECT_EQ(parse({"--port", "65535", "--feedback-port", "1"}).exit_code, std::nullopt);
}

TEST(Options, UnitAndSizeTexts) {
  const std::pair<const char*, const char*> units[] = {{"b", "B"}, {"bravo", "B"}, {"B", "B"}, {"a", "A"},
                                                       {"Alpha", "A"}};
  for (auto [in, out] : units) EXPECT_EQ(unit_from_option(in), out) << in;
  for (const char* bad : {"x", "", "C", " b"}) EXPECT_EQ(unit_from_option(bad), std::nullopt) << bad;

  EXPECT_EQ(parse_size("800X600"), std::make_pair(800, 600));
  EXPECT_EQ(parse_size("480x320"), std::make_pair(480, 320));
  for (const char* bad : {"800", "800x", "x600", "800x600x2", "axb", "800x600.5", ""}) {
    EXPECT_FALSE(parse_size(bad)) << bad;
  }
}

TEST(Options, KeyboardTable) {
  struct Case {
    SDL_Keycode key;
    bool shift;
    KeyAction::Kind kind;
    const char* command;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, false, KeyAction::Quit, ""},         {SDLK_q, false, KeyAction::Quit, ""},
      {SDLK_LEFT, false, KeyAction::Command, "encoderleft"}, {SDLK_DOWN, false, KeyAction::Command, "encoderleft"},
      {SDLK_RIGHT, false, KeyAction::Command, "encoderright"}, {SDLK_UP, false, KeyAction::Command, "encoderright"},
      {SDLK_RETURN, false, KeyAction::Command, "encoderpress"}, {SDLK_SPACE, false, KeyAction::Command, "encoderpress"},
      {SDLK_BACKSPACE, false, KeyAction::Command, "encoderhold"}, {SDLK_p, false, KeyAction::Command, "powerbutton"},
      {SDLK_p, true, KeyAction::Command, "powerhold"},    {SDLK_r, false, KeyAction::Reboot, ""},
      {SDLK_b, false, KeyAction::ToggleStd, ""},
  };
  for (const auto& c : cases) {
    auto a = key_action(c.key, c.shift);
    ASSERT_TRUE(a) << c.key;
    EXPECT_EQ(a->kind, c.kind);
    EXPECT_EQ(a->command, c.command);
  }
  EXPECT_FALSE(key_action(SDLK_x, false));
}

TEST(Options, HeldKeyIsOnePress) {
  SDL_KeyboardEvent ev{};
  ev.type = SDL_KEYDOWN;
  ev.keysym.sym = SDLK_RIGHT;
  ASSERT_TRUE(key_press(ev));
  EXPECT_EQ(key_press(ev)->command, "encoderright");
  ev.repeat = 1;  // SDL's auto-repeat while the key stays down
  EXPECT_FALSE(key_press(ev));
  ev.repeat = 0;
  ev.keysym.sym = SDLK_p;
  ev.keysym.mod = KMOD_LSHIFT;
  EXPECT_EQ(key_press(ev)->command, "powerhold");
  ev.type = SDL_KEYUP;
  EXPECT_FALSE(key_press(ev));
}

}  // namespace
}  // namespace ostra
