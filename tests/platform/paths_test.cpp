#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(Paths, ExecutableDirHoldsThisTest) {
  EXPECT_TRUE(fs::equivalent(executable_dir(), TEST_BIN_DIR));
}

// The cases are written with Linux paths; on Windows an absolute path needs a drive, and
// a profile without %APPDATA% and %LOCALAPPDATA% falls back to Windows' own folders in it.
#ifdef _WIN32
const std::string kRoot = "C:";
const std::string kConfigDefault = "/AppData/Roaming", kDataDefault = "/AppData/Local";
#else
const std::string kRoot;
const std::string kConfigDefault = "/.config", kDataDefault = "/.local/share";
#endif

// An absolute path of the test's system: `/x` as it is on Linux, on C: on Windows; the
// marks {C} and {D} stand for the default configuration and data folders under a home.
fs::path os_path(std::string s) {
  for (const auto& [mark, with] : {std::pair<std::string, std::string>{"{C}", kConfigDefault}, {"{D}", kDataDefault}})
    if (const auto at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), with);
  return fs::path(s.starts_with('/') ? kRoot + s : s);
}

std::optional<std::string> os_env(const std::optional<std::string>& v) {
  if (!v || !v->starts_with('/')) return v;
  return kRoot + *v;
}

struct FolderCase {
  const char* name;
  bool writable;
  std::optional<std::string> config_home, data_home, home;
  const char* config;
  const char* navdata;
  const char* first_data;   // where shipped data is looked for first
  bool warns;
};

