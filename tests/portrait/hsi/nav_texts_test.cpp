// The nav texts of the lower half with outside input of any length: each stays in its own
// room, clear of its neighbours and of the screen's edges, and short texts keep their
// usual places.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hsi_support.hpp"
#include "platform/text_fit.hpp"
#include "portrait/hsi/bezel.hpp"
#include "portrait/hsi/menu.hpp"
#include "portrait/hsi/needles.hpp"
#include "portrait/hsi/rose.hpp"
#include "portrait/navmap/nav_map.hpp"

namespace pelion {
namespace {

using test::render_frame;
using test::state_with;

bool overlap(Rect a, Rect b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.right() && b.x < a.right() && a.y < b.bottom() &&
         b.y < a.bottom();
}

bool inside(Rect inner, Rect outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

// The part of a fitted text that shows: its ink cut to its box.
Rect shown(const plat::FittedText& t) {
  const int x0 = std::max(t.ink.x, t.box.x), y0 = std::max(t.ink.y, t.box.y);
  const int x1 = std::min(t.ink.right(), t.box.right()), y1 = std::min(t.ink.bottom(), t.box.bottom());
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::vector<plat::FittedText> fitted_in(const State& s) {
  std::vector<plat::FittedText> seen;
  plat::set_fit_observer([&](const plat::FittedText& t) { seen.push_back(t); });
  render_frame(s);
  plat::set_fit_observer(nullptr);
  return seen;
}

const plat::FittedText* find(const std::vector<plat::FittedText>& seen, const std::string& text) {
  for (const auto& t : seen)
    if (t.text == text) return &t;
  return nullptr;
}

const std::string LEFT(60, 'W'), RIGHT(60, 'M'), NAME = "LONDON HEATHROW INTERNATIONAL VOR DME STATION";

TEST(NavTexts, LongTextsStayInTheirRooms) {
  const Layout L = make_layout();
  const Rect screen = L.screen_rect, hotkeys = hotkey_geometry(L.hsi_rect).column;
  const int radius = trunc_int(std::min(L.hsi_rect.w, L.hsi_rect.h) * 0.37);
  for (const int arc : {0, 1}) {
    for (int range = 0; range < 5; ++range) {
      SCOPED_TRACE("arc " + std::to_string(arc) + " range " + std::to_string(range));
      const State s = state_with("power_mode=1|Left_Needle_Selected=1|Right_Needle_Selected=3|LeftNavTEXT=" + LEFT +
                                 "|RightNavTEXT=" + RIGHT + "|vor_name=" + NAME +
                                 "|vor_distance=1234.5|vor_bearing=359|arc_mode=" + std::to_string(arc) +
                                 "|map_range_index=" + std::to_string(range));
      const auto seen = fitted_in(s);
      const auto *left = find(seen, LEFT), *right = find(seen, RIGHT);
      ASSERT_TRUE(left && right);
      const Rect range_box = range_label_box(radius, map_range_nm(range), screen);
      for (const auto* t : {left, right}) {
        EXPECT_TRUE(inside(t->box, screen));
        EXPECT_FALSE(overlap(t->box, hotkeys));
        EXPECT_FALSE(overlap(t->box, range_box));
        EXPECT_GT(shown(*t).w, 0);
      }
      EXPECT_FALSE(overlap(left->box, right->box));
      // The station lines exist only with the full rose.
      const auto *name = find(seen, NAME), *station = find(seen, station_line(359, 1234.5));
      ASSERT_EQ(name != nullptr, arc == 0);
      if (!name) continue;
      ASSERT_TRUE(station);
      const HsiGeometry g = hsi_geometry(L.hsi_rect, false);
      const PointF c = rect_centre(g.rose_rect);
      const double reach = std::max(g.roseradius, g.markersradius);
      for (const auto* t : {name, station}) {
        EXPECT_TRUE(inside(t->box, screen));
        EXPECT_FALSE(overlap(t->box, crs_box_rect(L.hsi_rect)));
        EXPECT_FALSE(overlap(t->box, heading_box_geometry(L.hsi_rect).box));
        // The box's corner nearest the rose stays outside the dial.
        EXPECT_GT(std::hypot(c.x - t->box.right(), c.y - t->box.bottom()), reach);
        EXPECT_GT(shown(*t).w, 0);
      }
      EXPECT_FALSE(overlap(name->box, station->box));
    }
  }
}

// Texts that fit are drawn whole at their usual size and place: centred a quarter of the
// width in from each side, and from the source box's left edge.
TEST(NavTexts, ShortTextsKeepTheirPlaces) {
  const State s = state_with("power_mode=1|Left_Needle_Selected=1|Right_Needle_Selected=2|vor_distance=18.3");
  const auto seen = fitted_in(s);
  const auto *left = find(seen, s.text("LeftNavTEXT")), *right = find(seen, s.text("RightNavTEXT"));
  const auto* name = find(seen, s.text("vor_name"));
  ASSERT_TRUE(left && right && name);
  const int px = test::fonts().font_crs_hdg.pixel_size();
  for (const auto* t : {left, right}) {
    EXPECT_EQ(t->line.h, test::fonts().font_crs_hdg.height());
    EXPECT_TRUE(inside(t->ink, t->box));
  }
  EXPECT_NEAR(left->line.x + left->line.w / 2.0, 180, 1);
  EXPECT_NEAR(right->line.x + right->line.w / 2.0, 540, 1);
  EXPECT_GT(px, 0);
  EXPECT_EQ(name->line.x, 21);
  EXPECT_EQ(name->line.h, test::fonts().font_ias_unit.height());
  EXPECT_TRUE(inside(name->ink, name->box));
}

}  // namespace
}  // namespace pelion
