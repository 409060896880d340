#include "platform/paths.hpp"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The build passes the install layout in; a build without it (a quick compile check)
// still gets Debian's.
#ifndef PLAT_PACKAGE_NAME
#define PLAT_PACKAGE_NAME "cockpit-instruments"
#endif
#ifndef PLAT_INSTALL_DATADIR
#define PLAT_INSTALL_DATADIR "/usr/share"
#endif

namespace plat {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
std::string to_utf8(const wchar_t* w, int len) {
  if (len <= 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, len, out.data(), n, nullptr, nullptr);
  return out;
}

fs::path from_utf8(const std::string& s) {
  return fs::path(std::u8string(s.begin(), s.end()));
}

std::optional<std::string> env(const char* name) {
  const std::wstring wname(name, name + std::strlen(name));
  const wchar_t* v = _wgetenv(wname.c_str());
  if (!v) return std::nullopt;
  return to_utf8(v, static_cast<int>(wcslen(v)));
}
#else
fs::path from_utf8(const std::string& s) { return fs::path(s); }

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}
#endif

// Unset, empty and relative values do not count: the XDG rules ignore a relative base.
std::optional<fs::path> absolute_base(const std::optional<std::string>& v) {
  if (!v || v->empty()) return std::nullopt;
  fs::path p = from_utf8(*v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

bool folder_writable(const fs::path& dir) {
#ifdef _WIN32
  // Access rights on Windows are ACLs that no permission bit shows: try it.
  const fs::path probe = dir / (".write-probe-" + std::to_string(GetCurrentProcessId()));
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
#else
  if (::access(dir.c_str(), W_OK) != 0) return false;
  // root may write anywhere; a folder with every write bit taken away is still meant to
  // be read-only (an unpacked package made read-only by hand, for instance).
  struct stat st{};
  if (::geteuid() == 0 && ::stat(dir.c_str(), &st) == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return true;
#endif
}

std::optional<std::string> home_from_system() {
#ifdef _WIN32
  return env("USERPROFILE");
#else
  if (auto h = env("HOME"); h && !h->empty()) return h;
  // Services may run without HOME; the password database still knows it.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
  return std::nullopt;
#endif
}

}  // namespace

fs::path executable_dir() {
  std::error_code ec;
#ifdef _WIN32
  // The path may be longer than MAX_PATH; grow until it fits.
  std::wstring buf(MAX_PATH, L'\0');
  for (int i = 0; i < 8; ++i) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;
    if (n < buf.size()) return from_utf8(to_utf8(buf.data(), static_cast<int>(n))).parent_path();
    buf.resize(buf.size() * 2);
  }
#else
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
#endif
  auto cwd = fs::current_path(ec);
  return ec ? fs::path(".") : cwd;
}

std::string utf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

fs::path utf8_path(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

std::vector<fs::path> program_install_roots() {
  std::vector<fs::path> roots;
#ifdef _WIN32
  const auto add = [&roots](const std::optional<fs::path>& p) {
    if (!p) return;
    std::error_code ec;
    for (const auto& r : roots)
      if (fs::equivalent(r, *p, ec)) return;
    if (fs::is_directory(*p, ec)) roots.push_back(*p);
  };
  add(absolute_base(env("ProgramFiles")));
  add(absolute_base(env("ProgramW6432")));
  add(absolute_base(env("ProgramFiles(x86)")));
  if (const auto local = absolute_base(env("LOCALAPPDATA"))) add(*local / "Programs");
#endif
  return roots;
}

fs::path find_on_path(std::string_view name) {
#ifdef _WIN32
  constexpr char SEPARATOR = ';';
  const std::string file = std::string(name) + ".exe";
#else
  constexpr char SEPARATOR = ':';
  const std::string file(name);
#endif
  const auto path = env("PATH");
  if (!path) return {};
  std::string_view rest = *path;
  while (true) {
    const auto sep = rest.find(SEPARATOR);
    const fs::path dir = from_utf8(std::string(rest.substr(0, sep)));
    std::error_code ec;
    if (dir.is_absolute() && fs::is_regular_file(dir / file, ec)) {
#ifdef _WIN32
      return dir / file;
#else
      if (::access((dir / file).c_str(), X_OK) == 0) return dir / file;
#endif
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return {};
}

std::string_view package_name() { return PLAT_PACKAGE_NAME; }

bool installed_place(const fs::path& exe_dir, std::string_view package) {
  const fs::path dir = exe_dir.lexically_normal();
#ifndef _WIN32
  const fs::path prefix = (dir.has_filename() ? dir : dir.parent_path()).parent_path();
  if (prefix == "/usr" || prefix == "/usr/local") return true;
#endif
  std::error_code ec;
  return fs::is_directory(dir / ".." / "share" / fs::path(std::string(package)), ec);
}

Folders choose_folders(const FolderInputs& in) {
  Folders f;
  const fs::path share_beside = (in.exe_dir / ".." / "share" / in.package).lexically_normal();
  if (in.exe_dir_writable && !in.install_place) {
    f.portable = true;
    f.config = in.exe_dir;
    f.navdata = in.exe_dir / "navdata";
    f.data = {in.exe_dir};
  } else {
    f.portable = false;
    const auto home = absolute_base(in.home);
    auto config_base = absolute_base(in.xdg_config_home);
    auto data_base = absolute_base(in.xdg_data_home);
#ifdef _WIN32
    // %APPDATA% and %LOCALAPPDATA% missing: where Windows puts them in the profile.
    if (!config_base && home) config_base = *home / "AppData" / "Roaming";
    if (!data_base && home) data_base = *home / "AppData" / "Local";
#else
    if (!config_base && home) config_base = *home / ".config";
    if (!data_base && home) data_base = *home / ".local" / "share";
#endif
    if (config_base) {
      f.config = *config_base / in.program;
    } else {
      // Nowhere to write: settings are read from beside the program and cannot be saved.
      f.config = in.exe_dir;
      f.warning = "no home folder and no XDG_CONFIG_HOME: settings cannot be saved";
    }
    if (data_base) {
      f.navdata = *data_base / in.program / "navdata";
      f.data.push_back(*data_base / in.program);
    } else {
      f.navdata = in.exe_dir / "navdata";
      if (f.warning.empty()) f.warning = "no home folder and no XDG_DATA_HOME: nav data cannot be fetched";
    }
    f.data.push_back(in.exe_dir);
  }
  // The package's data: relative to the executable first (an unpacked package, a private
  // prefix), then where the system keeps it.
  f.data.push_back(share_beside);
  if (!in.system_share.empty() && in.system_share.lexically_normal() != share_beside)
    f.data.push_back(in.system_share);
  return f;
}

FolderInputs folder_inputs(std::string_view program) {
  FolderInputs in;
  in.exe_dir = executable_dir();
  in.exe_dir_writable = folder_writable(in.exe_dir);
  in.install_place = installed_place(in.exe_dir, package_name());
#ifdef _WIN32
  in.xdg_config_home = env("APPDATA");
  in.xdg_data_home = env("LOCALAPPDATA");
#else
  in.xdg_config_home = env("XDG_CONFIG_HOME");
  in.xdg_data_home = env("XDG_DATA_HOME");
#endif
  in.home = home_from_system();
  in.program = std::string(program);
  in.package = std::string(package_name());
#ifndef _WIN32
  // Windows has no system-wide share folder: a copy finds its data beside itself.
  in.system_share = fs::path(PLAT_INSTALL_DATADIR) / in.package;
#endif
  return in;
}

Folders program_folders(std::string_view program) { return choose_folders(folder_inputs(program)); }

std::string describe_folders(std::string_view program, const Folders& f, bool navdata) {
  auto u8 = [](const fs::path& p) {
    const auto s = p.u8string();
    return std::string(s.begin(), s.end());
  };
  std::string out = std::string(program) + (f.portable ? ": portable folder " + u8(f.config)
                                                       : ": installed; settings in " + u8(f.config));
  if (!f.portable && navdata) out += ", nav data in " + u8(f.navdata);
  out += "; shipped data from";
  for (size_t i = 0; i < f.data.size(); ++i) out += (i ? ", " : " ") + u8(f.data[i]);
  if (!f.warning.empty()) out += " (" + f.warning + ")";
  return out;
}

std::string folder_rule_help(std::string_view program, bool navdata) {
  const std::string p(program), pkg(package_name());
#ifdef _WIN32
  std::string out = "Folders:\n  A portable copy (in a folder of its own) keeps its files beside the executable.\n"
                    "  An installed copy (beside ..\\share\\" + pkg + "\\, or in a folder it cannot write) keeps its settings in %APPDATA%\\" + p + "\\";
  if (navdata) out += ",\n  its nav data in %LOCALAPPDATA%\\" + p + "\\navdata\\";
  out += ",\n  and reads shipped data such as fonts from its own folder and ..\\share\\" + pkg +
         "\\.\n  The folders in use are printed at start.";
#else
  std::string out = "Folders:\n  A portable copy (in a folder of its own) keeps its files beside the executable.\n"
                    "  An installed copy (in /usr/bin or /usr/local/bin, beside ../share/" + pkg + "/, or in a\n"
                    "  folder it cannot write) keeps its settings in $XDG_CONFIG_HOME/" + p +
                    "/\n  (default ~/.config/" + p + "/)";
  if (navdata) out += ", its nav data in $XDG_DATA_HOME/" + p + "/navdata/\n  (default ~/.local/share/" + p + "/navdata/)";
  out += ",\n  and reads shipped data such as fonts from ../share/" + pkg + "/ beside its folder\n  and " +
         std::string(PLAT_INSTALL_DATADIR) + "/" + pkg + "/. The folders in use are printed at start.";
#endif
  return out;
}

std::vector<std::string> data_candidates(const Folders& f, const std::vector<std::string>& candidates) {
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    const fs::path p = from_utf8(c);
    if (p.is_absolute() || c.empty()) {
      out.push_back(c);
      continue;
    }
    // UTF-8 as everywhere inside (path::string() would be the Windows code page).
    for (const auto& d : f.data) {
      const auto u8 = (d / p).u8string();
      out.emplace_back(u8.begin(), u8.end());
    }
  }
  return out;
}

fs::path find_data_file(const Folders& f, const fs::path& relative) {
  std::error_code ec;
  for (const auto& d : f.data) {
    const fs::path p = d / relative;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return {};
}

}  // namespace plat
