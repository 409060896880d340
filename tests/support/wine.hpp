#pragma once
// Whether a test of the Windows build runs under Wine rather than on Windows itself: Wine's
// ntdll exports wine_get_version, which Windows' does not. Only for the few cases where
// Wine's emulation differs from Windows in a way the test would otherwise blame on us.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace test_support {

inline bool under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace test_support
