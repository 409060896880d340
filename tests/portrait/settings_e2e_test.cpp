// End to end: a PelionPFD copy in a folder of its own (a portable copy) with a settings file
// that holds a wrong kind: the program names it, runs on that key's default, says where it
// listens and which keys it used, and leaves the file as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/udp.hpp"
#include "support/process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool wait_for(e2e::Child& c, const std::string& text) {
  for (int i = 0; i < 600 && c.output().find(text) == std::string::npos; ++i) {
    if (!c.running()) return c.output().find(text) != std::string::npos;
    std::this_thread::sleep_for(50ms);
  }
  return c.output().find(text) != std::string::npos;
}

TEST(PortraitSettings, AWrongKindIsNamedAndTheFileKept) {
  e2e::TempDir dir;
  const fs::path program = fs::path(dir.str()) / "PelionPFD";
  fs::copy_file(fs::path(TEST_BIN_DIR) / "PelionPFD", program);
  const std::string text = "{\"listen\": [\"127.0.0.21\"], \"map_region\": \"53.36,-1.01,100\"}";
  std::ofstream(fs::path(dir.str()) / "PelionPFD.json") << text;
  plat::UdpSocket probe;
  ASSERT_TRUE(probe.bind("127.0.0.1", 0));
  const std::string port = std::to_string(probe.local_port());
  probe = plat::UdpSocket();

  e2e::Child pfd({program.string(), "--windowed", "--port", port},
                 {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "PELION_NAVDATA_URL=https://127.0.0.1:1/"});
  const std::string file = (fs::path(dir.str()) / "PelionPFD.json").string();
  EXPECT_TRUE(wait_for(pfd, "[UDP] State listener on 127.0.0.1:" + port)) << pfd.output();
  const std::string out = pfd.output();
  EXPECT_NE(out.find("[Settings] problem: " + file + ": key \"listen\" must be a text in quotes, not a list"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[Settings] " + file + ": using map_region"), std::string::npos) << out;
  EXPECT_TRUE(pfd.running()) << out;
  pfd.stop();
  std::ifstream in(fs::path(dir.str()) / "PelionPFD.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

}  // namespace
