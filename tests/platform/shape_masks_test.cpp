// Smooth shapes drawn again from their cached coverage masks must give exactly the pixels
// Cairo gives when it draws them itself.
#include "platform/shape_masks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "platform/canvas.hpp"

namespace {

using plat::Color;
using plat::Image;
using plat::PointF;
using plat::Rect;

constexpr int W = 96, H = 80;

// Stripes of two colours, one of them translucent, so blending errors show.
void background(Image& img) {
  img.clear(Color(20, 40, 90));
  for (int x = 0; x < W; x += 8) img.fill_rect({x, 0, 4, H}, Color(200, 120, 30, 140));
}

struct Case {
  std::string name;
  std::function<void(Image&, Color)> draw;
};

std::vector<Case> cases() {
  const std::vector<PointF> star{{48.3, 4.7}, {60.1, 70.2}, {10.6, 28.9}, {86.2, 30.4}, {30.5, 72.8}};
  return {
      {"polygon", [star](Image& i, Color c) { i.polygon(star, c); }},
      {"outline", [star](Image& i, Color c) { i.polygon_outline(star, c, 2.5); }},
      {"ring", [](Image& i, Color c) { i.circle({47.3, 40.6}, 30.2, c, 3); }},
      {"disc", [](Image& i, Color c) { i.circle({47.3, 40.6}, 30.2, c); }},
      {"arc", [](Image& i, Color c) { i.arc({8.5, 6.2}, 70, 60, 0.3, 2.9, c, 4); }},
      {"rounded", [](Image& i, Color c) { i.rounded_rect({10, 12, 70, 50}, 9.5, c, 3); }},
      {"ticks",
       [](Image& i, Color c) {
         std::vector<std::pair<PointF, PointF>> segs;
         for (int d = 0; d < 360; d += 15) {
           const double a = d * std::numbers::pi / 180;
           segs.push_back({{48 + 20 * std::cos(a), 40 + 20 * std::sin(a)}, {48 + 36 * std::cos(a), 40 + 36 * std::sin(a)}});
         }
         i.segments(segs, c, 3);
       }},
  };
}

bool same_pixels(const Image& a, const Image& b) {
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.data() + y * a.stride(), b.data() + y * b.stride(), static_cast<size_t>(a.width()) * 4) != 0)
      return false;
  return true;
}

// Draws each shape onto a fresh canvas the first time (Cairo itself) and again once its
// mask exists, under each kind of clip and a shifted origin, opaque and translucent.
TEST(ShapeMasks, RepeatsMatchCairoExactly) {
  const std::vector<std::pair<std::string, std::function<void(Image&)>>> setups = {
      {"no clip", [](Image&) {}},
      {"rect clip", [](Image& i) { i.push_clip(Rect{20, 10, 50, 45}); }},
      {"two rect clips", [](Image& i) { i.push_clip(Rect{5, 5, 80, 60}), i.push_clip(Rect{30, 0, 40, 70}); }},
      {"circle clip", [](Image& i) { i.push_clip_circle({50, 40}, 25); }},
      {"shifted", [](Image& i) { cairo_translate(i.cr(), 3, -2); }},
      {"turned", [](Image& i) { cairo_rotate(i.cr(), 0.1); }},
  };
  for (const Color colour : {Color(240, 240, 240), Color(0, 220, 255, 128)}) {
    for (const auto& [setup_name, setup] : setups) {
      for (const Case& c : cases()) {
        SCOPED_TRACE(c.name + ", " + setup_name + ", alpha " + std::to_string(colour.a));
        plat::shape_masks::clear();
        auto fresh = [&] {
          Image img(W, H);
          background(img);
          img.set_antialias(true);
          setup(img);
          return img;
        };
        Image cairo_drawn = fresh();
        c.draw(cairo_drawn, colour);   // first sighting: Cairo draws
        for (int i = 0; i < 7; ++i) {   // the eighth makes the mask
          Image scratch = fresh();
          c.draw(scratch, colour);
        }
        Image from_mask = fresh();
        c.draw(from_mask, colour);
        EXPECT_TRUE(same_pixels(cairo_drawn, from_mask));
        if (setup_name != "circle clip") {
          EXPECT_GT(plat::shape_masks::bytes(), 0u) << "no mask was made";
        }
      }
    }
  }
}

// Plain drawing never makes masks, and a stream of ever-new shapes seen often enough to
// be cached stays within the budget.
TEST(ShapeMasks, PlainMakesNoneAndManyStayWithinTheBudget) {
  plat::shape_masks::clear();
  Image img(400, 400);
  for (int i = 0; i < 5; ++i) img.circle({200, 200}, 150, Color(255, 255, 255), 2);
  EXPECT_EQ(plat::shape_masks::bytes(), 0u);
  img.set_antialias(true);
  std::size_t highest = 0;
  for (int r = 0; r < 600; ++r) {
    for (int i = 0; i < 8; ++i) img.circle({200, 200}, 20 + r * 0.3, Color(255, 255, 255));
    highest = std::max(highest, plat::shape_masks::bytes());
  }
  EXPECT_GT(highest, 0u);
  EXPECT_LE(highest, plat::shape_masks::BUDGET);
  plat::shape_masks::clear();
}

}  // namespace
