// Desk places of the instruments' ordinary windows: the whole frame on the usable area, the
// portrait's place at its left edge and the standby units beside it, on desktops from a
// roomy one to one too small for either.
#include "platform/window_place.hpp"

#include <gtest/gtest.h>

#include "support/param_name.hpp"

namespace plat {
namespace {

struct PlaceCase {
  const char* what;
  Rect area;
  Borders frame;
  Size want;
  DeskPlace place;
  Rect client;   // expected
};

// A Windows-like frame: a 23-pixel title bar and 3-pixel edges.
constexpr Borders kFramed{23, 3, 3, 3};
constexpr Size kStandby{480, 320};

const PlaceCase kPlaceCases[] = {
    {"portrait fits unscaled on a tall desktop, frame at the corner", {0, 0, 1280, 1400}, kFramed, PORTRAIT_PANEL,
     DeskPlace::Portrait, {3, 23, 720, 1280}},
    // 1080 - 26 rows for the picture: the title bar stays on the screen.
    {"portrait scaled to the height left by its frame", {0, 0, 1920, 1080}, kFramed, PORTRAIT_PANEL,
     DeskPlace::Portrait, {3, 23, 592, 1054}},
    {"portrait on a work area below a top panel and right of a dock", {64, 30, 1856, 1010}, kFramed,
     PORTRAIT_PANEL, DeskPlace::Portrait, {67, 53, 553, 984}},
    {"no frame, no window manager", {0, 0, 1920, 1080}, {}, PORTRAIT_PANEL, DeskPlace::Portrait,
     {0, 0, 607, 1080}},
    {"standby A right of the portrait's place", {0, 0, 1920, 1080}, kFramed, kStandby, DeskPlace::StandbyA,
     {598 + 3, 23, 480, 320}},
    {"standby B under unit A", {0, 0, 1920, 1080}, kFramed, kStandby, DeskPlace::StandbyB,
     {598 + 3, 23 + 346, 480, 320}},
    {"standby on a second monitor's area keeps its offset", {1920, 0, 1280, 1024}, {}, kStandby,
     DeskPlace::StandbyA, {1920 + 576, 0, 480, 320}},
    // 800 wide: the portrait's place takes 328, the standby's frame 486 would cross the edge.
    {"desktop too narrow for both: standby against the right edge", {0, 0, 800, 600}, kFramed, kStandby,
     DeskPlace::StandbyA, {800 - 486 + 3, 23, 480, 320}},
    {"desktop smaller than the standby: shrunk, whole frame inside", {0, 0, 400, 300}, kFramed, kStandby,
     DeskPlace::StandbyA, {3, 23, 394, 262}},
    {"frame larger than the desktop: a pixel, still inside", {0, 0, 20, 20}, kFramed, PORTRAIT_PANEL,
     DeskPlace::Portrait, {3, 23, 1, 1}},
    {"hostile borders are held to a sane range", {0, 0, 1920, 1080}, {-50, 100000, -1, 7}, kStandby,
     DeskPlace::Portrait, {0 + 512, 0, 480, 320}},
};

class DeskPlaceTable : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DeskPlaceTable, FrameOnTheUsableArea) {
  const PlaceCase& c = GetParam();
  const Rect got = desk_place(c.area, c.frame, c.want, c.place);
  EXPECT_EQ(got, c.client) << got.x << "," << got.y << " " << got.w << "x" << got.h;
  // The whole frame inside the area wherever the area can hold it.
  const Size fitted = fit_client(c.area, c.frame, c.want);
  if (fitted.w + c.frame.left + c.frame.right <= c.area.w &&
      fitted.h + c.frame.top + c.frame.bottom <= c.area.h && c.frame.left >= 0 && c.frame.top >= 0 &&
      c.frame.left <= 512 && c.frame.top <= 512) {
    EXPECT_GE(got.x - c.frame.left, c.area.x);
    EXPECT_GE(got.y - c.frame.top, c.area.y);
    EXPECT_LE(got.right() + c.frame.right, c.area.right());
    EXPECT_LE(got.bottom() + c.frame.bottom, c.area.bottom());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeskPlaceTable, ::testing::ValuesIn(kPlaceCases), test_support::NameFromWhat{});

// Started together, the portrait and both standby units take places that do not overlap.
TEST(DeskPlace, ThreeInstrumentsOnOneDesktopDoNotOverlap) {
  for (const Rect area : {Rect{0, 0, 1920, 1080}, Rect{0, 0, 1366, 728}, Rect{0, 40, 2560, 1400}}) {
    const Rect p = desk_place(area, kFramed, PORTRAIT_PANEL, DeskPlace::Portrait);
    const Rect a = desk_place(area, kFramed, kStandby, DeskPlace::StandbyA);
    const Rect b = desk_place(area, kFramed, kStandby, DeskPlace::StandbyB);
    const auto apart = [](Rect r, Rect s) {
      return r.right() + kFramed.right + kFramed.left <= s.x || s.right() + kFramed.right + kFramed.left <= r.x ||
             r.bottom() + kFramed.bottom + kFramed.top <= s.y || s.bottom() + kFramed.bottom + kFramed.top <= r.y;
    };
    EXPECT_TRUE(apart(p, a)) << area.w << "x" << area.h;
    EXPECT_TRUE(apart(p, b)) << area.w << "x" << area.h;
    EXPECT_TRUE(apart(a, b)) << area.w << "x" << area.h;
  }
}

}  // namespace
}  // namespace plat
