#pragma once
// Where an instrument's ordinary window goes on a desktop: its whole frame inside the
// display's usable area (title bar included, clear of task bars), and a place of its own
// beside the other instrument's. Pure numbers, so the cases are tested without a display.
#include "platform/canvas.hpp"

namespace plat {

// The frame around a window's client area, in pixels (zero where the system draws none).
struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
  friend constexpr bool operator==(const Borders&, const Borders&) = default;
};

struct Size {
  int w = 0, h = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

// The client size shown for `want` when its frame must fit inside `area`: want itself when it
// fits, else scaled down uniformly (never below 1 x 1). Borders beyond the area leave 1 x 1.
Size fit_client(Rect area, Borders b, Size want);

// Every instrument works out the same places from the same desktop, so two started at once
// (a shortcut that starts both) never cover each other and need not find each other:
// the portrait display at the usable area's left edge, the standby units right of the
// portrait's place, unit A at the top and unit B under it. On a desktop too narrow for
// both, the standby keeps to the area's right edge, over the portrait's right side.
enum class DeskPlace { Portrait, StandbyA, StandbyB };

// The portrait display's panel, whose scaled place the standby units keep clear of.
inline constexpr Size PORTRAIT_PANEL{720, 1280};

// The client rectangle (desktop coordinates, as SDL places windows) for a window of
// client size `want` at `place`: fitted as fit_client does, its frame inside `area`.
Rect desk_place(Rect area, Borders b, Size want, DeskPlace place);

}  // namespace plat
