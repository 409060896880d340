#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace plat {
namespace {

namespace fs = std::filesystem;

TEST(Paths, ExecutableDirHoldsThisTest) {
  EXPECT_TRUE(fs::equivalent(executable_dir(), TEST_BIN_DIR));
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
      {"installed, defaults", false, unset, unset, "/home/u", "/home/u/.config/Prog", "/home/u/.local/share/Prog/navdata",
       "/home/u/.local/share/Prog", false},
      {"installed, XDG set", false, "/x/cfg", "/x/data", "/home/u", "/x/cfg/Prog", "/x/data/Prog/navdata",
       "/x/data/Prog", false},
      {"installed, XDG empty", false, "", "", "/home/u", "/home/u/.config/Prog", "/home/u/.local/share/Prog/navdata",
       "/home/u/.local/share/Prog", false},
      // A relative base is invalid by the XDG rules and is ignored.
      {"installed, XDG relative", false, "cfg", "data", "/home/u", "/home/u/.config/Prog",
       "/home/u/.local/share/Prog/navdata", "/home/u/.local/share/Prog", false},
      {"installed, only XDG", false, "/x/cfg", "/x/data", unset, "/x/cfg/Prog", "/x/data/Prog/navdata", "/x/data/Prog",
       false},
      // Nowhere to write: read beside the program and say so.
      {"installed, no home", false, unset, unset, unset, "/opt/app/bin", "/opt/app/bin/navdata", "/opt/app/bin", true},
      {"installed, empty home", false, unset, unset, "", "/opt/app/bin", "/opt/app/bin/navdata", "/opt/app/bin", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FolderInputs in;
    in.exe_dir = "/opt/app/bin";
    in.exe_dir_writable = c.writable;
    in.xdg_config_home = c.config_home;
    in.xdg_data_home = c.data_home;
    in.home = c.home;
    in.program = "Prog";
    in.package = "pkg";
    in.system_share = "/usr/share/pkg";
    const Folders f = choose_folders(in);
    EXPECT_EQ(f.portable, c.writable);
    EXPECT_EQ(f.config, fs::path(c.config));
    EXPECT_EQ(f.navdata, fs::path(c.navdata));
    ASSERT_FALSE(f.data.empty());
    EXPECT_EQ(f.data.front(), fs::path(c.first_data));
    // The package's own data always comes last: beside the program's prefix, then the system's.
    ASSERT_GE(f.data.size(), 2u);
    EXPECT_EQ(f.data[f.data.size() - 2], fs::path("/opt/app/share/pkg"));
    EXPECT_EQ(f.data.back(), fs::path("/usr/share/pkg"));
    EXPECT_EQ(!f.warning.empty(), c.warns);
  }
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
  f.data = {"/a", "/b"};
  const std::vector<std::string> want = {"/a/one.ttf", "/b/one.ttf", "/abs/two.ttf", "/a/fonts/three.ttf",
                                         "/b/fonts/three.ttf"};
  EXPECT_EQ(data_candidates(f, {"one.ttf", "/abs/two.ttf", "fonts/three.ttf"}), want);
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
