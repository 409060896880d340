#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace plat {
namespace {

namespace fs = std::filesystem;

class Text : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(init_text()); }
  static Font any_font(int px = 20) { return open_font({}, TEST_SOURCE_DIR, px); }
};

TEST_F(Text, FindsArialOrItsMetricAliasButNotAnUnknownFamily) {
  const std::string arial = find_system_font("Arial", true);
  ASSERT_FALSE(arial.empty());
  EXPECT_TRUE(fs::exists(arial));
  EXPECT_TRUE(find_system_font("No Such Family Anywhere", false).empty());
}

TEST_F(Text, OpenFontFallsBack) {
  // Missing files and a file that exists but is no font are both passed over.
  const Font f = open_font({"fonts/missing.ttf", "CMakeLists.txt"}, TEST_SOURCE_DIR, 18);
  ASSERT_TRUE(f.valid());
  EXPECT_EQ(f.pixel_size(), 18);
  EXPECT_TRUE(fs::exists(f.source()));
  // An unknown family still ends at the default sans.
  EXPECT_TRUE(open_font({}, TEST_SOURCE_DIR, 18, "No Such Family Anywhere").valid());
}

TEST_F(Text, OpenFontTakesTheFirstUsableCandidate) {
  const std::string path = find_system_font("Arial", false);
  ASSERT_FALSE(path.empty());
  const Font f = open_font({"missing.ttf", path}, TEST_SOURCE_DIR, 16, "No Such Family");
  ASSERT_TRUE(f.valid());
  EXPECT_EQ(f.source(), path);
}

TEST_F(Text, RenderDrawsCachedGlyphs) {
  const Font f = any_font();
  ASSERT_TRUE(f.valid());
  const Image& a = f.render("Hello 123", Color(255, 255, 0));
  EXPECT_EQ(a.width(), f.text_width("Hello 123"));
  EXPECT_GT(a.height(), 0);
  int opaque = 0, partial = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const Color p = a.pixel(x, y);
      if (p.a == 255) {
        ++opaque;
        EXPECT_EQ(p, Color(255, 255, 0));
      }
      partial += p.a > 0 && p.a < 255;
    }
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(partial, 0);  // anti-aliased edges
  EXPECT_EQ(&f.render("Hello 123", Color(255, 255, 0)), &a);
  EXPECT_NE(&f.render("Hello 123", Color(255, 0, 0)), &a);
  EXPECT_EQ(f.cache_size(), 2u);
}

TEST_F(Text, CacheStaysBoundedWithLiveReadouts) {
  const Font f = any_font();
  const Image& label = f.render("ALT", Color(255, 255, 255));
  const int label_w = label.width();
  for (int v = 0; v < 3 * static_cast<int>(Font::CACHE_LIMIT); ++v) {
    f.render(std::to_string(v), Color(255, 255, 255));
    if (v % 100 == 0) {
      EXPECT_EQ(&f.render("ALT", Color(255, 255, 255)), &label);  // in use: kept
    }
  }
  EXPECT_LE(f.cache_size(), 2 * Font::CACHE_LIMIT);
  EXPECT_EQ(label.width(), label_w);
}

// Long texts from outside are cut to whole characters that fit their space, and a stream
// of new long texts keeps the cache within its byte budget, not only its entry count.
TEST_F(Text, LongTextsAreCutAndTheCacheIsBoundedByBytes) {
  const Font f = any_font();
  const Color white(255, 255, 255);
  const std::string wide(420, 'W');
  const Image& cut = f.render(wide, white, 300);
  EXPECT_LE(cut.width(), 300);
  EXPECT_GT(cut.width(), 300 - f.text_width("WW"));
  EXPECT_EQ(f.fit_prefix("abc", 1000), "abc");
  EXPECT_EQ(f.fit_prefix("abc", 0), "");
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xc3\xa9";   // é, two bytes each
  const std::string_view fit = f.fit_prefix(accents, 120);
  EXPECT_GT(fit.size(), 0u);
  EXPECT_EQ(fit.size() % 2, 0u);                           // never half a character
  EXPECT_LE(f.text_width(fit), 120);

  Image canvas(200, 40);
  EXPECT_LE(draw_text(canvas, f, wide, white, 0, 0, Anchor::TopLeft).w, 200);

  const size_t widest_entry = 4u * Font::MAX_TEXT_WIDTH * f.height() + 8 + 4096;
  for (int i = 0; i < 300; ++i) f.render(std::to_string(i) + wide, white);
  EXPECT_LE(f.cache_bytes(), 2 * (Font::CACHE_GEN_BYTES + Font::KEEP_RENDERS * widest_entry));
  EXPECT_LT(f.cache_size(), 300u);
}

