// What the Windows console tests need from inside Wine.
//   console_probe echo ARGS...       each argument between brackets: what main() received
//   console_probe detached EXE ARGS  EXE started as a double-click starts it (no console, no
//                                    standard handles); prints its exit status
//   console_probe box TITLE          waits up to a minute for a message box of that title,
//                                    prints its text and presses its OK button
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The command line the C runtime splits back into these arguments.
std::string quoted(const char* arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (const char* p = arg; *p; ++p) {
    if (*p == '\\') {
      ++slashes;
      continue;
    }
    out.append(*p == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += *p;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

int detached(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? " " : "") + quoted(argv[i]);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;   // all three null
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi)) {
    std::printf("cannot start: %lu\n", GetLastError());
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(pi.hProcess, &status);
  std::printf("status %lu\n", status);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

int box(const char* title) {
  for (int i = 0; i < 600; ++i) {
    if (const HWND w = FindWindowA(nullptr, title)) {
      // A message box's text is its static control 0xFFFF.
      char text[4096] = "";
      GetDlgItemTextA(w, 0xFFFF, text, sizeof text);
      std::printf("%s\n", text);
      std::fflush(stdout);
      PostMessageA(w, WM_COMMAND, IDOK, 0);
      return 0;
    }
    Sleep(100);
  }
  std::printf("no window titled %s\n", title);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "echo") == 0) {
    for (int i = 2; i < argc; ++i) std::printf("[%s]", argv[i]);
    std::printf("\n");
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "detached") == 0) return detached(argc - 2, argv + 2);
  if (argc == 3 && std::strcmp(argv[1], "box") == 0) return box(argv[2]);
  std::fprintf(stderr, "usage: console_probe echo ARGS... | detached EXE ARGS... | box TITLE\n");
  return 2;
}
