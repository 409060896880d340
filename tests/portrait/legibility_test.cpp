// Readings of the portrait display kept whole with the narrow design face and with a wide
// face found in its place: the altitude readout's columns, the tape labels, the nav source
// badge beside the course box and the range label over the map.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/text_fit.hpp"
#include "portrait/attitude/alt_tape.hpp"
#include "portrait/attitude/value_boxes.hpp"
#include "portrait/hsi/needles.hpp"
#include "portrait/hsi/rose.hpp"
#include "portrait/navmap/nav_map.hpp"
#include "support/render.hpp"

namespace pelion {
namespace {

struct Face {
  const char* name;
  const plat::Font& h;
  const plat::Font& th;
};

// The system's wide Arial-metric bold at the sizes of the two altitude fonts.
const plat::Font& wide(const plat::Font& like) {
  static std::map<int, plat::Font> fonts;
  auto it = fonts.find(like.pixel_size());
  if (it == fonts.end()) it = fonts.emplace(like.pixel_size(), plat::open_font({}, {}, like.pixel_size(), "Arial", true)).first;
  return it->second;
}

std::vector<Face> faces() {
  const Fonts& f = test::fonts();
  return {{"design face", f.font_alt_h, f.font_alt_th}, {"wide face", wide(f.font_alt_h), wide(f.font_alt_th)}};
}

bool lit(plat::Color c) { return c.r > 128 && c.g > 128 && c.b > 128; }

// Columns of x in [x0, x1) that hold a lit pixel in rows of r.
std::pair<int, int> ink_columns(const plat::Image& img, Rect r, int x0, int x1) {
  int first = -1, last = -1;
  for (int x = std::max(x0, r.x); x < std::min(x1, r.right()); ++x)
    for (int y = r.y; y < r.bottom(); ++y)
      if (lit(img.pixel(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(PortraitLegibility, AltitudeReadoutKeepsItsTenThousandsColumn) {
  const Layout L = make_layout();
  for (const Face& face : faces()) {
    SCOPED_TRACE(face.name);
    const FontPair f = alt_readout_fonts(L.alt_box_rect, face.h, face.th);
    const AltColumns c = alt_columns(L.alt_box_rect, f.small->text_width("00"));
    const Rect S = c.static_window;
    EXPECT_GE(c.ten_thousands_x, S.x);
    auto draw = [&](double alt) {
      plat::Image img(WIDTH, HEIGHT);
      draw_alt_box_and_digits(img, L.alt_box_rect, alt, alt, face.h, face.th);
      return img;
    };
    const plat::Image high = draw(12500), low = draw(2500);
    // The band of the shown row: the drums also show the tops of the next digits below it.
    const Rect row{S.x, S.centery() - 6, S.w, 12};
    // 12,500: a "1" whole inside the window (not touching its clipped edge), then "2" and "5".
    const auto one = ink_columns(high, row, S.x, c.thousands_x);
    EXPECT_GT(one.first, S.x);
    EXPECT_EQ(ink_columns(low, row, S.x, c.thousands_x).first, -1);  // 2,500 has no ten-thousands
    const auto two = ink_columns(high, row, c.thousands_x, c.hundreds_x);
    const auto five = ink_columns(high, row, c.hundreds_x, S.right());
    EXPECT_GE(two.first, 0);
    EXPECT_GE(five.first, 0);
    EXPECT_LT(one.second, two.first);
    EXPECT_LT(two.second, five.first);
  }
}

TEST(PortraitLegibility, FiveDigitTapeLabelsEndBeforeTheScreenEdge) {
  const Layout L = make_layout();
  const Rect tape = L.alt_tape_rect;
  for (const Face& face : faces()) {
    SCOPED_TRACE(face.name);
    plat::Image img(WIDTH, HEIGHT);
    const double x_left = tape.x + tape.w * 0.22 + 8, x_max = tape.right() - 2;
    blit_alt_tape_label(img, x_left, 300, 12500, face.h, face.th, WHITE, x_max);
    const auto ink = ink_columns(img, {0, 250, WIDTH, 100}, 0, WIDTH);
    EXPECT_GE(ink.first, static_cast<int>(x_left));
    EXPECT_LT(ink.second, static_cast<int>(x_max));
    // The label is all there: wider than the thousands "12" alone.
    EXPECT_GT(ink.second - ink.first, face.th.text_width("12"));
  }
}

TEST(PortraitLegibility, BadgeBesideTheCourseBoxAndRangeLabelOverTheMap) {
  const Layout L = make_layout();
  const auto g = nav_source_box_geometry(L.hsi_rect, 3);
  ASSERT_TRUE(g.badge.has_value());
  const Rect crs = crs_box_rect(L.hsi_rect);
  EXPECT_LE(g.badge->right(), crs.x);
  EXPECT_GE(g.badge->x, g.box.right());

  // Map labels under the range label do not show through it.
  plat::Image img(WIDTH, HEIGHT);
  img.clear({0, 200, 220});
  const HsiGeometry hsi = hsi_geometry(L.hsi_rect, false);
  for (double range : {80.0, 160.0}) {
    draw_range_labels(img, hsi.rose_rect, 236, range, L.screen_rect);
    // Left and bottom of the box do not depend on the text: probe inside its margin.
    const Rect box = range_label_geometry(L.screen_rect, 236, 0, 0).box;
    EXPECT_TRUE(test::same_rgb(img.pixel(box.x + 2, box.bottom() - 3), {0, 0, 0})) << range;
  }
}

}  // namespace
}  // namespace pelion
