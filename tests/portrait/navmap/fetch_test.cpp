// Fetching the nav data files from a local HTTPS server with a certificate trusted for the
// test only: skipping, downloading, and the failures that must leave no file behind.
#include <gtest/gtest.h>

#include <set>

#include "https_server.hpp"
#include "navmap_support.hpp"
#include "platform/text.hpp"
#include "portrait/navmap/fetch.hpp"

using namespace pelion;
using namespace pelion::test;
using namespace std::chrono_literals;

namespace {

FetchSettings settings_for(const HttpsServer& server, const fs::path& dir) {
  FetchSettings s;
  s.base_url = server.base_url();
  s.dir = dir;
  s.ca_file = server.ca_file();
  s.timeout = 2s;
  return s;
}

std::set<std::string> files_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace

TEST(Fetch, AllFilesPresentSendsNoRequest) {
  TempDir tmp;
  const fs::path dir = tmp / "navdata";
  fs::create_directories(dir);
  for (const char* f : {"airports.csv", "navaids.csv", "runways.csv"}) write_file(dir / f, "old");
  HttpsServer server({}, tmp / "cert.pem");
  CaptureStdout out;
  download_ourairports_data(settings_for(server, dir));
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"[NavData] airports.csv already exists, skipping.",
                                                   "[NavData] navaids.csv already exists, skipping.",
                                                   "[NavData] runways.csv already exists, skipping."}));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(read_file(dir / "navaids.csv"), "old");   // never refreshed
}

TEST(Fetch, MissingFilesAreFetchedIntoANewFolder) {
  TempDir tmp;
  const fs::path dir = tmp / "deep" / "navdata";
  write_file(tmp / "unused", "");
  const std::string head = "id,ident,type,latitude_deg,longitude_deg\n";
  const std::string airports = head + std::string(1500 - head.size() - 1, 'a') + "\n";
  const std::string runways = "airport_ident\n" + std::string(2048 - 15, 'r') + "\n";
  const std::string navaids = head + "1,\"Zürich\",VOR,47,8\r\n";
  HttpsServer server({{"/mirror/ourairports-data/airports.csv", {200, airports}},
                      {"/mirror/ourairports-data/navaids.csv", {200, navaids}},
                      {"/mirror/ourairports-data/runways.csv", {200, runways}}},
                     tmp / "cert.pem");
  FetchSettings s = settings_for(server, dir);
  s.base_url += "mirror";   // no trailing slash: one is added
  CaptureStdout out;
  download_ourairports_data(s);
  EXPECT_EQ(out.lines(), (std::vector<std::string>{
                             "[NavData] Downloading airports.csv...", "[NavData] airports.csv saved (1 KB)",
                             "[NavData] Downloading navaids.csv...", "[NavData] navaids.csv saved (0 KB)",
                             "[NavData] Downloading runways.csv...", "[NavData] runways.csv saved (2 KB)"}));
  EXPECT_EQ(read_file(dir / "airports.csv"), airports);
  EXPECT_EQ(read_file(dir / "navaids.csv"), navaids);   // byte for byte
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"airports.csv", "navaids.csv", "runways.csv"}));
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].path, "/mirror/ourairports-data/airports.csv");
  for (const auto& r : reqs) EXPECT_EQ(r.user_agent, "Vantrel-Pelion/1.0");
}

