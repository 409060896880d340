// The map's direct copies give the same pixels as Cairo's blit, clip included.
#include <gtest/gtest.h>

#include "../support/render.hpp"
#include "portrait/navmap/compositor.hpp"

using namespace pelion;

TEST(Compositor, MatchesBlitUnderARectangleClip) {
  const plat::Font& font = test::fonts().font_ias;
  const plat::Image& label = font.render("EGCC 59", {0, 200, 220});
  plat::Image translucent(30, 30);
  translucent.fill_rect({0, 0, 30, 30}, {255, 0, 220, 100});
  auto background = [] {
    plat::Image img(200, 120);
    img.fill({20, 20, 25});
    img.fill_rect({0, 60, 200, 60}, {200, 180, 40});
    return img;
  };
  const Rect clip{10, 20, 150, 80};
  plat::Image viaCairo = background(), direct = background();
  viaCairo.push_clip(clip);
  viaCairo.blit(label, -15, 40);
  viaCairo.blit(translucent, 140, 5);
  viaCairo.pop_clip();
  {
    Compositor out(direct, clip);
    out.over(label, -15, 40);
    out.over(make_sparse(translucent), 140, 5);
  }
  int differing = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) differing += !(viaCairo.pixel(x, y) == direct.pixel(x, y));
  EXPECT_EQ(differing, 0);
  // The sparse form of the label copies the same pixels as the label itself.
  plat::Image sparse = background();
  {
    Compositor out(sparse, clip);
    out.over(make_sparse(label), -15, 40);
    out.over(translucent, 140, 5);
  }
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) differing += !(sparse.pixel(x, y) == direct.pixel(x, y));
  EXPECT_EQ(differing, 0);
}
