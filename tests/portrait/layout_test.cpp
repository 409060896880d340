// Screen layout, HSI geometry and map ranges at the standard screen.
#include <gtest/gtest.h>

#include "portrait/app/app.hpp"
#include "portrait/layout/layout.hpp"

using namespace pelion;

TEST(Layout, RectanglesAtStandardScreen) {
  const Layout L = make_layout();
  EXPECT_EQ(L.att_rect, (Rect{0, 0, 720, 640}));
  EXPECT_EQ(L.ias_tape_rect, (Rect{0, 0, 135, 640}));
  EXPECT_EQ(L.ias_box_rect, (Rect{0, 224, 135, 144}));
  EXPECT_EQ(L.alt_box_rect, (Rect{576, 224, 144, 144}));
  EXPECT_EQ(L.alt_tape_rect, (Rect{576, 0, 144, 640}));
  EXPECT_EQ(L.sel_ias_rect, (Rect{0, 0, 180, 66}));
  EXPECT_EQ(L.alt_sel_rect, (Rect{576, 0, 144, 64}));
  EXPECT_EQ(L.hsi_rect, (Rect{0, 640, 720, 640}));
}

TEST(Layout, NormalisedMappingTruncatesEachValue) {
  EXPECT_EQ(nrect({10, 20, 100, 50}, 0.155, 0.5, 0.333, 0.999), (Rect{25, 45, 33, 49}));
  const PointF p = npoint({0, 224, 135, 144}, 0.823, 0.403);
  EXPECT_EQ(p.x, 111);
  EXPECT_EQ(p.y, 282);
}

TEST(Layout, HsiGeometryInBothModes) {
  const Rect hsi{0, 640, 720, 640};
  const HsiGeometry rose = hsi_geometry(hsi, false), arc = hsi_geometry(hsi, true);
  EXPECT_EQ(rose.rose_rect.centery(), 960);
  EXPECT_EQ(arc.rose_rect.centery(), 1184);
  EXPECT_EQ(rose.base_hsiradius, 256);
  EXPECT_EQ(arc.base_hsiradius, 256);
  EXPECT_EQ(rose.hsiradius, 256);
  EXPECT_EQ(arc.hsiradius, 512);
  EXPECT_EQ(rose.roseradius, 236);
  EXPECT_EQ(arc.roseradius, 473);
  EXPECT_EQ(rose.markersradius, 259);
  EXPECT_EQ(arc.markersradius, 518);
}

TEST(Layout, MapRangeWrapsBothWays) {
  EXPECT_EQ(map_range_nm(2), 40);
  EXPECT_EQ(map_range_nm(7), 40);
  EXPECT_EQ(map_range_nm(-1), 160);
  EXPECT_EQ(map_range_nm(0), 10);
}

TEST(Layout, FontSizes) {
  plat::init_text();
  const Fonts f = load_fonts();
  const std::pair<const plat::Font*, int> cases[] = {
      {&f.font_ias, 47},   {&f.font_ias_unit, 28}, {&f.font_alt_h, 32},   {&f.font_alt_th, 47},
      {&f.font_hotkey, 19}, {&f.font_fpm, 27},     {&f.font_small, 11},   {&f.font_bottom, 47},
      {&f.font_crs_hdg, 35}, {&f.font_knob, 33}};
  for (auto [font, px] : cases) {
    EXPECT_TRUE(font->valid());
    EXPECT_EQ(font->pixel_size(), px);
  }
  EXPECT_EQ(load_font("no-such-font.ttf", 3.9).pixel_size(), 8);
}

TEST(Layout, WindowedSizeFitsTheDesktop) {
  const std::tuple<int, int, int, int> cases[] = {
      {3840, 2160, 720, 1280}, {1920, 1080, 607, 1080}, {800, 600, 337, 600}, {0, 0, 720, 1280}};
  for (auto [dw, dh, w, h] : cases) {
    const WindowSize s = windowed_size(dw, dh);
    EXPECT_EQ(s.w, w) << dw << "x" << dh;
    EXPECT_EQ(s.h, h) << dw << "x" << dh;
  }
}
