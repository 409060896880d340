// Windows display devices as monitor records: every output attached to the desktop with
// its current mode, every monitor on it, and the identity in the EDID that Windows keeps
// for that monitor in the registry.
#include <algorithm>
#include <cwchar>
#include <string_view>
#include <vector>

#include "platform/monitors/monitors.hpp"
#include "platform/monitors/win32_text.hpp"

namespace plat {

namespace {

// Fixed-size WCHAR fields are not guaranteed to be terminated.
template <size_t N>
std::string narrow(const WCHAR (&field)[N]) {
  return win32::narrow(field, int(wcsnlen(field, N)));
}

std::string rstrip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.pop_back();
  return s;
}

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t end = std::min(s.find(sep, start), s.size());
    if (end > start) parts.emplace_back(s.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void set_geometry(MonitorRecord& m, const DEVMODEW& mode) {
  m.x = mode.dmPosition.x;
  m.y = mode.dmPosition.y;
  m.w = int(mode.dmPelsWidth);
  m.h = int(mode.dmPelsHeight);
}

DISPLAY_DEVICEW display_device() {
  DISPLAY_DEVICEW d{};
  d.cb = sizeof d;
  return d;
}

MonitorRecord monitor_record(const DISPLAY_DEVICEW& output, DWORD index, const DEVMODEW& mode,
                             const DISPLAY_DEVICEW& mon) {
  MonitorRecord m;
  m.device_id = rstrip(narrow(mon.DeviceID));
  const auto id_parts = split(m.device_id, '\\');
  if (id_parts.size() > 1) m.hw_id = id_parts[1];
  DISPLAY_DEVICEW iface = display_device();
  if (EnumDisplayDevicesW(output.DeviceName, index, &iface, EDD_GET_DEVICE_INTERFACE_NAME)) {
    const auto parts = split(narrow(iface.DeviceID), '#');
    if (parts.size() > 2) m.instance = parts[2];
  }
  EdidDetails d = registry_edid_details(m.hw_id, m.instance);
  m.serial = std::move(d.serial);
  m.edid_name = std::move(d.edid_name);
  m.make = std::move(d.make);
  m.pnp = std::move(d.pnp);
  m.model = std::move(d.model);
  m.device_string = rstrip(narrow(mon.DeviceString));
  m.adapter = narrow(output.DeviceName);
  set_geometry(m, mode);
  return m;
}

}  // namespace

EdidDetails registry_edid_details(const std::string& hw_id, const std::string& instance) {
  // Without both parts the path would name some other key.
  if (hw_id.empty() || instance.empty()) return {};
  const std::wstring path =
      L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + win32::widen(hw_id) + L"\\" + win32::widen(instance) + L"\\Device Parameters";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  // An EDID with all its extensions is at most 32 KiB; anything larger is not one.
  std::vector<uint8_t> edid(32768);
  DWORD type = 0, size = DWORD(edid.size());
  const LSTATUS rc = RegQueryValueExW(key, L"EDID", nullptr, &type, edid.data(), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_BINARY) return {};
  edid.resize(size);
  return edid_details(edid);
}

std::vector<MonitorRecord> enum_monitors() {
  std::vector<MonitorRecord> out;
  for (DWORD i = 0;; ++i) {
    DISPLAY_DEVICEW output = display_device();
    if (!EnumDisplayDevicesW(nullptr, i, &output, 0)) break;
    if (!(output.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)) continue;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsW(output.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) continue;
    bool any = false;
    for (DWORD j = 0;; ++j) {
      DISPLAY_DEVICEW mon = display_device();
      if (!EnumDisplayDevicesW(output.DeviceName, j, &mon, 0)) break;
      any = true;
      out.push_back(monitor_record(output, j, mode, mon));
    }
    if (!any) {
      MonitorRecord m;
      m.device_string = rstrip(narrow(output.DeviceString));
      m.adapter = narrow(output.DeviceName);
      set_geometry(m, mode);
      out.push_back(std::move(m));
    }
  }
  return out;
}

void set_dpi_aware() {
  // Per-monitor awareness (2) where the shell-scaling library has it; the older
  // system-wide call only where that library or function is missing.
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using SetAwareness = HRESULT(WINAPI*)(int);
    if (auto fn = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))) {
      fn(2);
      return;
    }
  }
  if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
    using SetAware = BOOL(WINAPI*)();
    if (auto fn = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")))) {
      fn();
    }
  }
}

}  // namespace plat
