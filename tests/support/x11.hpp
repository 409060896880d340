#pragma once
// Test-side X11 helpers: plant an EDID on a RandR output, as a monitor's driver would,
// read where a window lies on the screen, and grab the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/image_io.hpp"

namespace e2e {

inline std::vector<uint8_t> read_edid_hex(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<uint8_t> out;
  std::string tok;
  while (in >> tok) out.push_back(uint8_t(std::stoul(tok, nullptr, 16)));
  return out;
}

// Sets (or, with no bytes, deletes) the EDID property of a RandR output on display :n, as
// a monitor's driver would. The connection stays open while the object lives: an X server
// resets, dropping the property, once its last client has gone.
class EdidPlant {
 public:
  explicit EdidPlant(int display) : dpy_(XOpenDisplay((":" + std::to_string(display)).c_str())) {}
  ~EdidPlant() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  EdidPlant(const EdidPlant&) = delete;
  EdidPlant& operator=(const EdidPlant&) = delete;

  bool set(const std::string& output, const std::vector<uint8_t>& edid) {
    if (!dpy_) return false;
    bool done = false;
    if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy_, DefaultRootWindow(dpy_))) {
      const Atom atom = XInternAtom(dpy_, "EDID", False);
      for (int i = 0; i < res->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(dpy_, res, res->outputs[i]);
        if (info && output == std::string(info->name, info->nameLen)) {
          if (edid.empty()) {
            XRRDeleteOutputProperty(dpy_, res->outputs[i], atom);
          } else {
            XRRChangeOutputProperty(dpy_, res->outputs[i], atom, XA_INTEGER, 8, PropModeReplace, edid.data(),
                                    int(edid.size()));
          }
          done = true;
        }
        if (info) XRRFreeOutputInfo(info);
      }
      XRRFreeScreenResources(res);
    }
    XSync(dpy_, False);
    return done;
  }

 private:
  Display* dpy_;
};

struct WindowPlace {
  int x, y, w, h;
  bool operator==(const WindowPlace&) const = default;
};

// Root coordinates and size of the top-level window with this title on display :n.
inline std::optional<WindowPlace> window_place(int display, const std::string& title) {
  Display* dpy = XOpenDisplay((":" + std::to_string(display)).c_str());
  if (!dpy) return std::nullopt;
  std::optional<WindowPlace> out;
  ::Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, root, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !out; ++i) {
      char* name = nullptr;
      if (XFetchName(dpy, children[i], &name) && name) {
        XWindowAttributes a{};
        if (title == name && XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable) {
          out = WindowPlace{a.x, a.y, a.width, a.height};
        }
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(dpy);
  return out;
}

// The whole screen of display :n, kept as a PNG at `png`; empty when it cannot be had.
inline plat::Image grab_screen(int display, const std::filesystem::path& png) {
  const std::string cmd = "xwd -root -display :" + std::to_string(display) + " | convert xwd:- png:" + png.string();
  if (std::system(cmd.c_str()) != 0) return {};
  return plat::load_png(png.string());
}

}  // namespace e2e
