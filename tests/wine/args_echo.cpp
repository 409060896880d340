// Stands in for a program a printed command starts: writes the folder it runs in and each
// argument as it arrived (CommandLineToArgvW, as a Windows program's own parsing gives
// them), one a line in UTF-8, to standard output.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

void put(HANDLE out, const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<size_t>(n) : 1, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  s.back() = '\n';
  DWORD written = 0;
  WriteFile(out, s.data(), static_cast<DWORD>(s.size()), &written, nullptr);
}

}  // namespace

int main() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  wchar_t cwd[4096];
  const DWORD len = GetCurrentDirectoryW(4096, cwd);
  put(out, len > 0 && len < 4096 ? cwd : L"?");
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  for (int i = 1; i < argc; ++i) put(out, argv[i]);
  LocalFree(argv);
  return 0;
}
