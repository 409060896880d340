// The real VantrelOstra under its own X server whose single RandR output carries a real
// monitor's EDID: the display table, finding the panel, its report and the first-run save.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/process.hpp"
#include "support/x11.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The report port is fixed; another test may hold it, and then delivery is not checked.
class ReportListener {
 public:
  ReportListener() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(49006);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0) {
      timeval tv{0, 200000};
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
  }
  ~ReportListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool bound() const { return fd_ >= 0; }
  std::string next(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buf[2048];
    while (fd_ >= 0 && std::chrono::steady_clock::now() < end) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) return std::string(buf, size_t(n));
    }
    return "";
  }

 private:
  int fd_ = -1;
};

class MonitorsE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ostra-monitors-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A copy of its own, so the unit configuration file beside it is this test's alone.
    program_ = dir_ / "VantrelOstra";
    fs::copy_file(fs::path(TEST_BIN_DIR) / "VantrelOstra", program_);
    xvfb_ = e2e::start_xvfb(display_, 1024, 768, 200 + ::getpid() % 40);
    ASSERT_TRUE(xvfb_) << "no X server could start";
    plant_ = std::make_unique<e2e::EdidPlant>(display_);
    ASSERT_TRUE(plant_->set("screen", e2e::read_edid_hex(fs::path(TEST_SOURCE_DIR) /
                                                         "platform/monitors/edid/dell-e2219hn.hex")));
  }
  void TearDown() override {
    plant_.reset();
    if (xvfb_) xvfb_->stop();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::unique_ptr<e2e::Child> run(std::vector<std::string> args) {
    args.insert(args.begin(), program_.string());
    return std::make_unique<e2e::Child>(
        args, std::vector<std::string>{"DISPLAY=:" + std::to_string(display_), "SDL_VIDEODRIVER=x11",
                                       "SDL_AUDIODRIVER=dummy"});
  }
  // A port no other program holds now, for the listener.
  static std::string any_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return std::to_string(ntohs(a.sin_port));
  }
  // Waits until the output holds `text` or the program ends.
  static bool wait_for(e2e::Child& c, const std::string& text, std::chrono::seconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (c.output().find(text) != std::string::npos) return true;
      if (!c.running()) return c.output().find(text) != std::string::npos;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  fs::path dir_, program_;
  int display_ = 0;
  std::unique_ptr<e2e::Child> xvfb_;
  std::unique_ptr<e2e::EdidPlant> plant_;
};

TEST_F(MonitorsE2E, ListsTheOutputWithItsEdidIdentity) {
  auto app = run({"--list-monitors"});
  ASSERT_EQ(app->wait_exit(20s), 0) << app->output();
  EXPECT_EQ(app->output(),
            "ADAPTER        MAKE / MODEL           HW ID      SERIAL         GEOMETRY\n"
            "screen         Dell E2219HN           DEL2009    CX2TG8A50E6B   1024x768 @ 0,0\n"
            "               instance: screen\n"
            "               --monitor CX2TG8A50E6B   (or --monitor '#1', its place in this list)\n");
}

