#include <string>

#include "platform/monitors/placement.hpp"
#include "platform/monitors/win32_text.hpp"

namespace plat {

namespace {

HWND hwnd(NativeWindow w) { return static_cast<HWND>(w); }

}  // namespace

NativeWindow find_window(const std::string& title) {
  return FindWindowW(nullptr, win32::widen(title).c_str());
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
