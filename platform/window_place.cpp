#include "platform/window_place.hpp"

#include <algorithm>
#include <cstdint>

namespace plat {

namespace {

// Borders from the system are small; anything else is held to a sane range before it
// reaches the arithmetic below.
Borders sane(Borders b) {
  const auto c = [](int v) { return std::clamp(v, 0, 512); };
  return {c(b.top), c(b.left), c(b.bottom), c(b.right)};
}

// Keeps [pos, pos + len) inside [lo, lo + room) where it can, else starts at lo.
int keep_inside(int pos, int len, int lo, int room) { return std::max(lo, std::min(pos, lo + room - len)); }

}  // namespace

Size fit_client(Rect area, Borders b, Size want) {
  b = sane(b);
  const int room_w = area.w - b.left - b.right, room_h = area.h - b.top - b.bottom;
  if (want.w <= 0 || want.h <= 0) return {1, 1};
  if (room_w <= 0 || room_h <= 0) return {1, 1};
  if (want.w <= room_w && want.h <= room_h) return want;
  // In whole numbers, so the side that limits is filled exactly.
  const auto scaled = [](int a, int num, int den) { return std::max(1, int(int64_t(a) * num / den)); };
  if (int64_t(room_w) * want.h <= int64_t(room_h) * want.w) return {room_w, scaled(want.h, room_w, want.w)};
  return {scaled(want.w, room_h, want.h), room_h};
}

Rect desk_place(Rect area, Borders b, Size want, DeskPlace place) {
  b = sane(b);
  area.w = std::max(0, area.w);
  area.h = std::max(0, area.h);
  const Size client = fit_client(area, b, want);
  const int frame_w = client.w + b.left + b.right, frame_h = client.h + b.top + b.bottom;
  // Frame's top-left corner first; the client area lies inside it.
  int fx = area.x, fy = area.y;
  if (place != DeskPlace::Portrait) {
    const Size portrait = fit_client(area, b, PORTRAIT_PANEL);
    fx = area.x + portrait.w + b.left + b.right;
    if (place == DeskPlace::StandbyB) fy += frame_h;
  }
  fx = keep_inside(fx, frame_w, area.x, area.w);
  fy = keep_inside(fy, frame_h, area.y, area.h);
  return {fx + b.left, fy + b.top, client.w, client.h};
}

}  // namespace plat
