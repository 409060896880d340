#include "platform/udp_listen.hpp"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/console.hpp"

namespace plat {

namespace {

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "3 s", and "0.2 s" for the short pauses of tests.
std::string whole_seconds(double s) {
  if (s < 1 && s > 0) return std::to_string(static_cast<int>(std::lround(s * 10))).insert(0, "0.") + " s";
  return std::to_string(static_cast<long long>(std::llround(s))) + " s";
}

}  // namespace

std::string BindStatus::problem() const {
  std::lock_guard<std::mutex> g(lock_);
  return problem_;
}

void BindStatus::set(std::string problem) {
  std::lock_guard<std::mutex> g(lock_);
  problem_ = std::move(problem);
}

std::string bind_problem_text(const std::string& error, double retry_seconds) {
  // The system's reason can be long (Windows' texts are sentences); the screen keeps its start.
  constexpr size_t MAX_REASON = 120;
  std::string reason = error.size() > MAX_REASON ? error.substr(0, MAX_REASON) + "..." : error;
  for (char& c : reason)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  return "NO DATA LINK: " + reason + ". Another program may hold the port; trying again every " +
         whole_seconds(retry_seconds) + ".";
}

std::string byte_size_text(size_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string((bytes + (1u << 19)) >> 20) + " MB";
  return std::to_string((bytes + 512) >> 10) + " kB";
}

DatagramListener::DatagramListener(ListenPlan plan)
    : plan_(std::move(plan)), senders_(plan_.allow, plan_.prefix), batch_(64, plan_.max_bytes) {}

bool DatagramListener::try_bind() {
  if (bound_) return true;
  // A fresh socket for every try: one whose bind failed is not used again.
  UdpSocket sock;
  if (sock.valid() && sock.bind(plan_.ip, plan_.port)) {
    sock_ = std::move(sock);
    bound_ = true;
    error_.clear();
    if (plan_.status) plan_.status->set({});
    on_bound();
    return true;
  }
  error_ = sock.error().empty() ? std::string("no socket") : sock.error();
  if (failing_since_ < 0) failing_since_ = seconds_now();
  if (plan_.status) plan_.status->set(bind_problem_text(error_, plan_.retry_seconds));
  if (error_ != said_error_) {
    said_error_ = error_;
    console_line(plan_.bind_failed + error_ + "; trying again every " + whole_seconds(plan_.retry_seconds));
  }
  return false;
}

bool DatagramListener::bind(const std::atomic<bool>& stop) {
  using namespace std::chrono;
  while (!stop.load()) {
    if (try_bind()) return true;
    // Short naps, so a stop takes effect soon.
    const auto until = steady_clock::now() + duration<double>(plan_.retry_seconds);
    while (!stop.load() && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(50));
  }
  return false;
}

void DatagramListener::on_bound() {
  const size_t granted = sock_.set_recv_buffer(LISTEN_QUEUE_BYTES);
  sock_.set_recv_timeout(plan_.wake_seconds);
  std::string line = plan_.bound_line;
  if (failing_since_ >= 0) {
    if (line.empty()) line = plan_.prefix + "listening on " + Endpoint{plan_.ip, port()}.text();
    line += " (bound after " + whole_seconds(seconds_now() - failing_since_) + " of trying)";
  }
  if (!line.empty()) console_line(line);
  // The queue is what rides out a flood; a system that grants far less is worth a word.
  std::string queue = plan_.prefix + "receive queue " + byte_size_text(granted) + " (asked for " +
                      byte_size_text(LISTEN_QUEUE_BYTES) + ")";
  if (granted < LISTEN_QUEUE_BYTES / 4)
    queue += "; a flood may crowd out the allowed senders (the system's ceiling is net.core.rmem_max)";
  console_line(std::move(queue));
}

}  // namespace plat
