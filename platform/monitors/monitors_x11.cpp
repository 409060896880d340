// RandR outputs as monitor records: one per connected output that drives a CRTC, with the
// CRTC's geometry and the identity in the output's EDID property.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/monitors/monitors.hpp"

namespace plat {

namespace {

// Xlib's default error handler ends the process; a vanished output or a driver that
// rejects a property request must only cost that one answer.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

struct XErrorGuard {
  int (*old)(Display*, XErrorEvent*);
  XErrorGuard() : old(XSetErrorHandler(ignore_x_error)) {}
  ~XErrorGuard() { XSetErrorHandler(old); }
};

std::vector<uint8_t> output_edid(Display* dpy, RROutput out, Atom edid_atom) {
  std::vector<uint8_t> bytes;
  if (edid_atom == None) return bytes;
  unsigned char* prop = nullptr;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  // 128 longs = 512 bytes: the base block is all that is decoded.
  if (XRRGetOutputProperty(dpy, out, edid_atom, 0, 128, False, False, AnyPropertyType, &type, &format, &n, &after,
                           &prop) == Success &&
      prop && format == 8) {
    bytes.assign(prop, prop + n);
  }
  if (prop) XFree(prop);
  return bytes;
}

// SDL draws where its driver says; when that is not X, X's outputs say nothing about
// where our window lands.
bool sdl_uses_x11() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return !driver || !*driver || std::string_view(driver) == "x11";
}

}  // namespace

std::vector<MonitorRecord> enum_monitors() {
  std::vector<MonitorRecord> out;
  if (!sdl_uses_x11()) return out;
  std::unique_ptr<Display, int (*)(Display*)> dpy(XOpenDisplay(nullptr), XCloseDisplay);
  if (!dpy) return out;
  XErrorGuard guard;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(dpy.get(), &event_base, &error_base) || !XRRQueryVersion(dpy.get(), &major, &minor) ||
      major < 1 || (major == 1 && minor < 3)) {
    return out;
  }
  const ::Window root = DefaultRootWindow(dpy.get());
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy.get(), root);
  if (!res) return out;
  const Atom edid_atom = XInternAtom(dpy.get(), "EDID", True);
  for (int i = 0; i < res->noutput; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(dpy.get(), res, res->outputs[i]);
    if (!info) continue;
    XRRCrtcInfo* crtc = info->connection == RR_Connected && info->crtc != None
                            ? XRRGetCrtcInfo(dpy.get(), res, info->crtc)
                            : nullptr;
    if (crtc) {
      MonitorRecord m;
      m.adapter.assign(info->name, info->nameLen);
      m.instance = m.device_string = m.adapter;
      m.x = crtc->x;
      m.y = crtc->y;
      m.w = int(crtc->width);
      m.h = int(crtc->height);
      const auto edid = output_edid(dpy.get(), res->outputs[i], edid_atom);
      EdidDetails d = edid_details(edid);
      m.hw_id = edid_hw_id(d);
      m.serial = std::move(d.serial);
      m.edid_name = std::move(d.edid_name);
      m.make = std::move(d.make);
      m.pnp = std::move(d.pnp);
      m.model = std::move(d.model);
      out.push_back(std::move(m));
      XRRFreeCrtcInfo(crtc);
    }
    XRRFreeOutputInfo(info);
  }
  XRRFreeScreenResources(res);
  // Requests above may have failed asynchronously; let their errors arrive while the
  // quiet handler is still in place.
  XSync(dpy.get(), False);
  return out;
}

void set_dpi_aware() {}

}  // namespace plat
