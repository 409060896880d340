#pragma once
// Where a program keeps its files. A portable copy (any folder of its own) keeps everything
// beside the executable; an installed program keeps the user's files in the XDG base
// directories (on Windows %APPDATA% and %LOCALAPPDATA%) and reads the data the package
// ships from <prefix>/share/<package>/. Installed means installed where it is: in /usr or
// /usr/local, or beside the package's share/<package> folder, whoever runs it (root may
// write into /usr/bin, but its settings do not belong there); a copy in a folder it cannot
// write counts as installed too, as it could keep nothing beside itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Folder that holds the running executable (where run-time files sit beside it).
std::filesystem::path executable_dir();

// A path as UTF-8 text and back, the same on every system (on Windows a path's plain
// string() is in the ANSI code page, which cannot hold every name).
std::string utf8(const std::filesystem::path& p);
std::filesystem::path utf8_path(std::string_view text);

// The folders installers put programs in, each once: on Windows %ProgramFiles%,
// %ProgramW6432%, %ProgramFiles(x86)% and %LOCALAPPDATA%\Programs (per-user installs);
// none elsewhere, where packages install into the path.
std::vector<std::filesystem::path> program_install_roots();

// The program `name` (".exe" added on Windows) in a folder of PATH, else empty. Only
// absolute folders count: a relative one would depend on where the program was started.
std::filesystem::path find_on_path(std::string_view name);

// Name of the package the programs are installed by: the folder under share/ that holds
// what it ships.
std::string_view package_name();

// What the folder choice depends on, gathered once from the process's surroundings; tests
// fill it in by hand.
struct FolderInputs {
  std::filesystem::path exe_dir;
  bool exe_dir_writable = true;
  // The executable is where packages install programs (see installed_place).
  bool install_place = false;
  // Environment values as read; unset and empty are the same ("use the default").
  std::optional<std::string> xdg_config_home, xdg_data_home, home;
  std::string program;   // folder name under the XDG bases, e.g. "VantrelOstra"
  std::string package;   // folder name under share/
  // The package's shared data as installed system-wide (e.g. /usr/share/<package>).
  std::filesystem::path system_share;
};

struct Folders {
  bool portable = true;
  std::filesystem::path config;    // the program's own settings, read and written
  std::filesystem::path navdata;   // nav data files, read and fetched into
  // Where shipped read-only data (fonts, protocol files) is looked for, in order.
  std::vector<std::filesystem::path> data;
  // Set when the settings cannot be kept anywhere sensible (no home folder found).
  std::string warning;
};

// Whether exe_dir is a place programs are installed to: a bin folder of /usr or /usr/local,
// or one with the package's share folder beside it (<prefix>/bin and
// <prefix>/share/<package>, which every install of the package has).
bool installed_place(const std::filesystem::path& exe_dir, std::string_view package);

// The folder choice, with no access to the machine.
Folders choose_folders(const FolderInputs& in);

// The inputs for this process: its executable's folder, whether that folder can be
// written, and the environment (on Windows %APPDATA%, %LOCALAPPDATA% and %USERPROFILE%
// stand for the XDG bases and the home folder).
FolderInputs folder_inputs(std::string_view program);

// The folders of this process for `program`. Worked out on each call (a few system
// calls): the environment of a process does not change under it.
Folders program_folders(std::string_view program);

// One line naming the folders, printed once at start.
std::string describe_folders(std::string_view program, const Folders& f, bool navdata = false);

// The rule, for --help; `navdata` for a program that keeps nav data.
std::string folder_rule_help(std::string_view program, bool navdata = false);

// Each relative candidate in each data folder in turn (the candidates' order is the
// preference), absolute ones as they are: a candidate list for open_font and the like.
std::vector<std::string> data_candidates(const Folders& f, const std::vector<std::string>& candidates);

// The first of `f.data` that holds `relative`, or empty.
std::filesystem::path find_data_file(const Folders& f, const std::filesystem::path& relative);

}  // namespace plat
