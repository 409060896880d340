#include "platform/canvas.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr int kSize = 24;
const Color kInk(255, 255, 255);

// A pixel rule: what one drawing call does on a clear kSize x kSize image, and the exact
// set of pixels it must cover.
struct CoverageCase {
  std::string name;
  std::function<void(Image&)> draw;
  std::function<bool(int, int)> covered;
};

std::function<bool(int, int)> in_rect(Rect r) {
  return [r](int x, int y) { return x >= r.x && x < r.right() && y >= r.y && y < r.bottom(); };
}

std::function<bool(int, int)> band(Rect outer, Rect hole) {
  return [=](int x, int y) { return in_rect(outer)(x, y) && !in_rect(hole)(x, y); };
}

// Centre-inside test for a ring. The radii in the table keep every pixel centre at least
// 0.2 px from a boundary, well clear of Cairo's 0.1 px curve flattening.
std::function<bool(int, int)> in_disc(double cx, double cy, double r_in, double r_out) {
  return [=](int x, int y) {
    const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
    return d > r_in && d < r_out;
  };
}

PointF P(double x, double y) { return {x, y}; }

void PrintTo(const CoverageCase& c, std::ostream* os) { *os << c.name; }

class PixelRules : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(PixelRules, CoversExactlyTheExpectedPixels) {
  const CoverageCase& c = GetParam();
  Image img(kSize, kSize);
  c.draw(img);
  std::string diff;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool got = img.pixel(x, y).a != 0;
      if (got != c.covered(x, y))
        diff += "(" + std::to_string(x) + "," + std::to_string(y) + (got ? " extra) " : " missing) ");
    }
  }
  EXPECT_TRUE(diff.empty()) << diff;
}

