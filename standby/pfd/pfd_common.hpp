#pragma once
// Small helpers every element of the primary flight page shares: whole-pixel conversions
// of real rows, the navigation colour and number texts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"
#include "standby/layout/layout.hpp"

namespace ostra::pfd {

// Remainder in [0, m), also for negative v (heading arithmetic).
inline double pmod(double v, double m) {
  const double r = std::fmod(v, m);
  return r < 0 ? r + m : r;
}

// A real position used as a rectangle corner: truncated toward zero. Rows of far-off
// values (a tape scrolled miles away) are held inside int range; they are clipped anyway.
inline int px(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -1e6, 1e6)));
}

// The rectangle between two real rows, in whichever order they come, at least 1 pixel high.
inline plat::Rect rows_rect(int x, int w, double ya, double yb) {
  const int a = px(std::min(ya, yb)), b = px(std::max(ya, yb));
  return {x, a, w, std::max(1, b - a)};
}

// Line widths the page uses everywhere: max(1, S(1)) and max(2, S(2)).
inline int thin() { return std::max(1, S(1)); }
inline int thick() { return std::max(2, S(2)); }

// A navigation source counts when it names one.
inline bool has_nav(std::string_view src) { return !src.empty() && src != "None"; }
inline Color nav_colour(std::string_view src) { return src.substr(0, 3) == "GPS" ? MAGENTA : GREEN; }

// A whole number as "%d" would print it, for values that may exceed int; never "-0".
inline std::string int_text(double whole) {
  const double v = std::trunc(whole) + 0.0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : v);
  return buf;
}

inline plat::PointF pt(double x, double y) { return {x, y}; }

}  // namespace ostra::pfd
