// Stands in for a program a shortcut starts: writes the command line it was given, UTF-8,
// to <ARGS_PROBE_DIR>\<its own file name>.txt and ends.
#include <windows.h>

int main(void) {
  wchar_t dir[4096], exe[4096], path[8300];
  const DWORD nd = GetEnvironmentVariableW(L"ARGS_PROBE_DIR", dir, 4096);
  const DWORD ne = GetModuleFileNameW(NULL, exe, 4096);
  if (nd == 0 || nd >= 4096 || ne == 0 || ne >= 4096) return 2;
  const wchar_t* name = exe;
  for (const wchar_t* p = exe; *p; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  if (lstrlenW(dir) + lstrlenW(name) + 6 >= 8300) return 2;
  lstrcpyW(path, dir);
  lstrcatW(path, L"\\");
  lstrcatW(path, name);
  lstrcatW(path, L".txt");
  const wchar_t* line = GetCommandLineW();
  const int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, NULL, 0, NULL, NULL);
  if (n <= 0 || n > 65536) return 2;
  char* utf8 = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)n);
  if (!utf8) return 2;
  WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, n, NULL, NULL);
  HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, utf8, (DWORD)(n - 1), &written, NULL);
  CloseHandle(h);
  return ok ? 0 : 3;
}
