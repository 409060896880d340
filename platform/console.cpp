#include "platform/console.hpp"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace plat {

namespace {

// A line longer than this is cut: the queue's memory stays bounded whatever is posted.
constexpr size_t LINE_LIMIT = 1024;
constexpr size_t QUEUE_LIMIT = 256;
constexpr size_t UNSHOWN_LIMIT = 8;

// The "[Ostra] " or "[UDP] " tag a line begins with, so the note about lost lines reads
// like the lines it stands for.
std::string tag_of(const std::string& line) {
  if (line.empty() || line[0] != '[') return {};
  const size_t end = line.find("] ");
  return end == std::string::npos ? std::string() : line.substr(0, end + 2);
}

// Length of the UTF-8 sequence at p (1..4) and its code point, or 0 when it is not one.
size_t utf8_sequence(std::string_view s, size_t p, char32_t& cp) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(p);
  size_t n;
  char32_t min;
  if (c < 0x80) { cp = c; return 1; }
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  if (p + n > s.size()) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(p + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(p + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

class Console {
 public:
  Console() { std::thread([this] { run(); }).detach(); }

  void post(std::string_view text) {
    // Cut before escaping so the work stays bounded; escapes at most quadruple the size.
    std::string line = escape_controls(text.substr(0, LINE_LIMIT));
    if (line.size() > LINE_LIMIT) line.resize(LINE_LIMIT);
    {
      std::lock_guard<std::mutex> g(m_);
      if (queue_.size() >= QUEUE_LIMIT) {
        if (lost_++ == 0) lost_tag_ = tag_of(line);
        return;
      }
      note_lost();
      queue_.push_back(std::move(line));
    }
    wake_.notify_one();
  }

  bool flush(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lk(m_);
    return idle_.wait_for(lk, limit, [this] { return queue_.empty() && !writing_; });
  }

  std::vector<std::string> unshown() {
    std::lock_guard<std::mutex> g(m_);
    return {unshown_.begin(), unshown_.end()};
  }

 private:
  // Queues the count of dropped lines, if any, where they would have stood.
  void note_lost() {
    if (lost_ == 0) return;
    queue_.push_back(lost_tag_ + std::to_string(lost_) + " console lines lost while output was blocked");
    lost_ = 0;
  }

  void run() {
#ifndef _WIN32
    // A reader that went away must not end the program: the signal of a write into a
    // closed pipe is held for this thread and taken back after each failed write.
    sigset_t pipe_sig;
    sigemptyset(&pipe_sig);
    sigaddset(&pipe_sig, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_sig, nullptr);
#endif
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      wake_.wait(lk, [this] { return !queue_.empty(); });
      std::string line = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lk.unlock();
      // Only this thread waits when nobody reads the output.
      line += '\n';
      const bool written = write_out(line);
      lk.lock();
      if (!written) {
        line.pop_back();
        unshown_.push_back(std::move(line));
        if (unshown_.size() > UNSHOWN_LIMIT) unshown_.pop_front();
      }
      writing_ = false;
      if (queue_.empty()) note_lost();
      if (queue_.empty()) idle_.notify_all();
    }
  }

  // Straight to the descriptor on POSIX: a write stuck on an unread pipe then holds no
  // lock of the C library's stdout that the exit's stream flush would wait for.
  static bool write_out(const std::string& text) {
#ifdef _WIN32
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
#else
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Output closed or gone: the line is lost, the program goes on.
        if (n < 0 && errno == EPIPE) {
          sigset_t pipe_sig;
          sigemptyset(&pipe_sig);
          sigaddset(&pipe_sig, SIGPIPE);
          const timespec now{0, 0};
          while (sigtimedwait(&pipe_sig, nullptr, &now) == SIGPIPE) {
          }
        }
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
#endif
  }

  std::mutex m_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_, unshown_;
  bool writing_ = false;
  size_t lost_ = 0;
  std::string lost_tag_;
};

// Made on first use and never destroyed: its thread runs until the process ends, so
// nothing may tear the queue down under it at exit.
Console& console() {
  static Console* c = new Console;
  return *c;
}

}  // namespace

bool is_utf8(std::string_view text) {
  for (size_t p = 0; p < text.size();) {
    char32_t cp = 0;
    const size_t n = utf8_sequence(text, p, cp);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

std::string escape_controls(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size();) {
    char32_t cp = 0;
    const size_t n = utf8_sequence(text, p, cp);
    if (n == 0 || cp < 0x20 || cp == 0x7F) {
      const auto c = static_cast<unsigned char>(text[p]);
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++p;
    } else if (cp >= 0x80 && cp <= 0x9F) {
      out += "\\u00";
      out += hex[cp >> 4];
      out += hex[cp & 15];
      p += n;
    } else {
      out.append(text.substr(p, n));
      p += n;
    }
  }
  return out;
}

void console_line(std::string line) { console().post(line); }

bool console_flush(std::chrono::milliseconds limit) { return console().flush(limit); }

std::vector<std::string> unshown_lines() { return console().unshown(); }

LineLimiter::LineLimiter(std::string prefix, std::string noun, int burst, Clock::duration period)
    : prefix_(std::move(prefix)), noun_(std::move(noun)), burst_(burst), period_(period) {}

std::vector<std::string> LineLimiter::line(std::string text, Clock::time_point now) {
  std::vector<std::string> out;
  if (auto count = tick(now)) out.push_back(std::move(*count));
  if (held_ == 0 && shown_ > 0 && now - last_ >= period_) shown_ = 0;   // quiet for a while
  last_ = now;
  if (shown_ < burst_) {
    ++shown_;
    out.push_back(std::move(text));
  } else if (held_++ == 0) {
    since_ = now;
  }
  return out;
}

std::optional<std::string> LineLimiter::tick(Clock::time_point now) {
  if (held_ == 0 || now - since_ < period_) return std::nullopt;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - since_ + std::chrono::milliseconds(500));
  std::string text = prefix_ + std::to_string(held_) + " more " + noun_ + " in the last " +
                     std::to_string(secs.count()) + " s";
  held_ = 0;
  return text;
}

void LineLimiter::post(std::string text, Clock::time_point now) {
  for (auto& l : line(std::move(text), now)) console_line(std::move(l));
}

void LineLimiter::post_tick(Clock::time_point now) {
  if (auto l = tick(now)) console_line(std::move(*l));
}

}  // namespace plat
