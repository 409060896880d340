#include "platform/console.hpp"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace plat {

namespace {

// A line longer than this is cut: the queue's memory stays bounded whatever is posted.
constexpr size_t LINE_LIMIT = 1024;
constexpr size_t QUEUE_LIMIT = 256;

// The "[Ostra] " or "[UDP] " tag a line begins with, so the note about lost lines reads
// like the lines it stands for.
std::string tag_of(const std::string& line) {
  if (line.empty() || line[0] != '[') return {};
  const size_t end = line.find("] ");
  return end == std::string::npos ? std::string() : line.substr(0, end + 2);
}

class Console {
 public:
  Console() { std::thread([this] { run(); }).detach(); }

  void post(std::string line) {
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

 private:
  // Queues the count of dropped lines, if any, where they would have stood.
  void note_lost() {
    if (lost_ == 0) return;
    queue_.push_back(lost_tag_ + std::to_string(lost_) + " console lines lost while output was blocked");
    lost_ = 0;
  }

  void run() {
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      wake_.wait(lk, [this] { return !queue_.empty(); });
      std::string line = std::move(queue_.front());
      queue_.pop_front();
      writing_ = true;
      lk.unlock();
      // Only this thread waits when nobody reads the output.
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fflush(stdout);
      lk.lock();
      writing_ = false;
      if (queue_.empty()) note_lost();
      if (queue_.empty()) idle_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable wake_, idle_;
  std::deque<std::string> queue_;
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

void console_line(std::string line) { console().post(std::move(line)); }

bool console_flush(std::chrono::milliseconds limit) { return console().flush(limit); }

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
