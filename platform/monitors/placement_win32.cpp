#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "platform/monitors/placement.hpp"

namespace plat {

namespace {

HWND hwnd(NativeWindow w) { return static_cast<HWND>(w); }

std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
  return out;
}

}  // namespace

NativeWindow find_window(const std::string& title) {
  return FindWindowW(nullptr, widen(title).c_str());
}

void remove_title_bar(NativeWindow w) {
  if (!w) return;
  LONG style = GetWindowLongW(hwnd(w), GWL_STYLE);
  style &= ~LONG(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZE | WS_MAXIMIZE | WS_SYSMENU);
  SetWindowLongW(hwnd(w), GWL_STYLE, style);
  // The frame is only redrawn without its border once the change is applied.
  SetWindowPos(hwnd(w), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

void restore_window(NativeWindow w) {
  if (w) ShowWindow(hwnd(w), SW_RESTORE);
}

void place_window_on_top(NativeWindow w, int x, int y, int width, int height) {
  if (w) SetWindowPos(hwnd(w), HWND_TOP, x, y, width, height, SWP_SHOWWINDOW);
}

}  // namespace plat
