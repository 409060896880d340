#pragma once
// Console lines from threads that must never wait for the console, and a rate limit for
// lines about bad input.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The text with every control character (C0, DEL, C1) and every byte that is not UTF-8
// written as a visible escape (\x1b, \u0085), so no text from outside can move the
// cursor, recolour the terminal or start a line of its own on a console or a pipe.
std::string escape_controls(std::string_view text);

// Whether the text is well-formed UTF-8 (no overlongs, surrogates or bytes past U+10FFFF).
bool is_utf8(std::string_view text);

// Queues one line for standard output and returns at once; control characters are
// escaped as above; a writer thread of its own
// prints the queued lines in order. When standard output is not being read (a pipe
// nobody drains) the queue fills, further lines are dropped and counted, and a line with
// the count follows once output moves again. Lines from one thread keep their order.
void console_line(std::string line);

// Waits up to `limit` until every queued line has been written; false if time ran out.
bool console_flush(std::chrono::milliseconds limit = std::chrono::seconds(2));

// The last few lines whose writing failed (no output to write to), oldest first.
std::vector<std::string> unshown_lines();

// Called first in main. A Windows GUI program starts without output: the standard output
// and error stay where they were redirected (a file, a pipe), else go to the console of
// the prompt it was started from; a console gets UTF-8 output. Elsewhere nothing to do.
void open_console();

// Called with main's status at the end. A failure whose lines had nowhere to go (a
// program started without a console, e.g. by a double-click) is shown in a message box
// titled `program`, with the text the console would have got. Returns the status.
int finish_console(int status, std::string_view program);

// Holds back a flood of lines about bad input: the first `burst` lines are shown, then
// only a count every `period` while the flood goes on. After a whole quiet period the
// next lines are shown again. Not thread-safe: one limiter per listener thread.
class LineLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // The count line reads "{prefix}{n} more {noun} in the last {s} s".
  LineLimiter(std::string prefix, std::string noun, int burst = 5,
              Clock::duration period = std::chrono::seconds(5));

  // One more line: what to print now (the line itself, a count line that fell due, both
  // or nothing).
  std::vector<std::string> line(std::string text, Clock::time_point now);
  // The count line when one is due; called while no input arrives, so the count of the
  // end of a flood is not kept back until the next bad input.
  std::optional<std::string> tick(Clock::time_point now);

  // Both of the above straight to console_line.
  void post(std::string text, Clock::time_point now = Clock::now());
  void post_tick(Clock::time_point now = Clock::now());

 private:
  std::string prefix_, noun_;
  int burst_;
  Clock::duration period_;
  int shown_ = 0;          // lines shown since the last quiet period
  long long held_ = 0;     // lines held back since `since_`
  Clock::time_point last_{};
  Clock::time_point since_{};
};

}  // namespace plat
