#pragma once
// Geometry of the heading tape: the scale, the short-way offsets of its pointers, the
// heading bug and the heading box.
#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace ostra::pfd {

inline constexpr double AFCS_H = 19;
inline constexpr double HDG_H = 23;
inline constexpr double HDG_PIX_PER_DEG = 6.0;
inline constexpr double HDG_BOX_W = 40, HDG_BOX_H = 20, HDG_BOX_LIFT = 5;
inline constexpr int HDG_TXT_NUDGE = 5;  // pixels, not scaled
inline constexpr double HDG_TRI_W = 13, HDG_TRI_H = 7;
inline constexpr double HDG_BUG_W = 22, HDG_BUG_H = 8;

plat::Rect hdg_rect();
// Offset of direction a from h, taking the short way round: -180 up to 180.
double hdg_offset(double a, double h);
// The heading box text: whole degrees, "360" for north, three digits.
std::string hdg_box_text(double h);

struct HdgTick {
  double deg;  // may run below 0 or past 359 at the tape's ends
  int len;     // pixels
  bool labelled;
  std::string label;
};
std::vector<HdgTick> hdg_ticks(double h, int tape_w_px);

// The heading bug standing on the tape's bottom edge, with its V notch.
std::vector<plat::PointF> hdg_bug_poly(double bx, double bottom);
// The heading box with its pointer under it, and the box's rectangle.
plat::Rect hdg_box_rect(plat::Rect tape);
std::vector<plat::PointF> hdg_box_poly(plat::Rect box);

}  // namespace ostra::pfd
