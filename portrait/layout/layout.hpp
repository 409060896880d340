#pragma once
// Screen constants, palette, normalised rectangles and the fixed layout of the portrait
// display, plus its fonts. Rectangles follow plat::Rect: right = x + w, centre x =
// x + w / 2 (whole pixels, floor division for the non-negative sizes used here).
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/text.hpp"

namespace pelion {

using plat::Color;
using plat::PointF;
using plat::Rect;

inline constexpr int WIDTH = 720;
inline constexpr int HEIGHT = 1280;
inline constexpr int FPS = 60;
inline constexpr Rect SCREEN_RECT{0, 0, WIDTH, HEIGHT};

inline constexpr Color WHITE{240, 240, 240};
inline constexpr Color BLACK{32, 32, 32};   // readout boxes and bezel strip; not pure black
inline constexpr Color BG{20, 20, 25};
inline constexpr Color BORDER_GREY{90, 90, 90};
inline constexpr Color CYAN{0, 220, 220};
inline constexpr Color DARK_GREY{64, 64, 64};
inline constexpr Color GREEN{0, 255, 0};
// Failure presentations: amber dashes for a readout without a usable value, red flags
// for a display that cannot be shown at all; amber digits for a value held at a limit.
inline constexpr Color AMBER{255, 170, 0};
inline constexpr Color FAIL_RED{230, 30, 30};

// A rectangle or point as fractions of a parent rectangle.
struct RectN {
  double x, y, w, h;
};
struct PointN {
  double x, y;
};

// Fractions to whole pixels, each value truncated toward zero on its own.
Rect nrect(Rect parent, double x, double y, double w, double h);
inline Rect nrect(Rect parent, RectN n) { return nrect(parent, n.x, n.y, n.w, n.h); }
PointF npoint(Rect parent, double x, double y);
// A normalised polygon mapped into a rectangle with npoint.
std::vector<PointF> npoly(Rect target, const std::vector<PointN>& poly);

inline constexpr RectN ATTITUDE_RECT_N{0.0, 0.0, 1.0, 0.5};
inline constexpr RectN IAS_TAPE_RECT_N{0.0, 0.0, 0.1875, 0.5};
inline constexpr RectN IAS_BOX_RECT_N{0.0, 0.175, 0.1875, 0.1125};
inline constexpr RectN ALT_BOX_RECT_N{0.6875, 0.175, 0.2, 0.1125};
inline constexpr RectN SEL_IAS_BOX_RECT_N{0.0, 0.0, 0.25, 0.052};
inline constexpr RectN HSI_RECT_N{0.0, 0.5, 1.0, 0.5};

// The fixed rectangles of the screen.
struct Layout {
  Rect screen_rect, att_rect, ias_tape_rect, ias_box_rect, alt_box_rect, alt_tape_rect, sel_ias_rect,
      alt_sel_rect, hsi_rect;
};
Layout make_layout(Rect screen = SCREEN_RECT);

// Geometry of the rose, needles and map, worked out each frame from the HSI area.
struct HsiGeometry {
  Rect rose_rect;
  double rose_scale = 1.0;
  int base_hsiradius = 0, hsiradius = 0, roseradius = 0, markersradius = 0;
};
HsiGeometry hsi_geometry(Rect hsi_rect, bool arc_mode);

inline constexpr std::array<int, 5> MAP_RANGES = {10, 20, 40, 80, 160};
// Range in nautical miles for an index, taken modulo 5 with the remainder in 0..4.
int map_range_nm(long long index);

// The design font: a narrow bold face.
inline const std::string FONT_PATH = "ARIALNB.TTF";
// Stands in for FONT_PATH when the file is not there; on Debian fontconfig gives
// Liberation Sans Narrow Bold (fonts-liberation), which has the same metrics.
inline const std::string NARROW_FAMILY = "Arial Narrow";
// Opens FONT_PATH (from the working folder, else beside the program) at max(8, whole part
// of size) pixels, else the system's narrow Arial in bold, else the system Arial bold.
plat::Font load_font(const std::string& path, double size);

struct Fonts {
  plat::Font font_ias, font_ias_unit, font_alt_h, font_alt_th, font_hotkey, font_fpm, font_small,
      font_bottom, font_crs_hdg, font_knob;
};
// The ten fonts opened at set-up (the map opens its own).
Fonts load_fonts();

// Text helpers shared by the drawing elements. Each places the cached rendering of text
// and returns the rectangle it covers.
// Two fonts that set one reading together (a large and a small part), shrunk by the same
// share, one pixel of the large font at a time down to half its size, until `fits` holds
// for them; the fonts themselves when it holds at once. With the design font the
// readings fit as they are; a wider face found in its place must not lose digits.
struct FontPair {
  const plat::Font* small;
  const plat::Font* large;
};
FontPair fit_font_pair(const plat::Font& small, const plat::Font& large,
                       const std::function<bool(const plat::Font& small, const plat::Font& large)>& fits);

Rect blit_at(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, int left, int top);
// Left edge at cx - width // 2, top as given.
Rect blit_centred_x(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, int cx,
                    int top);
// Centred on the rectangle's centre both ways.
Rect blit_centred(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, Rect box);

// A failure flag: the text in its colour on black, outlined in the same colour, centred on
// (cx, cy). Returns the box drawn.
Rect draw_flag(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, int cx, int cy);

// Debug switches, off in the delivered program: the readout boxes overlay their digit
// windows, and the altitude tape outlines its rectangle and label margin.
inline constexpr bool DEBUG_CLIP_RECTS = false;
inline constexpr bool DEBUG_TAPE_RECTS = false;
inline constexpr Color DBG_VISIBLE{0, 255, 255};
inline constexpr Color DBG_MARGIN{255, 255, 0};
// Blends the rectangle filled with the colour at alpha over the screen, then outlines it
// 1 pixel wide in the colour.
void draw_debug_rect(plat::Image& screen, Rect rect, Color colour = {0, 255, 0}, int alpha = 80);

// A rectangle of the given size filled with a colour and blended over the screen.
void blend_rect(plat::Image& screen, Rect r, Color rgba);

}  // namespace pelion
