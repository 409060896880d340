// The console hand-off never blocks its caller, and the bad-input limiter shows a burst,
// then counts.
#include "platform/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace plat {
namespace {

using namespace std::chrono_literals;
using Clock = LineLimiter::Clock;

// One step at a time offset: a bad-input line (its text) or a tick without input; then
// what must be printed at that step.
struct Step {
  std::chrono::milliseconds at;
  std::variant<std::string, std::monostate> event;
  std::vector<std::string> printed;
};

TEST(LineLimiter, BurstThenCountThenBurstAgainAfterQuiet) {
  LineLimiter lim("[UDP] Error: ", "dropped datagrams", 3, 5s);
  const std::monostate tick;
  const Step steps[] = {
      {0ms, "a", {"a"}},
      {10ms, "b", {"b"}},
      {20ms, "c", {"c"}},
      {30ms, "d", {}},                                   // burst used up: counted
      {2000ms, "e", {}},
      {4000ms, tick, {}},                                // not yet a whole period
      {5030ms, tick, {"[UDP] Error: 2 more dropped datagrams in the last 5 s"}},
      {6000ms, "f", {}},                                 // the flood goes on: still counted
      {9000ms, "g", {}},
      {11000ms, "h", {"[UDP] Error: 2 more dropped datagrams in the last 5 s"}},
      {17000ms, tick, {"[UDP] Error: 1 more dropped datagrams in the last 6 s"}},
      {23000ms, "i", {"i"}},                             // quiet for a whole period
      {23010ms, "j", {"j"}},
  };
  const auto t0 = Clock::now();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at.count());
    std::vector<std::string> got;
    if (auto* text = std::get_if<std::string>(&s.event)) {
      got = lim.line(*text, t0 + s.at);
    } else if (auto l = lim.tick(t0 + s.at)) {
      got.push_back(*l);
    }
    EXPECT_EQ(got, s.printed);
  }
}

// Standard output on a pipe nobody reads: posting must still return at once (a blocking
// post would hang this test), the lines that fit come out in order, and the rest are
// counted in one line.
TEST(Console, PostNeverWaitsForAStalledReader) {
  std::fflush(stdout);
  ASSERT_TRUE(console_flush());
  const int saved = ::dup(1);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::dup2(p[1], 1);
  ::close(p[1]);

  const std::string pad(200, 'x');
  constexpr int N = 3000;   // 600 kB: far more than a pipe holds
  for (int i = 0; i < N; ++i) console_line("[T] " + std::to_string(i) + " " + pad);

  std::string out;
  std::thread reader([&] {
    char buf[65536];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  });
  const bool flushed = console_flush(10s);
  std::fflush(stdout);
  ::dup2(saved, 1);   // the pipe's last writer goes away: the reader sees its end
  ::close(saved);
  reader.join();
  ::close(p[0]);

  ASSERT_TRUE(flushed);
  EXPECT_EQ(out.rfind("[T] 0 " + pad + "\n[T] 1 ", 0), 0u);
  // The writer may drain the queue while lines are still posted, so losses can be
  // reported in more than one note: every posted line is either shown or counted.
  const std::string tail = " console lines lost while output was blocked\n";
  long lost = 0, notes = 0;
  for (size_t note = out.find(tail); note != std::string::npos; note = out.find(tail, note + 1)) {
    const size_t line_start = out.rfind('\n', note) + 1;
    EXPECT_EQ(out.compare(line_start, 4, "[T] "), 0);
    lost += std::stol(out.substr(line_start + 4, note - line_start - 4));
    ++notes;
  }
  ASSERT_GT(notes, 0);
  const long shown = static_cast<long>(std::count(out.begin(), out.end(), '\n')) - notes;
  EXPECT_EQ(lost + shown, N);
  EXPECT_GT(lost, 0);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Text from outside reaches a console only as visible escapes: no cursor moves, colours,
// extra lines or bytes a terminal would take for C1 controls.
TEST(Console, ControlCharactersAndBrokenUtf8AreEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"moved to \x1b[2J\x1b]0;x\x07", "moved to \\x1b[2J\\x1b]0;x\\x07"},
      {"line\n#BL=0\r", "line\\x0a#BL=0\\x0d"},
      {"tab\tdel\x7f", "tab\\x09del\\x7f"},
      {"\xc2\x9b" "31m", "\\u009b31m"},                 // C1 CSI as UTF-8
      {"\x9b" "31m \xff \xc0\xaf", "\\x9b31m \\xff \\xc0\\xaf"},   // not UTF-8 at all, overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},               // a surrogate
      {"\xc3\x89" "cran \xe2\x9c\x88 \xf0\x9f\x9b\xab", "\xc3\x89" "cran \xe2\x9c\x88 \xf0\x9f\x9b\xab"},
      {"cut \xe2\x9c", "cut \\xe2\\x9c"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escape_controls(in), out) << out;
}

}  // namespace
}  // namespace plat