const CoverageCase kRules[] = {
    {"FillRect", [](Image& i) { i.fill_rect({3, 4, 5, 6}, kInk); }, in_rect({3, 4, 5, 6})},
    {"OutlineWidth1", [](Image& i) { i.rect_outline({2, 3, 10, 8}, kInk, 1); },
     band({2, 3, 10, 8}, {3, 4, 8, 6})},
    {"OutlineWidth3", [](Image& i) { i.rect_outline({2, 3, 10, 8}, kInk, 3); },
     band({2, 3, 10, 8}, {5, 6, 4, 2})},
    {"OutlineWidth0Fills", [](Image& i) { i.rect_outline({2, 3, 10, 8}, kInk, 0); },
     in_rect({2, 3, 10, 8})},
    {"OutlineWithoutHoleFills", [](Image& i) { i.rect_outline({2, 3, 10, 6}, kInk, 3); },
     in_rect({2, 3, 10, 6})},
    {"RoundedOutlineSquareCornersMatchOutline",
     [](Image& i) { i.rounded_rect({2, 3, 10, 8}, 0, kInk, 2); }, band({2, 3, 10, 8}, {4, 5, 6, 4})},
    // Horizontal lines at integer y and at y + 0.5: odd widths land on the same rows.
    {"HLineIntegerW1", [](Image& i) { i.line(P(2, 5), P(12, 5), kInk, 1); }, in_rect({2, 5, 10, 1})},
    {"HLineHalfW1", [](Image& i) { i.line(P(2, 5.5), P(12, 5.5), kInk, 1); }, in_rect({2, 5, 10, 1})},
    {"HLineIntegerW3", [](Image& i) { i.line(P(2, 5), P(12, 5), kInk, 3); }, in_rect({2, 4, 10, 3})},
    {"HLineHalfW3", [](Image& i) { i.line(P(2, 5.5), P(12, 5.5), kInk, 3); }, in_rect({2, 4, 10, 3})},
    {"HLineIntegerW2", [](Image& i) { i.line(P(2, 5), P(12, 5), kInk, 2); }, in_rect({2, 4, 10, 2})},
    {"HLineHalfW2", [](Image& i) { i.line(P(2, 5.5), P(12, 5.5), kInk, 2); }, in_rect({2, 5, 10, 2})},
    {"HLineReversed", [](Image& i) { i.line(P(12, 5), P(2, 5), kInk, 1); }, in_rect({2, 5, 10, 1})},
    {"HLineHalfEnds", [](Image& i) { i.line(P(2.5, 5), P(12.5, 5), kInk, 1); }, in_rect({3, 5, 10, 1})},
    {"VLineIntegerW1", [](Image& i) { i.line(P(7, 2), P(7, 9), kInk, 1); }, in_rect({7, 2, 1, 7})},
    {"VLineHalfW1", [](Image& i) { i.line(P(7.5, 2), P(7.5, 9), kInk, 1); }, in_rect({7, 2, 1, 7})},
    {"VLineIntegerW3", [](Image& i) { i.line(P(7, 2), P(7, 9), kInk, 3); }, in_rect({6, 2, 3, 7})},
    {"VLineHalfW3", [](Image& i) { i.line(P(7.5, 2), P(7.5, 9), kInk, 3); }, in_rect({6, 2, 3, 7})},
    // Pixel centres on a top/left edge are out, on a bottom/right edge in.
    {"PolygonTies",
     [](Image& i) {
       const PointF q[] = {P(2.5, 3.5), P(8.5, 3.5), P(8.5, 9.5), P(2.5, 9.5)};
       i.polygon(q, kInk);
     },
     in_rect({3, 4, 6, 6})},
    {"TriangleSlantedTie",  // hypotenuse x + y = 12 faces down-right: centres on it are in
     [](Image& i) {
       const PointF t[] = {P(2, 2), P(10, 2), P(2, 10)};
       i.polygon(t, kInk);
     },
     [](int x, int y) { return x >= 2 && y >= 2 && x + y <= 11; }},
    {"FilledCircle", [](Image& i) { i.circle(P(10, 10), 3.2, kInk); }, in_disc(10, 10, -1, 3.2)},
    {"CircleOutlineInside", [](Image& i) { i.circle(P(10.5, 10.5), 4.75, kInk, 3); },
     in_disc(10.5, 10.5, 1.75, 4.75)},
    {"FilledEllipseInBox", [](Image& i) { i.ellipse(P(6, 7.7), 8, 4.6, kInk); },
     [](int x, int y) { return std::hypot((x + 0.5 - 10) / 4, (y + 0.5 - 10) / 2.3) < 1; }},
    // Quarter arc from 0 (right) anticlockwise to pi/2 (up), stroked inside the box.
    {"ArcQuarter",
     [](Image& i) { i.arc(P(5.95, 5.95), 8.1, 8.1, 0, std::numbers::pi / 2, kInk, 3); },
     [](int x, int y) { return x >= 10 && y < 10 && in_disc(10, 10, 1.05, 4.05)(x, y); }},
    {"NestedClips",
     [](Image& i) {
       i.push_clip({2, 2, 10, 10});
       i.push_clip({6, 0, 20, 8});
       i.fill(kInk);
       i.pop_clip();
       i.pop_clip();
     },
     in_rect({6, 2, 6, 6})},
    {"ClipPopRestoresOuter",
     [](Image& i) {
       i.push_clip({2, 2, 10, 10});
       i.push_clip({6, 0, 20, 8});
       i.pop_clip();
       i.fill(kInk);
       i.pop_clip();
       i.pop_clip();  // unbalanced pop is ignored
     },
     in_rect({2, 2, 10, 10})},
    // Holes that overlap each other and reach past the area stay holes.
    {"ClipExcludingHoles",
     [](Image& i) {
       const Rect holes[] = {{4, 4, 4, 4}, {6, 6, 4, 4}, {12, 0, 20, 5}};
       i.push_clip_excluding({2, 2, 14, 12}, holes);
       i.fill(kInk);
       i.pop_clip();
     },
     [](int x, int y) {
       const auto in = [&](int l, int t, int w, int h) { return x >= l && x < l + w && y >= t && y < t + h; };
       return in(2, 2, 14, 12) && !in(4, 4, 4, 4) && !in(6, 6, 4, 4) && !in(12, 0, 20, 5);
     }},
};

INSTANTIATE_TEST_SUITE_P(Canvas, PixelRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return info.param.name; });

// The arc's direction also has to be right when it crosses the left side.
TEST(Canvas, ArcWrapsWhenStopIsBelowStart) {
  Image img(kSize, kSize);
  // From 3pi/2 (down) through 0 (right) to pi/2 (up): the right half only.
  img.arc(P(2, 2), 20, 20, 3 * std::numbers::pi / 2, std::numbers::pi / 2, kInk, 2);
  EXPECT_NE(img.pixel(20, 12).a, 0);
  EXPECT_NE(img.pixel(12, 21).a, 0);
  EXPECT_EQ(img.pixel(3, 12).a, 0);
}

TEST(Canvas, AntialiasGivesPartialCoverage) {
  Image img(kSize, kSize);
  img.set_antialias(true);
  img.line(P(2, 2), P(20, 9), kInk, 1);
  bool partial = false;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) partial |= img.pixel(x, y).a > 0 && img.pixel(x, y).a < 255;
  EXPECT_TRUE(partial);
}