// Each failure prints its line, leaves neither the file nor a partial copy, and the fetch
// goes on with the next file; after a time-out the rest are not tried.
TEST(Fetch, FailuresLeaveNoFileAndTheNextFileIsStillFetched) {
  const std::string navaids = "id,ident,type,latitude_deg,longitude_deg\n" + std::string(100000, 'n') + "\n";
  struct Case {
    const char* what;
    Reply reply;
    bool refused;
    const char* error_has;
    std::uintmax_t max_bytes = MAX_NAVDATA_FILE_BYTES;
  } cases[] = {
      {"404", {404, "gone"}, false, "404"},
      {"time-out", {200, navaids, Reply::Mode::Stall}, false, "time"},
      {"body cut short", {200, navaids, Reply::Mode::CutShort}, false, ""},
      {"connection refused", {}, true, ""},
      {"cut short without a length", {200, navaids, Reply::Mode::NoLength}, false, "incomplete"},
      {"a page that is not the file", {200, "<html><body>Not here</body></html>\n"}, false, "not the expected CSV"},
      {"an endless reply", {200, navaids}, false, "larger than", 64 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const fs::path dir = tmp / "navdata";
    fs::create_directories(dir);
    write_file(dir / "airports.csv", "kept");
    HttpsServer server({{"/ourairports-data/navaids.csv", c.reply},
                        {"/ourairports-data/runways.csv", {200, "airport_ident\nEGLL\n"}}},
                       tmp / "cert.pem");
    FetchSettings s = settings_for(server, dir);
    s.max_bytes = c.max_bytes;
    // Short enough for the stalled reply, long enough for the others on a busy machine.
    s.timeout = c.reply.mode == Reply::Mode::Stall ? 500ms : 5s;
    if (c.refused) s.base_url = "https://127.0.0.1:" + std::to_string(closed_port()) + "/";
    CaptureStdout out;
    download_ourairports_data(s);
    const auto lines = out.lines();
    ASSERT_EQ(lines.size(), c.reply.mode == Reply::Mode::Stall ? 4u : 5u);
    EXPECT_EQ(lines[0], "[NavData] airports.csv already exists, skipping.");
    EXPECT_EQ(lines[1], "[NavData] Downloading navaids.csv...");
    EXPECT_TRUE(lines[2].starts_with("[NavData] Failed to download navaids.csv: ")) << lines[2];
    EXPECT_NE(lines[2].find(c.error_has), std::string::npos) << lines[2];
    if (c.reply.mode == Reply::Mode::Stall) {
      EXPECT_EQ(lines[3], "[NavData] Not downloading runways.csv: the server timed out.");
      EXPECT_EQ(files_in(dir), std::set<std::string>{"airports.csv"});
      continue;
    }
    EXPECT_EQ(lines[3], "[NavData] Downloading runways.csv...");
    if (c.refused) {
      EXPECT_EQ(files_in(dir), std::set<std::string>{"airports.csv"});
    } else {
      EXPECT_EQ(lines[4], "[NavData] runways.csv saved (0 KB)");
      EXPECT_EQ(files_in(dir), (std::set<std::string>{"airports.csv", "runways.csv"}));
    }
    EXPECT_EQ(read_file(dir / "airports.csv"), "kept");
  }
}

TEST(Fetch, SettingsAndAddresses) {
  EXPECT_EQ(navdata_url("https://example.org/", "navaids.csv"), "https://example.org/ourairports-data/navaids.csv");
  EXPECT_EQ(navdata_url("https://example.org/base", "runways.csv"),
            "https://example.org/base/ourairports-data/runways.csv");
  ::unsetenv(NAVDATA_URL_ENV);
  FetchSettings d = default_fetch_settings();
  EXPECT_EQ(d.base_url, NAVDATA_BASE_URL);
  EXPECT_EQ(d.timeout, 30s);
  EXPECT_LE(d.connect_timeout, 10s);   // a silent server must not hold the start for long
  EXPECT_EQ(d.dir, plat::executable_dir() / "navdata");
  ::setenv(NAVDATA_URL_ENV, "https://127.0.0.1:1/", 1);
  EXPECT_EQ(default_fetch_settings().base_url, "https://127.0.0.1:1/");
  ::unsetenv(NAVDATA_URL_ENV);
}

// A server that takes the connection and never says a word costs the start one short
// connection time-out, not the whole time-out for every file.
TEST(Fetch, ASilentServerIsGivenUpOnce) {
  TempDir tmp;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 8), 0);   // the kernel completes the handshake; nobody answers
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  FetchSettings s;
  s.base_url = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
  s.dir = tmp / "navdata";
  s.connect_timeout = 300ms;
  CaptureStdout out;
  download_ourairports_data(s);
  ::close(fd);
  const auto lines = out.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "[NavData] Downloading airports.csv...");
  EXPECT_NE(lines[1].find("timeout"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "[NavData] Not downloading navaids.csv: the server timed out.");
  EXPECT_EQ(lines[3], "[NavData] Not downloading runways.csv: the server timed out.");
  EXPECT_TRUE(fs::is_empty(s.dir));
}

// A link planted beside the target, where a fixed temporary name would be, is never written
// through: the download lands whole under its own name and the linked file keeps its text.
TEST(Fetch, ALinkBesideTheTargetIsNeverWrittenThrough) {
  TempDir tmp;
  const fs::path dir = tmp / "navdata";
  fs::create_directories(dir);
  for (const char* f : {"airports.csv", "runways.csv"}) write_file(dir / f, "kept");
  write_file(tmp / "precious", "precious");
  fs::create_symlink(tmp / "precious", dir / "navaids.csv.part");
  const std::string navaids = "id,ident,type,latitude_deg,longitude_deg\n1,VA,VOR,50,1\n";
  HttpsServer server({{"/ourairports-data/navaids.csv", {200, navaids}}}, tmp / "cert.pem");
  CaptureStdout out;
  download_ourairports_data(settings_for(server, dir));
  EXPECT_EQ(out.lines()[2], "[NavData] navaids.csv saved (0 KB)");
  EXPECT_EQ(read_file(tmp / "precious"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "navaids.csv"));
  EXPECT_EQ(read_file(dir / "navaids.csv"), navaids);
  EXPECT_EQ(files_in(dir), (std::set<std::string>{"airports.csv", "navaids.csv", "navaids.csv.part", "runways.csv"}));
}
