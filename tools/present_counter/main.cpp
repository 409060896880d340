// present-counter: counts the pictures a window shows, through the X DAMAGE extension.
//
//   present-counter --name TITLE [--wait S] [--seconds S]
//
// Waits up to --wait seconds (default 30) for a top-level window whose title is TITLE,
// then counts for --seconds (default 10) and prints one line:
//   presents=N seconds=S fps=F
// A present may reach the server as several requests (rectangles, strips); requests that
// arrive within PRESENT_GAP_MS of each other count as one present, which holds for any
// frame rate below a few hundred per second. Exit status 1 when the window never showed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr long PRESENT_GAP_MS = 4;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

bool title_is(Display* dpy, Window w, const std::string& name) {
  char* wm_name = nullptr;
  bool same = false;
  if (XFetchName(dpy, w, &wm_name) && wm_name) {
    same = name == wm_name;
    XFree(wm_name);
  }
  return same;
}

// Depth-first over the window tree: without a window manager the program's window is a
// child of the root, with one it sits inside a frame.
Window find_window(Display* dpy, Window parent, const std::string& name, int depth = 0) {
  if (title_is(dpy, parent, name)) return parent;
  if (depth > 3) return 0;
  Window root_ret = 0, parent_ret = 0;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, parent, &root_ret, &parent_ret, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_window(dpy, kids[i], name, depth + 1);
  if (kids) XFree(kids);
  return found;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }   // windows may vanish mid-walk

double arg_seconds(const char* text, const char* what) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (!end || *end || !(v > 0 && v < 1e6)) {
    std::fprintf(stderr, "present-counter: bad %s: %s\n", what, text);
    std::exit(2);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::string name;
  double wait_s = 30, count_s = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--name") name = argv[i + 1];
    else if (opt == "--wait") wait_s = arg_seconds(argv[i + 1], "--wait");
    else if (opt == "--seconds") count_s = arg_seconds(argv[i + 1], "--seconds");
    else {
      std::fprintf(stderr, "present-counter: unknown option %s\n", opt.c_str());
      return 2;
    }
  }
  if (name.empty() || argc % 2 == 0) {
    std::fprintf(stderr, "usage: present-counter --name TITLE [--wait S] [--seconds S]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "present-counter: cannot open display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(dpy, &event_base, &error_base)) {
    std::fprintf(stderr, "present-counter: no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_errors);

  Window win = 0;
  const auto t_wait = Clock::now();
  while (!(win = find_window(dpy, DefaultRootWindow(dpy), name)) && seconds_since(t_wait) < wait_s)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!win) {
    std::fprintf(stderr, "present-counter: no window named \"%s\"\n", name.c_str());
    return 1;
  }
  XDamageCreate(dpy, win, XDamageReportRawRectangles);
  XSync(dpy, False);
  while (XPending(dpy)) {   // whatever was queued before counting starts
    XEvent ev;
    XNextEvent(dpy, &ev);
  }

  long presents = 0;
  Time last = 0;
  bool any = false;
  const auto t0 = Clock::now();
  const int fd = ConnectionNumber(dpy);
  for (double left = count_s; left > 0; left = count_s - seconds_since(t0)) {
    if (!XPending(dpy)) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left * 1000) + 1);
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type != event_base + XDamageNotify) continue;
    const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&ev);
    if (!any || d->timestamp - last > static_cast<Time>(PRESENT_GAP_MS)) ++presents;
    any = true;
    last = d->timestamp;
  }
  const double span = seconds_since(t0);
  std::printf("presents=%ld seconds=%.1f fps=%.1f\n", presents, span, presents / span);
  XCloseDisplay(dpy);
  return 0;
}