// Never-repeating texts spread over many fonts (a program's dozen faces and the sizes made
// for fitting) stay near one process-wide budget, not a per-font one times the fonts.
TEST_F(Text, AllFontsTogetherStayNearOneBudget) {
  const Font base = any_font();
  std::vector<const Font*> fonts;
  for (int px = 12; px < 36; px += 2) fonts.push_back(&base.at_size(px));
  const Color white(255, 255, 255);
  const int width = 400;
  const size_t widest_entry = 4u * width * fonts.back()->height() + 8 + 512;
  for (int i = 0; i < 4000; ++i)
    fonts[i % fonts.size()]->render("W" + std::to_string(i) + std::string(60, 'W'), white, width);
  EXPECT_LE(Font::all_cache_bytes(),
            Font::ALL_CACHES_BYTES + fonts.size() * 2 * Font::KEEP_RENDERS * widest_entry);
  size_t sum = 0;
  for (const Font* f : fonts) sum += f->cache_bytes();
  EXPECT_LE(sum, Font::all_cache_bytes());   // every cached text is counted
}

TEST_F(Text, RenderAppliesColourAlpha) {
  const Font f = any_font();
  const Image& img = f.render("I", Color(255, 255, 255, 100));
  int max_alpha = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) max_alpha = std::max<int>(max_alpha, img.pixel(x, y).a);
  EXPECT_EQ(max_alpha, 100);
}

TEST_F(Text, EmptyTextIsZeroWideAndFontHigh) {
  const Font f = any_font();
  const Image& e = f.render("", Color(255, 255, 255));
  EXPECT_EQ(e.width(), 0);
  EXPECT_EQ(e.height(), f.height());
  EXPECT_EQ(f.text_width(""), 0);
}

// Cairo cannot make an image over 32767 pixels wide: such a text must come back empty and
// draw nothing rather than write into an image that was never made.
// A text wider than a Cairo image can be is cut to what fits before it is rendered; an
// image too large to make still comes out empty rather than half-made.
TEST_F(Text, TextWiderThanAnImageCanBeIsCutToFit) {
  const Font f = any_font(20);
  const Image& img = f.render(std::string(2000, 'W'), Color(255, 255, 255));
  EXPECT_FALSE(img.empty());
  EXPECT_LE(img.width(), Font::MAX_TEXT_WIDTH);
  Image dst(100, 40);
  EXPECT_LE(draw_text(dst, f, std::string(2000, 'W'), Color(255, 255, 255), 50, 20).w, 100);
  EXPECT_EQ(cairo_status(dst.cr()), CAIRO_STATUS_SUCCESS);

  const Image huge(40000, 10);
  EXPECT_TRUE(huge.empty());
  EXPECT_EQ(huge.width(), 0);
}

TEST_F(Text, InvalidFontRendersNothing) {
  const Font f;
  EXPECT_FALSE(f.valid());
  EXPECT_TRUE(f.render("x", Color(1, 2, 3)).empty());
  Image dst(10, 10);
  EXPECT_EQ(draw_text(dst, f, "x", Color(1, 2, 3), 5, 5).w, 0);
}

TEST(Anchor, PlacesTheNamedPoint) {
  struct Case { Anchor a; Rect want; };
  // A 7 x 5 rectangle anchored at (20, 30); centres use integer halves (3 and 2).
  const Case cases[] = {
      {Anchor::Center, {17, 28, 7, 5}},     {Anchor::MidLeft, {20, 28, 7, 5}},
      {Anchor::MidRight, {13, 28, 7, 5}},   {Anchor::MidTop, {17, 30, 7, 5}},
      {Anchor::MidBottom, {17, 25, 7, 5}},  {Anchor::TopLeft, {20, 30, 7, 5}},
      {Anchor::TopRight, {13, 30, 7, 5}},   {Anchor::BottomLeft, {20, 25, 7, 5}},
      {Anchor::BottomRight, {13, 25, 7, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(anchored_rect(7, 5, 20, 30, c.a), c.want) << static_cast<int>(c.a);
}

TEST_F(Text, DrawTextBlitsAtTheAnchoredRect) {
  const Font f = any_font();
  Image dst(200, 60);
  const Rect r = draw_text(dst, f, "W", Color(255, 255, 255), 100, 30, Anchor::Center);
  EXPECT_EQ(r, anchored_rect(f.text_width("W"), f.height(), 100, 30, Anchor::Center));
  int inside = 0, outside = 0;
  for (int y = 0; y < dst.height(); ++y)
    for (int x = 0; x < dst.width(); ++x)
      (x >= r.x && x < r.right() && y >= r.y && y < r.bottom() ? inside : outside) +=
          dst.pixel(x, y).a > 0;
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace plat