// Smooth strokes of odd width along a row or a column light the rows (or columns) the plain
// stroke lights, at full strength, wherever the coordinates fall: a one-pixel white rule
// stays one bright pixel, not two grey ones.
TEST(Canvas, SmoothOddStrokesStayAsBrightAndThinAsPlainOnes) {
  struct Case {
    const char* what;
    std::vector<PointF> pts;
    bool closed;
    double width;
  };
  const Case cases[] = {
      {"row at whole y", {P(2, 10), P(20, 10)}, false, 1},
      {"row at half y", {P(2, 10.5), P(20, 10.5)}, false, 1},
      {"row at fractional y", {P(2, 10.3), P(20, 10.3)}, false, 1},
      {"column", {P(7, 2), P(7, 20)}, false, 1},
      {"three wide", {P(2, 12), P(20, 12)}, false, 3},
      {"box outline", {P(3, 3), P(18, 3), P(18, 15), P(3, 15)}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image plain(kSize, kSize), smooth(kSize, kSize);
    plain.clear({0, 0, 0});
    smooth.clear({0, 0, 0});
    smooth.set_antialias(true);
    plain.polyline(c.pts, {255, 255, 255}, c.width, c.closed);
    smooth.polyline(c.pts, {255, 255, 255}, c.width, c.closed);
    int lit = 0, grey = 0, differ = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int p = plain.pixel(x, y).r, s = smooth.pixel(x, y).r;
        lit += p == 255;
        // Away from the ends and corners, where a butt cap or a miter may cover a part.
        const bool end = std::any_of(c.pts.begin(), c.pts.end(), [&](PointF q) {
          return std::abs(x - q.x) <= 2 && std::abs(y - q.y) <= 2;
        });
        if (end) continue;
        differ += p != s;
        grey += s > 0 && s < 255;
      }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(grey, 0);
  }
}

// Circles batched into one stroke or fill give the picture of drawing each on its own
// where they do not overlap, filled or outlined: exactly without anti-aliasing, and to
// within a rounding step of the coverage with it.
TEST(Canvas, CirclesMatchSeparateCircles) {
  const std::array<PointF, 3> centres{P(6.5, 6), P(17, 7.25), P(11, 18)};
  for (const bool aa : {false, true}) {
    for (const double width : {0.0, 1.0, 2.0}) {
      Image together(kSize, kSize), apart(kSize, kSize);
      together.set_antialias(aa);
      apart.set_antialias(aa);
      together.circles(centres, 4.5, kInk, width);
      for (const PointF& c : centres) apart.circle(c, 4.5, kInk, width);
      int worst = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const Color a = together.pixel(x, y), b = apart.pixel(x, y);
          worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
      EXPECT_LE(worst, aa ? 1 : 0) << "antialias " << aa << " width " << width;
    }
  }
}

TEST(Canvas, PixelIsUnpremultipliedAndClearOutside) {
  Image img(4, 4);
  img.fill_rect({0, 0, 4, 4}, Color(200, 100, 50, 128));
  const Color p = img.pixel(1, 1);
  EXPECT_NEAR(p.r, 200, 2);
  EXPECT_NEAR(p.g, 100, 2);
  EXPECT_NEAR(p.b, 50, 2);
  EXPECT_EQ(p.a, 128);
  EXPECT_EQ(img.pixel(-1, 0), Color(0, 0, 0, 0));
  EXPECT_EQ(img.pixel(4, 0), Color(0, 0, 0, 0));
}

TEST(Canvas, BlitModes) {
  Image src(2, 2);
  src.clear(Color(150, 100, 60));
  Image dst(6, 6);

  dst.clear(Color(100, 200, 50));
  dst.blit(src, 2, 2, Blend::Min);
  EXPECT_EQ(dst.pixel(2, 2), Color(100, 100, 50));  // per-channel minimum
  EXPECT_EQ(dst.pixel(1, 1), Color(100, 200, 50));

  Image hole(2, 2);  // transparent: Source must carry its alpha, Over must not
  dst.blit(hole, 0, 0, Blend::Over);
  EXPECT_EQ(dst.pixel(0, 0), Color(100, 200, 50));
  dst.blit(hole, 0, 0, Blend::Source);
  EXPECT_EQ(dst.pixel(0, 0), Color(0, 0, 0, 0));
  EXPECT_EQ(dst.pixel(2, 0), Color(100, 200, 50));  // only the source's rectangle changes

  dst.blit(src, 3.5, 3.4);  // rounds to (4, 3): covers x 4..5, y 3..4
  EXPECT_EQ(dst.pixel(4, 3), Color(150, 100, 60));
  EXPECT_EQ(dst.pixel(5, 4), Color(150, 100, 60));
  EXPECT_EQ(dst.pixel(3, 4), Color(100, 200, 50));
  EXPECT_EQ(dst.pixel(4, 5), Color(100, 200, 50));
}

TEST(Canvas, BlitRotatedClockwiseNearest) {
  Image src(4, 2);
  src.clear(Color(0, 0, 255));
  src.fill_rect({0, 0, 1, 1}, Color(255, 0, 0));
  Image dst(20, 20);
  dst.blit_rotated(src, 10, 10, 90);
  // Clockwise quarter turn: the 4 x 2 image becomes 2 x 4 at x 9..10, y 8..11 and its
  // top-left pixel goes to the top-right.
  int opaque = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) opaque += dst.pixel(x, y).a == 255;
  EXPECT_EQ(opaque, 8);
  EXPECT_EQ(dst.pixel(10, 8), Color(255, 0, 0));
  EXPECT_EQ(dst.pixel(9, 8), Color(0, 0, 255));
  EXPECT_EQ(dst.pixel(9, 11), Color(0, 0, 255));
}

