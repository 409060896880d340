#pragma once
// Texts fitted to the space they are given: the largest size of the font at which the
// text fits, never below a legible floor, and clipped to its box when even that is too
// wide. Outside input (messages, mode names, source names) can be any length, and a
// face other than the intended one can be found at run time, so a fixed size cannot
// promise a whole reading.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.hpp"

namespace plat {

// Smallest size a fitted text is shrunk to: below it a reading is no longer legible on
// the small panels, and clipping the end is the lesser harm.
inline constexpr int LEGIBLE_MIN_PX = 8;

// The floor used when a caller names none: half the font's size, but at least
// LEGIBLE_MIN_PX (and never above the font's own size).
int legible_floor(const Font& font);

// The font to draw `text` with so that it is at most max_w pixels wide (and, when
// max_h > 0, its line at most max_h high): `font` itself when it fits, else the largest
// smaller size of its face that does, but not below min_px (0 takes legible_floor).
const Font& fit_font(const Font& font, std::string_view text, int max_w, int max_h = 0,
                     int min_px = 0);

// Draws `text` fitted to box.w (and box.h when fit_height) anchored at (x, y), then
// clipped to `box`; returns the rectangle of the rendered line (before clipping).
Rect draw_text_fit(Image& dst, const Font& font, std::string_view text, Color c, int x, int y,
                   Anchor a, Rect box, bool fit_height = false, int min_px = 0);

// Widths for texts that share a row of `avail` pixels with `gaps` pixels between them:
// their own widths when they fit, else shares of the room in proportion to them.
std::vector<int> row_shares(const std::vector<int>& widths, int gaps, int avail);

// Where a fitted text landed: its box, its rendered line, and the rectangle of its
// visible pixels before clipping (empty when it has none).
struct FittedText {
  std::string text;
  Rect box, line, ink;
};

// Render tests watch fitted texts through this; unset (the default) costs nothing.
// Not thread-safe: set it only while no other thread draws.
void set_fit_observer(std::function<void(const FittedText&)> observer);

// The rectangle of the pixels of `img` with any alpha, offset by (x, y); {x, y, 0, 0}
// when it has none.
Rect ink_rect(const Image& img, int x, int y);

}  // namespace plat