TEST(Paths, FolderChoice) {
  const std::optional<std::string> unset;
  const FolderCase cases[] = {
      // A portable folder keeps everything beside the program, whatever the environment says.
      {"portable", true, "/x/cfg", "/x/data", "/home/u", "/opt/app/bin", "/opt/app/bin/navdata", "/opt/app/bin", false},
      {"portable, no home", true, unset, unset, unset, "/opt/app/bin", "/opt/app/bin/navdata", "/opt/app/bin", false},
      {"installed, defaults", false, unset, unset, "/home/u", "/home/u{C}/Prog", "/home/u{D}/Prog/navdata",
       "/home/u{D}/Prog", false},
      {"installed, XDG set", false, "/x/cfg", "/x/data", "/home/u", "/x/cfg/Prog", "/x/data/Prog/navdata",
       "/x/data/Prog", false},
      {"installed, XDG empty", false, "", "", "/home/u", "/home/u{C}/Prog", "/home/u{D}/Prog/navdata",
       "/home/u{D}/Prog", false},
      // A relative base is invalid by the XDG rules and is ignored.
      {"installed, XDG relative", false, "cfg", "data", "/home/u", "/home/u{C}/Prog", "/home/u{D}/Prog/navdata",
       "/home/u{D}/Prog", false},
      {"installed, only XDG", false, "/x/cfg", "/x/data", unset, "/x/cfg/Prog", "/x/data/Prog/navdata", "/x/data/Prog",
       false},
      // Nowhere to write: read beside the program and say so.
      {"installed, no home", false, unset, unset, unset, "/opt/app/bin", "/opt/app/bin/navdata", "/opt/app/bin", true},
      {"installed, empty home", false, unset, unset, "", "/opt/app/bin", "/opt/app/bin/navdata", "/opt/app/bin", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FolderInputs in;
    in.exe_dir = os_path("/opt/app/bin");
    in.exe_dir_writable = c.writable;
    in.xdg_config_home = os_env(c.config_home);
    in.xdg_data_home = os_env(c.data_home);
    in.home = os_env(c.home);
    in.program = "Prog";
    in.package = "pkg";
    in.system_share = os_path("/usr/share/pkg");
    const Folders f = choose_folders(in);
    EXPECT_EQ(f.portable, c.writable);
    EXPECT_EQ(f.config, os_path(c.config));
    EXPECT_EQ(f.navdata, os_path(c.navdata));
    ASSERT_FALSE(f.data.empty());
    EXPECT_EQ(f.data.front(), os_path(c.first_data));
    // The package's own data always comes last: beside the program's prefix, then the system's.
    ASSERT_GE(f.data.size(), 2u);
    EXPECT_EQ(f.data[f.data.size() - 2], os_path("/opt/app/share/pkg"));
    EXPECT_EQ(f.data.back(), os_path("/usr/share/pkg"));
    EXPECT_EQ(!f.warning.empty(), c.warns);
  }
}

// Root may write into /usr/bin, but an installed program's files never go there: where the
// program is decides, not whether its folder can be written.
TEST(Paths, InstalledIsDecidedByWhereTheProgramIs) {
  const fs::path root = fs::path(testing::TempDir()) / "paths_installed";
  fs::remove_all(root);
  fs::create_directories(root / "prefix" / "bin");
  fs::create_directories(root / "prefix" / "share" / "pkg");
  fs::create_directories(root / "portable");
  const std::pair<fs::path, bool> places[] = {
#ifndef _WIN32
      {"/usr/bin", true}, {"/usr/local/bin", true}, {"/usr/local/bin/", true}, {"/usr/src/x/build/bin", false},
#endif
      {root / "prefix" / "bin", true}, {root / "portable", false}, {os_path("/opt/app/bin"), false}};
  for (const auto& [dir, installed] : places) EXPECT_EQ(installed_place(dir, "pkg"), installed) << dir;

  FolderInputs in;
  in.exe_dir = os_path("/usr/bin");
  in.exe_dir_writable = true;   // as root
  in.install_place = true;
  in.home = os_env("/root");
  in.program = "Prog";
  in.package = "pkg";
  const Folders f = choose_folders(in);
  EXPECT_FALSE(f.portable);
  EXPECT_EQ(f.config, os_path("/root{C}/Prog"));
  EXPECT_EQ(f.navdata, os_path("/root{D}/Prog/navdata"));
  fs::remove_all(root);
}

TEST(Paths, SystemShareNotListedTwice) {
  FolderInputs in;
  in.exe_dir = "/usr/bin";
  in.exe_dir_writable = false;
  in.home = "/home/u";
  in.program = "Prog";
  in.package = "pkg";
  in.system_share = "/usr/share/pkg";
  const Folders f = choose_folders(in);
  EXPECT_EQ(std::count(f.data.begin(), f.data.end(), fs::path("/usr/share/pkg")), 1);
}

TEST(Paths, DataCandidatesKeepPreferenceOrder) {
  Folders f;
  f.data = {os_path("/a"), os_path("/b")};
  // UTF-8 in, UTF-8 out; compared as paths, since Windows joins with a backslash.
  const std::string abs = os_path("/abs/two.ttf").string();
  std::vector<fs::path> got;
  for (const auto& c : data_candidates(f, {"one.ttf", abs, "fonts/thr\xc3\xa9" "e.ttf"}))
    got.push_back(fs::path(std::u8string(c.begin(), c.end())));
  const std::vector<fs::path> want = {os_path("/a/one.ttf"), os_path("/b/one.ttf"), os_path("/abs/two.ttf"),
                                      fs::path(os_path("/a/fonts")) / u8"thr\u00e9e.ttf",
                                      fs::path(os_path("/b/fonts")) / u8"thr\u00e9e.ttf"};
  EXPECT_EQ(got, want);
}

TEST(Paths, FindDataFileTakesFirstFolderThatHoldsIt) {
  const fs::path root = fs::path(testing::TempDir()) / "paths_find";
  fs::remove_all(root);
  fs::create_directories(root / "a");
  fs::create_directories(root / "b" / "fonts");
  std::ofstream(root / "b" / "fonts" / "x.ttf") << "x";
  Folders f;
  f.data = {root / "a", root / "b"};
  EXPECT_EQ(find_data_file(f, "fonts/x.ttf"), root / "b" / "fonts" / "x.ttf");
  EXPECT_TRUE(find_data_file(f, "fonts/missing.ttf").empty());
  fs::remove_all(root);
}

}  // namespace
}  // namespace plat
