#include "platform/text_fit.hpp"

#include <gtest/gtest.h>

namespace plat {
namespace {

class TextFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(init_text()); }
};

TEST_F(TextFit, LargestSizeThatFitsDownToTheFloorThenClipped) {
  const Font f = open_font({}, TEST_SOURCE_DIR, 30);
  ASSERT_TRUE(f.valid());
  const std::string text = "ATTITUDE FAIL";
  const int w = f.text_width(text);
  EXPECT_EQ(&fit_font(f, text, w), &f);  // fits as it is
  for (int max_w : {w - 1, w * 2 / 3, w / 2 + 5}) {
    SCOPED_TRACE(max_w);
    const Font& g = fit_font(f, text, max_w);
    EXPECT_LE(g.text_width(text), max_w);
    EXPECT_GT(f.at_size(g.pixel_size() + 1).text_width(text), max_w);  // and the largest that does
    EXPECT_EQ(g.source(), f.source());
  }
  EXPECT_EQ(fit_font(f, text, 1).pixel_size(), legible_floor(f));
  EXPECT_EQ(fit_font(f, text, w / 2, f.height() / 2).pixel_size(), legible_floor(f));  // height fits too

  // Below the floor the text is clipped to its box; where it landed is reported.
  Image img(200, 60);
  img.clear();
  std::vector<FittedText> seen;
  set_fit_observer([&](const FittedText& t) { seen.push_back(t); });
  const Rect box{20, 10, 30, 40};
  draw_text_fit(img, f, text, Color(255, 255, 255), 20, 30, Anchor::MidLeft, box);
  set_fit_observer(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_GT(seen[0].ink.right(), box.right());
  EXPECT_EQ(ink_rect(img, 0, 0).right(), box.right());
}

TEST_F(TextFit, RowSharesKeepWidthsThatFitAndShareTheRestByWidth) {
  EXPECT_EQ(row_shares({30, 50}, 10, 90), (std::vector<int>{30, 50}));
  EXPECT_EQ(row_shares({30, 60}, 10, 55), (std::vector<int>{15, 30}));
  EXPECT_EQ(row_shares({30, 60}, 10, 5), (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace plat
