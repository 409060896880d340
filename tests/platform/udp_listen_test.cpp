// The shared receiving end: strangers dropped before anything reads them while the allowed
// sender's datagrams all arrive, and a bind that keeps trying until its address exists.
#include "platform/udp_listen.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "tests/support/wine.hpp"

namespace plat {
namespace {

using namespace std::chrono_literals;

struct Heard {
  std::mutex lock;
  std::vector<std::pair<Ipv4, std::string>> items;
  std::vector<size_t> sizes;
  size_t count() {
    std::lock_guard g(lock);
    return items.size();
  }
};

// Runs serve() on a thread of its own until the test has what it waits for.
class Serving {
 public:
  Serving(DatagramListener& l, Heard& heard) : l_(l) {
    thread_ = std::thread([this, &heard] {
      l_.serve(
          stop_,
          [&](const UdpSocket::Batch::Item& d) {
            std::lock_guard g(heard.lock);
            heard.items.emplace_back(d.from, std::string(d.data));
            heard.sizes.push_back(d.size);
          },
          [] {});
    });
  }
  ~Serving() {
    stop_ = true;
    thread_.join();
  }

 private:
  DatagramListener& l_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(DatagramListener, DropsStrangersUnreadAndPassesEveryAllowedDatagram) {
  if (test_support::under_wine()) GTEST_SKIP() << "Wine sends from 127.0.0.1 whatever the socket is bound to";
  ListenPlan plan;
  plan.allow = *parse_allow_list({"127.0.0.22"});
  plan.prefix = "[test] ";
  plan.max_bytes = 64;
  DatagramListener l(plan);
  ASSERT_TRUE(l.try_bind()) << l.error();
  Heard heard;
  Serving serving(l, heard);

  UdpSocket pilot, stranger;
  ASSERT_TRUE(pilot.bind("127.0.0.22", 0));
  ASSERT_TRUE(stranger.bind("127.0.0.23", 0));
  const Endpoint to{Ipv4::loopback(), l.port()};
  // Bursts that stay inside even a small receive queue, so only the filter decides.
  constexpr int COMMANDS = 100, BURST = 200;
  for (int i = 0; i < COMMANDS; ++i) {
    for (int k = 0; k < BURST; ++k) ASSERT_TRUE(stranger.send_to(to, "CMD=encoderpress"));
    ASSERT_TRUE(pilot.send_to(to, "CMD=encoderleft;N=" + std::to_string(i)));
    ASSERT_TRUE(eventually([&] { return heard.count() == size_t(i) + 1; })) << "command " << i;
  }
  ASSERT_TRUE(pilot.send_to(to, std::string(300, 'x')));
  ASSERT_TRUE(eventually([&] { return heard.count() == COMMANDS + 1; }));

  std::lock_guard g(heard.lock);
  for (int i = 0; i < COMMANDS; ++i) {
    EXPECT_EQ(heard.items[size_t(i)].first.text(), "127.0.0.22");
    EXPECT_EQ(heard.items[size_t(i)].second, "CMD=encoderleft;N=" + std::to_string(i));
  }
  // Cut to what the listener keeps, with the whole length told.
  EXPECT_EQ(heard.items.back().second, std::string(64, 'x'));
  EXPECT_EQ(heard.sizes.back(), 300u);
  EXPECT_GT(l.dropped(), 0u);
}

#ifdef __linux__
// A panel computer whose address comes after the program: in a network namespace of the
// test's own (this thread's alone), the address is added while the listener keeps trying.
TEST(DatagramListener, BindsOnceItsAddressComesUp) {
  std::string skipped, failure;
  bool heard_it = false;
  std::thread([&] {
    if (::unshare(CLONE_NEWNET) != 0) {
      skipped = "no network namespace here (unshare -n needs CAP_SYS_ADMIN)";
      return;
    }
    if (std::system("ip link set lo up 2>/dev/null") != 0) {
      skipped = "the ip command cannot set up the test's namespace";
      return;
    }
    ListenPlan plan;
    plan.ip = *parse_ipv4("10.9.9.9");
    plan.port = 49999;   // a namespace of our own: no other run holds it
    plan.prefix = "[test] ";
    plan.bind_failed = "[test] bind failed: ";
    plan.retry_seconds = 0.1;
    DatagramListener l(plan);
    if (l.try_bind()) {
      failure = "bound an address the namespace does not have";
      return;
    }
    // Added from a child of this thread, which shares its namespace, once the retries run.
    if (std::system("(sleep 0.3; ip addr add 10.9.9.9/32 dev lo) &") != 0) {
      skipped = "cannot start the shell that adds the address";
      return;
    }
    std::atomic<bool> stop{false};
    std::thread guard([&] {
      for (int i = 0; i < 400 && !stop; ++i) std::this_thread::sleep_for(50ms);
      stop = true;
    });
    const bool bound = l.bind(stop);
    if (bound) {
      UdpSocket tx;
      tx.send_to(Endpoint{plan.ip, plan.port}, "IAS=90");
      Heard heard;
      {
        Serving serving(l, heard);
        eventually([&] { return heard.count() > 0 || stop; });
      }
      heard_it = heard.count() == 1 && heard.items[0].second == "IAS=90";
    } else {
      failure = "still not bound: " + l.error();
    }
    stop = true;
    guard.join();
  }).join();
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(heard_it);
}
#endif

// A port another program holds: the status carries the failure for the screen while it
// lasts and is empty once the bind works.
TEST(DatagramListener, StatusHoldsABindFailureUntilTheBindWorks) {
  auto holder = std::make_unique<UdpSocket>();
  ASSERT_TRUE(holder->bind("127.0.0.1", 0)) << holder->error();
  ListenPlan plan;
  plan.port = holder->local_port();
  plan.prefix = "[test] ";
  plan.bind_failed = "[test] bind failed: ";
  plan.status = std::make_shared<BindStatus>();
  DatagramListener l(plan);
  ASSERT_FALSE(l.try_bind());
  const std::string said = plan.status->problem();
  EXPECT_NE(said.find(std::to_string(plan.port)), std::string::npos) << said;
  EXPECT_NE(said.find("trying again every 3 s"), std::string::npos) << said;
  holder.reset();
  ASSERT_TRUE(l.try_bind()) << l.error();
  EXPECT_EQ(plan.status->problem(), "");
}

TEST(BindProblemText, KeepsAHostileReasonToOneShortPrintableText) {
  const std::string text = bind_problem_text(std::string(500, 'e') + "\n\x1b[2J", 0.2);
  EXPECT_LT(text.size(), 260u);
  for (char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  EXPECT_NE(text.find("every 0.2 s"), std::string::npos) << text;
}

TEST(ByteSizeText, RoundsToTheNearestUnit) {
  EXPECT_EQ(byte_size_text(8u << 20), "8 MB");
  EXPECT_EQ(byte_size_text(212992), "208 kB");
  EXPECT_EQ(byte_size_text(1536), "2 kB");
}

}  // namespace
}  // namespace plat