TEST(Canvas, BlitScaledNearestAndSmooth) {
  Image src(2, 1);
  src.clear(Color(0, 0, 0));
  src.fill_rect({1, 0, 1, 1}, Color(255, 255, 255));
  Image sharp(8, 2), soft(8, 2);
  sharp.blit_scaled(src, 0, 0, 8, 2, false);
  soft.blit_scaled(src, 0, 0, 8, 2, true);
  EXPECT_EQ(sharp.pixel(3, 1), Color(0, 0, 0));
  EXPECT_EQ(sharp.pixel(4, 1), Color(255, 255, 255));
  EXPECT_EQ(soft.pixel(0, 0), Color(0, 0, 0));  // edges extend instead of fading
  EXPECT_EQ(soft.pixel(7, 0), Color(255, 255, 255));
  EXPECT_GT(soft.pixel(4, 0).r, 0);
  EXPECT_LT(soft.pixel(4, 0).r, 255);
}

TEST(Canvas, CopyIsDeep) {
  Image a(3, 3);
  a.clear(Color(1, 2, 3));
  Image b = a.copy();
  a.clear(Color(9, 9, 9));
  EXPECT_EQ(b.pixel(1, 1), Color(1, 2, 3));
}

// A transform no finite picture can follow puts Cairo into its sticky error state; the
// next drawing call must start on a sound context instead of drawing nothing for good.
TEST(Canvas, RecoversFromAContextInError) {
  Image img(8, 8);
  img.push_clip({0, 0, 1, 1});
  cairo_t* raw = img.cr();   // valid until the next drawing call replaces it
  cairo_rotate(raw, INFINITY);
  ASSERT_NE(cairo_status(raw), CAIRO_STATUS_SUCCESS);
  img.fill_rect({2, 2, 3, 3}, Color(255, 0, 0));
  EXPECT_EQ(img.pixel(3, 3), Color(255, 0, 0));   // drawn, and the old clip is gone
  img.pop_clip();                                 // unmatched now: harmless
  img.fill_rect({6, 6, 1, 1}, Color(0, 255, 0));
  EXPECT_EQ(img.pixel(6, 6), Color(0, 255, 0));
}

TEST(Canvas, HugeOrNonFiniteBlitPlacement) {
  Image src(4, 2);
  src.clear(Color(0, 0, 255));
  Image a(20, 20), b(20, 20);
  a.blit_rotated(src, 10, 10, 90);
  b.blit_rotated(src, 10, 10, 90 + 360.0 * 1e6);  // the same turn, a million times round
  EXPECT_EQ(b.pixel(10, 9), a.pixel(10, 9));
  Image c(20, 20);
  c.blit_rotated(src, 10, 10, 1e308);
  c.blit_rotated(src, 10, 10, NAN);
  c.blit(src, INFINITY, 0);
  c.blit_scaled(src, 0, 0, INFINITY, 4);
  c.fill_rect({0, 0, 1, 1}, Color(255, 255, 255));
  EXPECT_EQ(cairo_status(c.cr()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(c.pixel(0, 0), Color(255, 255, 255));
}

TEST(Canvas, WrapDeg180) {
  const std::pair<double, double> cases[] = {{0, 0},       {179.5, 179.5}, {180, -180},   {-180, -180},
                                             {-181, 179},  {540, -180},    {725, 5},      {-725, -5},
                                             {INFINITY, 0}, {NAN, 0}};
  for (const auto& [in, want] : cases) EXPECT_DOUBLE_EQ(wrap_deg180(in), want) << in;
  const double huge = wrap_deg180(1e308);
  EXPECT_GE(huge, -180.0);
  EXPECT_LT(huge, 180.0);
}

TEST(Canvas, LerpColor) {
  struct Case { Color a, b; double t; Color want; };
  const Case cases[] = {
      {{10, 0, 200, 77}, {0, 10, 100, 0}, 0.55, {4, 5, 145, 77}},  // int(4.5), int(5.5), int(145)
      {{0, 0, 0}, {255, 255, 255}, -1, {0, 0, 0}},
      {{0, 0, 0}, {255, 255, 255}, 2, {255, 255, 255}},
      {{0, 0, 0}, {255, 255, 255}, 0.5, {127, 127, 127}},
  };
  for (const Case& c : cases) EXPECT_EQ(lerp_color(c.a, c.b, c.t), c.want) << c.t;
}

}  // namespace
}  // namespace plat
