#pragma once
// Geometry of the altitude tape, its readout, the selected-altitude bug (shared with the
// HSI page) and the barometric and selected altitude boxes.
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "standby/layout/bug_shape.hpp"
#include "standby/layout/layout.hpp"
#include "standby/pfd/drums.hpp"

namespace ostra::pfd {

inline constexpr double ALT_TOP = 21, ALT_BOT = 215;
inline constexpr double ALT_PIX_PER_FT = 0.375;
inline constexpr double ALT_HALF_FT = (ALT_BOT - ALT_TOP) / 2 / ALT_PIX_PER_FT;
inline constexpr double ALT_BOX_W = 86, ALT_BOX_H = 32, ALT_BOX_X = 0;
inline constexpr double ALT_DRUM_X = 37;
inline constexpr double ALT_DIGIT_W = 14, ALT_DIGIT_X = 4, ALT_DIGIT_GAP = 1;
inline constexpr double ALT_TRI_W = 8, ALT_TRI_H = 6;
inline constexpr double ALT_BUG_W = 8, ALT_BUG_H = 16;
inline constexpr double SELALT_Y = 21, SELALT_H = 20;
inline constexpr double BARO_Y = 217;

// Fills the bug with its (unturned) left edge at `left`.
void _alt_bug_shape(plat::Image& canvas, double left, double cy, double w, double h, double tri_w, double tri_h,
                    Color colour = CYAN, double rot = 0);

plat::Rect alt_rect();
double alt_row(double v, double alt, int cy);
// Altitudes (multiples of 20) that carry a tick.
std::vector<double> alt_tick_values(double alt);

struct AltReadout {
  plat::Rect box, drum;                // the readout box and the 20-foot drum window
  std::vector<plat::PointF> outline;   // the box with its pointer on the left
};
AltReadout alt_readout(plat::Rect tape, int cy);

// The digit windows left of the 20-foot drum, right to left, and where the minus sign goes.
struct DigitWindow {
  plat::Rect r;
  double base, off;
};
struct AltWindows {
  std::vector<DigitWindow> windows;
  int cursor;  // left of the last slot used; the minus sign sits S(4) left of it
};
AltWindows alt_windows(const AltReadout& ro, const AltDrums& d);

// The boxes above and below the right-hand tapes, reaching 2 pixels short of the right edge.
plat::Rect sel_alt_box(int canvas_w);
plat::Rect baro_box(int canvas_w);
// The barometric value as shown, "29.92" or "1013".
std::string baro_text(double value, int decimals);

}  // namespace ostra::pfd