TEST_F(MonitorsE2E, FindsReportsAndRemembersThePanel) {
  ReportListener reports;
  const std::string report =
      "MONITOR=Dell E2219HN 1024x768;MAKE=Dell;MODEL=E2219HN;HWID=DEL2009;SERIAL=CX2TG8A50E6B;EDID=E2219HN;"
      "INSTANCE=screen;ADAPTER=screen;X=0;Y=0;W=1024;H=768";
  {
    auto app = run({"--monitor", "e2219", "--port", any_port()});
    ASSERT_TRUE(wait_for(*app, "[Ostra] Listening on")) << app->output();
    // The first-run save may follow the listening line.
    wait_for(*app, "[Ostra] First run", 5s);
    const std::string out = app->output();
    EXPECT_NE(out.find("[Ostra] Unit A - looking for monitor 'e2219'\n"
                       "[Ostra] Matched 'e2219' on:\n"
                       "[Ostra]   adapter    : screen\n"
                       "[Ostra]   make/model : Dell E2219HN\n"
                       "[Ostra]   hardware ID: DEL2009\n"
                       "[Ostra]   EDID name  : E2219HN\n"
                       "[Ostra]   serial     : CX2TG8A50E6B\n"
                       "[Ostra]   instance   : screen\n"
                       "[Ostra]   geometry   : 1024x768 at 0,0\n"
                       "[Ostra] -> 127.0.0.1:49006  " + report + "\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[Ostra] First run - saved monitor 'CX2TG8A50E6B' to config"), std::string::npos) << out;
    if (reports.bound()) {
      // Other tests' reports may arrive too; ours is among the first few.
      std::string got;
      for (int i = 0; i < 5 && got != report; ++i) got = reports.next(5s);
      EXPECT_EQ(got, report);
    }
    // Exactly over the panel.
    std::optional<e2e::WindowPlace> place;
    for (int i = 0; i < 100 && !(place = e2e::window_place(display_, "VantrelOstra")); ++i) {
      std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(place, (e2e::WindowPlace{0, 0, 1024, 768}));
  }
  std::ifstream cfg(dir_ / "VantrelOstra_A.json");
  const std::string text((std::istreambuf_iterator<char>(cfg)), {});
  EXPECT_NE(text.find("\"monitor\": \"CX2TG8A50E6B\""), std::string::npos) << text;

  // The next start looks for the saved panel; the file exists, so nothing is saved again.
  auto again = run({"--port", any_port()});
  ASSERT_TRUE(wait_for(*again, "[Ostra] Listening on")) << again->output();
  EXPECT_NE(again->output().find("looking for monitor 'CX2TG8A50E6B'\n[Ostra] Matched"), std::string::npos)
      << again->output();
  EXPECT_EQ(again->output().find("First run"), std::string::npos);
}

// The start-up line says "Matched" only for a match, and otherwise which rule chose.
TEST_F(MonitorsE2E, SaysWhichRuleChoseThePanel) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--monitor", "Dell E2219HN"}, "[Ostra] Matched 'Dell E2219HN' on:\n[Ostra]   adapter    : screen\n"},
      {{"--monitor", "#1"}, "[Ostra] Matched '#1' on:\n[Ostra]   adapter    : screen\n"},
      {{"--monitor", "NOPE", "--size", "1024x768"},
       "[Ostra] No monitor matches 'NOPE'; using the 1024 x 768 panel by the size rule:\n[Ostra]   adapter    : screen\n"},
  };
  for (const auto& [args, want] : cases) {
    auto all = args;
    all.insert(all.end(), {"--port", any_port()});
    auto app = run(all);
    ASSERT_TRUE(wait_for(*app, "[Ostra] Listening on")) << app->output();
    EXPECT_NE(app->output().find(want), std::string::npos) << app->output();
    fs::remove(dir_ / "VantrelOstra_A.json");
  }
}

TEST_F(MonitorsE2E, UnknownPanelRunsWindowedAndShowsWhatIsAttached) {
  // No EDID: the output still gets a record, with empty identity.
  ASSERT_TRUE(plant_->set("screen", {}));
  auto app = run({"--port", any_port()});
  ASSERT_TRUE(wait_for(*app, "[Ostra] Listening on")) << app->output();
  const std::string out = app->output();
  EXPECT_NE(out.find("[Ostra] Monitor 'OSY0001' not found - here is what is attached:\n"
                     "ADAPTER        MAKE / MODEL           HW ID      SERIAL         GEOMETRY\n"
                     "screen         -                                 -              1024x768 @ 0,0\n"
                     "               instance: screen\n"
                     "               --monitor screen   (or --monitor '#1', its place in this list)\n"
                     "[Ostra] Running 480x320 windowed. Re-run with --monitor <ID> using a string from the list above.\n"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(dir_ / "VantrelOstra_A.json"));
}

}  // namespace
