// The Win32 monitor layer as a small console program, run under Wine by win32_test.sh:
//   win32_probe list            one line per monitor record, fields joined by "|"
//   win32_probe place X Y W H   opens a framed "Tolvar_Marlo" window, places it over the
//                               rectangle as PelionPFD does, prints its style and rectangle
//   win32_probe edid HWID INST  the EDID fields read from the registry for that monitor
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/monitors/monitors.hpp"
#include "platform/monitors/placement.hpp"

namespace {

int list() {
  plat::set_dpi_aware();
  for (const auto& m : plat::enum_monitors()) {
    std::printf("%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%d,%d,%d,%d\n", m.adapter.c_str(), m.hw_id.c_str(),
                m.instance.c_str(), m.device_id.c_str(), m.device_string.c_str(), m.serial.c_str(),
                m.edid_name.c_str(), m.make.c_str(), m.pnp.c_str(), m.model.c_str(), m.x, m.y, m.w, m.h);
  }
  return 0;
}

int edid(const char* hw_id, const char* instance) {
  const auto d = plat::registry_edid_details(hw_id, instance);
  std::printf("%s|%s|%s|%s|%s\n", d.serial.c_str(), d.edid_name.c_str(), d.make.c_str(), d.pnp.c_str(),
              d.model.c_str());
  return 0;
}

int place(int x, int y, int w, int h) {
  const HINSTANCE inst = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = inst;
  wc.lpszClassName = L"ProbeWindow";
  RegisterClassW(&wc);
  HWND made = CreateWindowW(L"ProbeWindow", L"Tolvar_Marlo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 300, 200,
                            nullptr, nullptr, inst, nullptr);
  if (!made) return 2;
  const plat::NativeWindow found = plat::find_window("Tolvar_Marlo");
  if (found != made) return 3;
  if (plat::find_window("No such window")) return 4;
  plat::remove_title_bar(found);
  plat::restore_window(found);
  plat::place_window_on_top(found, x, y, w, h);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  RECT r{};
  GetWindowRect(made, &r);
  const LONG style = GetWindowLongW(made, GWL_STYLE);
  const LONG frame = WS_CAPTION | WS_THICKFRAME | WS_MINIMIZE | WS_MAXIMIZE | WS_SYSMENU;
  std::printf("frame=%s visible=%d rect=%ld,%ld,%ld,%ld\n", (style & frame) ? "kept" : "none",
              (style & WS_VISIBLE) ? 1 : 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
  DestroyWindow(made);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "list") return list();
  if (mode == "edid" && argc == 4) return edid(argv[2], argv[3]);
  if (mode == "place" && argc == 6) return place(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  std::fprintf(stderr, "usage: win32_probe list | edid HWID INSTANCE | place X Y W H\n");
  return 1;
}
