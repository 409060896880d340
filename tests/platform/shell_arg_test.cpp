// Hints printed for pasting: each value comes back intact from the shell it was written for.
#include "platform/shell_arg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/monitors/win32_text.hpp"
#endif

namespace {

using plat::Shell;

struct QuoteCase {
  const char* value;
  const char* posix;
  const char* windows;
  bool windows_pasteable;
};

// Names as monitors, folders and users have them.
const std::vector<QuoteCase> kQuoteCases = {
    {"DEL2009", "DEL2009", "DEL2009", true},
    {"5&2b&0&UID2", "'5&2b&0&UID2'", "\"5&2b&0&UID2\"", true},
    {"#1", "'#1'", "\"#1\"", true},
    {"OSY0001#2", "OSY0001#2", "\"OSY0001#2\"", true},
    {"a^b|c<d>e", "'a^b|c<d>e'", "\"a^b|c<d>e\"", true},
    {"MONITOR\\DEL4097\\{4d36e96e}\\0001", "'MONITOR\\DEL4097\\{4d36e96e}\\0001'",
     "\"MONITOR\\DEL4097\\{4d36e96e}\\0001\"", true},
    {"Dell U2419H (2)", "'Dell U2419H (2)'", "\"Dell U2419H (2)\"", true},
    {"it's", "'it'\\''s'", "\"it's\"", true},
    {"a,b;c", "'a,b;c'", "\"a,b;c\"", true},
    {"C:\\Program Files\\", "'C:\\Program Files\\'", "\"C:\\Program Files\\\\\"", false},
    {"C:\\dir\\", "'C:\\dir\\'", "C:\\dir\\", true},
    {"Instrument\xc3\xa9", "'Instrument\xc3\xa9'", "\"Instrument\xc3\xa9\"", true},
    {"50%", "50%", "\"50%\"", false},
    {"%PATH%", "%PATH%", "\"%PATH%\"", false},
    {"cost $5", "'cost $5'", "\"cost $5\"", false},
    {"say \"hi\"", "'say \"hi\"'", "\"say \\\"hi\\\"\"", false},
    {"\xe2\x80\x9cquoted\xe2\x80\x9d", "'\xe2\x80\x9cquoted\xe2\x80\x9d'", "\"\xe2\x80\x9cquoted\xe2\x80\x9d\"", false},
};

TEST(ShellArg, QuotedForEachShell) {
  for (const QuoteCase& c : kQuoteCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(plat::shell_arg(c.value, Shell::Posix), c.posix);
    EXPECT_EQ(plat::shell_arg(c.value, Shell::Cmd), c.windows);
    EXPECT_TRUE(plat::pasteable(c.value, Shell::Posix));
    EXPECT_EQ(plat::pasteable(c.value, Shell::Cmd), c.windows_pasteable);
  }
  // A line break would end the pasted command early on every system.
  EXPECT_FALSE(plat::pasteable("a\nb", Shell::Posix));
  EXPECT_FALSE(plat::pasteable("a\tb", Shell::Cmd));
}

TEST(ShellArg, StripsOnePairOfPastedSingleQuotes) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"'#1'", "#1"}, {"'5&2b&0&UID2'", "5&2b&0&UID2"}, {"''", ""},        {"'", "'"},
      {"'a", "'a"},   {"it's", "it's"},                 {"''a''", "'a'"},  {"\"#1\"", "\"#1\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(plat::strip_pasted_quotes(in), out) << in;
}

#ifdef _WIN32
// Every pasteable Windows form, written into a batch file as a user would paste it, reaches
// a program through cmd.exe as the one argument it stands for. console_probe.exe (beside
// this test) prints each of its arguments between brackets.
TEST(ShellArg, CmdPassesEveryPasteableValueIntact) {
  namespace fs = std::filesystem;
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_GT(n, 0u);
  const fs::path echo = fs::path(std::wstring(self, n)).parent_path() / "console_probe.exe";
  ASSERT_TRUE(fs::exists(echo));
  const fs::path batch = fs::temp_directory_path() / ("shell_arg_" + std::to_string(GetCurrentProcessId()) + ".cmd");
  std::string want;
  {
    std::ofstream out(batch, std::ios::binary);
    out << "@echo off\r\n";
    for (const QuoteCase& c : kQuoteCases) {
      // Batch files are read in the console's code page: ASCII values only here.
      if (!c.windows_pasteable || std::string(c.value).find('\xc3') != std::string::npos) continue;
      out << "\"" << echo.string() << "\" echo --monitor " << c.windows << " & echo next\r\n";
      want += "[--monitor][" + std::string(c.value) + "]\nnext\n";
    }
  }
  FILE* p = _wpopen((L"\"" + batch.wstring() + L"\"").c_str(), L"rb");
  ASSERT_NE(p, nullptr);
  std::string got;
  char buf[512];
  for (size_t k; (k = std::fread(buf, 1, sizeof buf, p)) > 0;) got.append(buf, k);
  _pclose(p);
  fs::remove(batch);
  std::erase(got, '\r');
  for (auto pos = got.find(" \n"); pos != std::string::npos; pos = got.find(" \n")) got.erase(pos, 1);
  EXPECT_EQ(got, want);
}
#endif

}  // namespace
