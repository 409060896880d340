#pragma once
// Process-wide layout of the standby instrument: a 320 x 240 design canvas (possibly
// widened) turned into panel pixels by one uniform factor, plus the colours, fonts and
// text helpers every drawing element shares.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "platform/text_fit.hpp"

namespace ostra {

// --- Settings changed only by the command line ------------------------------------------
extern double BORDER_TRIM;      // share of the spare panel width reclaimed (clamped 0..1 where used)
extern std::string FILL_MODE;   // "widen", or anything else to stretch the image
extern std::string ALIGN;       // "left", or anything else to centre the image

// --- Computed by set_panel_size / set_design_width ---------------------------------------
extern int PANEL_W, PANEL_H;
extern int DESIGN_W;
extern double SCALE;
extern int OSTRA_W, OSTRA_H;
extern int DRAW_W;
extern int OSTRA_X, OSTRA_Y;
extern int VSI_X, ALT_X, ATT_L, ATT_R, ADI_CX;

inline constexpr int MIN_W = 160, MIN_H = 120;
inline constexpr int DESIGN_W_BASE = 320;
inline constexpr int DESIGN_H = 240;
inline constexpr int ASI_X = 2, ASI_W = 70, ALT_W = 93, VSI_W = 17;
inline constexpr int ADI_CY = 116;

void set_design_width(double dw);
// Recomputes the whole layout for a w x h panel; returns (OSTRA_W, OSTRA_H). Fonts and
// canvases made earlier keep their old size: the caller rebuilds them.
std::pair<int, int> set_panel_size(double w, double h);

// Design units to whole pixels (ties to even) and to real pixels.
int S(double v);
double SF(double v);

// Round to nearest, ties to even, as every layout rule of this instrument does.
double round_even(double v);

// --- Colours -------------------------------------------------------------------------------
using plat::Color;
inline constexpr Color BLACK{0, 0, 0};
inline constexpr Color WHITE{255, 255, 255};
inline constexpr Color GREY{150, 150, 150};
inline constexpr Color DKGREY{55, 58, 62};
inline constexpr Color SKY{52, 148, 236};
inline constexpr Color GROUND{148, 92, 42};
inline constexpr Color SKY_DK{12, 62, 132};
inline constexpr Color GROUND_DK{74, 44, 18};
inline constexpr Color YELLOW{255, 210, 0};
inline constexpr Color CYAN{0, 220, 255};
inline constexpr Color MAGENTA{255, 0, 255};
inline constexpr Color GREEN{0, 210, 0};
inline constexpr Color RED{230, 0, 0};
inline constexpr Color AMBER{255, 160, 0};
inline constexpr Color SYM_DARK{196, 160, 0};
inline constexpr Color SYM_LIGHT{255, 210, 0};
inline constexpr Color FD_DARK{150, 0, 168};
inline constexpr Color FD_BRIGHT{238, 0, 255};
inline constexpr Color TAPE_BG{0, 0, 0, 90};

// --- Fonts and text ------------------------------------------------------------------------
extern const std::vector<std::string> FONT_CANDIDATES;
inline constexpr double FONT_SCALE = 1.5;

// A font for text of the given design size at the current SCALE.
plat::Font load_font(double design_size);

// Draws one line of text with the named point of its rectangle on pos (truncated to whole
// pixels) and returns the rectangle.
plat::Rect blit_txt(plat::Image& surf, const plat::Font& font, std::string_view text, Color colour,
                    plat::PointF pos, plat::Anchor anchor = plat::Anchor::Center);

// blit_txt for a text that must stay inside `box`: shrunk to the box's width (and
// height when fit_height) down to a legible floor, then clipped to it.
plat::Rect blit_txt_fit(plat::Image& surf, const plat::Font& font, std::string_view text, Color colour,
                        plat::PointF pos, plat::Anchor anchor, plat::Rect box, bool fit_height = false);

// A failure flag: the text in its colour on black, in a box outlined in the same colour,
// centred on pos and held inside `room` (the text shrinks to fit). Returns the box.
plat::Rect draw_flag(plat::Image& surf, const plat::Font& font, std::string_view text, Color colour,
                     plat::PointF pos, plat::Rect room);

// RGB blend: t clamped to 0..1, channels truncated toward zero; alpha dropped.
Color mix(Color c1, Color c2, double t);

// lo below lo, hi above hi, else v unchanged (a NaN passes through).
inline double clampf(double v, double lo, double hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

}  // namespace ostra
