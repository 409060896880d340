// The knob UI's views: menu strip, setup page, messages page and backlight overlay, probed
// at the points their geometry gives, plus a few whole-frame references.
#include <gtest/gtest.h>

#include "hsi/render_probe.hpp"
#include "standby/layout/layout.hpp"
#include "support/golden.hpp"
#include "support/model_fixture.hpp"

namespace ostra {
namespace {

using namespace ui_geom;
using plat::Anchor;
using probe::at;
using probe::text_at;

constexpr Color TILE_FILL{30, 34, 40};
constexpr Color TILE_SELECTED{18, 52, 68};
constexpr Color TRACK{70, 70, 75};
constexpr Color PAGE_BG{16, 16, 18};

class UIDraw : public testing::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    m().connected = true;
  }
  void TearDown() override {
    set_panel_size(480, 320);  // the layout is process-wide
    ModelTest::TearDown();
  }
  void press(const std::vector<const char*>& words) {
    for (const char* w : words) m().command(w);
  }
  const plat::Image& frame() {
    canvas = plat::Image(OSTRA_W, OSTRA_H);
    m().draw(canvas);
    return canvas;
  }
  plat::Rect tile(int k) const { return menu_tile(k, menu_strip(OSTRA_W)); }
  ::testing::AssertionResult label_on_tile(const plat::Image& f, int k, const char* label, Color bg) {
    const plat::Rect t = tile(k);
    return text_at(f, m().f_small, label, WHITE, {double(t.centerx()), double(t.y + S(3))}, Anchor::MidTop, bg);
  }
  plat::Image canvas;
};

TEST_F(UIDraw, MenuStripScrollsToItemsFourToSeven) {
  m().nav_src = "VLOC1";
  m().obs = 10;
  press({"encoderpress"});
  auto f = frame().copy();
  const plat::Rect track = scroll_track(menu_strip(OSTRA_W), OSTRA_W);
  const char* first[] = {"Back", "Heading", "Altitude", "PFD"};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(label_on_tile(f, k, first[k], k == 0 ? TILE_SELECTED : TILE_FILL)) << k;
  EXPECT_EQ(f.pixel(track.x, track.y), WHITE);  // thumb at the left end
  EXPECT_EQ(f.pixel(track.right() - 1, track.y), TRACK);

  press({"encoderright", "encoderright", "encoderright", "encoderright", "encoderright", "encoderright"});
  f = frame().copy();
  const char* last[] = {"PFD", "Course", "OBS", "Setup"};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(label_on_tile(f, k, last[k], k == 3 ? TILE_SELECTED : TILE_FILL)) << k;
  EXPECT_EQ(f.pixel(tile(3).x, tile(3).y), CYAN);       // the selected tile's outline
  EXPECT_EQ(f.pixel(tile(2).x, tile(2).y), Color(85, 88, 95));
  const int thumb_w = std::max(S(10), track.w * 4 / 7);
  EXPECT_EQ(f.pixel(track.right() - 1, track.y), WHITE);  // thumb at the right end
  EXPECT_EQ(f.pixel(track.right() - thumb_w, track.y), WHITE);
  EXPECT_EQ(f.pixel(track.right() - thumb_w - 1, track.y), TRACK);
  // The PFD item shows a picture of the PFD page: sky over ground.
  const plat::Rect t0 = tile(0);
  EXPECT_EQ(f.pixel(t0.centerx(), t0.centery() + S(2) + 2), SKY);
  EXPECT_EQ(f.pixel(t0.centerx() - S(10), t0.centery() + S(2) + S(20) - 3), GROUND);
  EXPECT_TRUE(text_at(f, m().f_med, "010\u00B0", CYAN, {double(tile(2).centerx()), double(tile(2).centery() + S(3) - S(4.2))},
                      Anchor::MidTop, TILE_FILL));
}

TEST_F(UIDraw, EditedTileIsBlackOnCyanUntilThePressThatEndsIt) {
  m().sel_hdg = 124.4;
  press({"encoderpress", "encoderright", "encoderpress"});
  ASSERT_EQ(m().ui().mode, UIMode::EDIT);
  const plat::Rect t = tile(1);
  const plat::Rect box{t.x + S(4), t.centery(), t.w - S(8), S(16)};
  auto f = frame().copy();
  EXPECT_EQ(f.pixel(box.x, box.y), CYAN);
  EXPECT_EQ(f.pixel(box.right() - 1, box.bottom() - 1), CYAN);
  EXPECT_TRUE(text_at(f, m().f_med, "124\u00B0", BLACK, {double(box.centerx()), double(box.centery())},
                      Anchor::Center, CYAN));

  press({"encoderpress"});
  f = frame().copy();
  EXPECT_EQ(f.pixel(box.x, box.y), TILE_SELECTED);
  EXPECT_TRUE(text_at(f, m().f_med, "124\u00B0", CYAN, {double(t.centerx()), double(t.centery() + S(3) - S(4.2))},
                      Anchor::MidTop, TILE_SELECTED));
}

TEST_F(UIDraw, SetupPageRowsScrollWhenTheCursorReachesBack) {
  m().brg1 = "";  // an empty text from a datagram shows an empty value box
  press({"encoderpress", "encoderright", "encoderright", "encoderright", "encoderright", "encoderpress"});
  ASSERT_EQ(m().ui().mode, UIMode::SETUP);
  auto label_at = [&](const plat::Image& f, int n, const char* label) {
    const plat::Rect r = setup_row(n, OSTRA_W);
    return text_at(f, m().f_small, label, WHITE, {double(r.x + S(4)), double(r.centery())}, Anchor::MidLeft, PAGE_BG);
  };
  auto f = frame().copy();
  EXPECT_TRUE(text_at(f, m().f_med, "Setup", WHITE, {OSTRA_W / 2.0, double(S(22) / 2)}, Anchor::Center,
                      Color(40, 44, 50)));
  const char* top[] = {"Bearing Pointer 1", "Bearing Pointer 2", "Baro Units", "Bug Source", "Monitor Select"};
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(label_at(f, n, top[n])) << n;
  const plat::Rect r0 = setup_row(0, OSTRA_W);
  const plat::Rect box0{r0.centerx(), r0.y, r0.w / 2, r0.h};
  EXPECT_EQ(f.pixel(box0.x, box0.y), CYAN);  // selected value box outline
  const int in = S(2);  // inside the selected outline
  EXPECT_EQ(probe::count(f, {box0.x + in, box0.y + in, box0.w - 2 * in, box0.h - 2 * in}, CYAN), 0);
  const plat::Rect r1 = setup_row(1, OSTRA_W);
  EXPECT_TRUE(text_at(f, m().f_med, "None", CYAN, {double(r1.centerx() + r1.w / 4), double(r1.centery())},
                      Anchor::Center, TILE_FILL));

  for (int i = 0; i < 5; ++i) press({"encoderright"});
  f = frame().copy();
  const char* bottom[] = {"Bearing Pointer 2", "Baro Units", "Bug Source", "Monitor Select", "Back"};
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(label_at(f, n, bottom[n])) << n;
  const plat::Rect back = setup_row(4, OSTRA_W);
  EXPECT_EQ(f.pixel(back.x, back.y), CYAN);  // Back is outlined whole, selected

  // Editing Baro Units: its value black on a cyan box.
  press({"encoderleft", "encoderleft", "encoderleft", "encoderpress"});
  ASSERT_EQ(m().ui().mode, UIMode::SETUP_EDIT);
  f = frame().copy();
  const plat::Rect r2 = setup_row(2, OSTRA_W);
  EXPECT_TRUE(text_at(f, m().f_med, "IN", BLACK, {double(r2.centerx() + r2.w / 4), double(r2.centery())},
                      Anchor::Center, CYAN));
}

TEST_F(UIDraw, BacklightBarAtTenPercentIsDimmedWithTheFrame) {
  m().backlight = 20;
  press({"powerbutton", "encoderleft"});
  ASSERT_EQ(m().backlight, 10);
  const plat::Rect box = backlight_box(OSTRA_W, OSTRA_H);
  const plat::Rect bar{box.x + S(8), box.bottom() - S(10), box.w - S(16), S(5)};
  const int lit = bar.w / 10;
  // Undimmed view first: the text and the tenth of the bar.
  plat::Image ui(OSTRA_W, OSTRA_H);
  ui.clear(BLACK);
  m().ui().draw(ui);
  EXPECT_TRUE(text_at(ui, m().f_small, "BACKLIGHT  10%", WHITE, {double(box.centerx()), double(box.y + S(3))},
                      Anchor::MidTop, PAGE_BG));
  EXPECT_EQ(ui.pixel(bar.x + lit - 1, bar.y), CYAN);
  EXPECT_EQ(ui.pixel(bar.x + lit, bar.y), TRACK);
  // The whole frame, overlay included, is dimmed to 26/255.
  const auto& f = frame();
  EXPECT_TRUE(probe::near(f.pixel(bar.x + lit - 1, bar.y), Color(0, 22, 26), 1));
  EXPECT_TRUE(probe::near(f.pixel(bar.x + lit, bar.y), Color(7, 7, 7), 1));
}

TEST_F(UIDraw, MessagesPageFromItsMenuItem) {
  for (int i = 0; i < 10; ++i) m().messages.push_back("MSG " + std::to_string(i));
  m().messages[0] = "\u00C9" + std::string(59, 'X');  // 60 characters, the first two bytes long
  press({"encoderpress", "encoderright", "encoderright", "encoderright", "encoderright"});
  EXPECT_TRUE(label_on_tile(frame(), 3, "Messages", TILE_SELECTED));  // before Setup, so one step scrolled
  press({"encoderpress"});
  ASSERT_EQ(m().ui().mode, UIMode::MSG);
  auto f = frame().copy();
  auto row = [&](const plat::Image& img, int k, const std::string& text) {
    const plat::Rect line = message_line(k, OSTRA_W, m().f_small.height());
    return text_at(img, plat::fit_font(m().f_small, text, line.w), text, WHITE, {double(line.x), double(line.y)},
                   Anchor::TopLeft, PAGE_BG);
  };
  EXPECT_TRUE(text_at(f, m().f_med, "Messages", WHITE, {OSTRA_W / 2.0, double(S(22) / 2)}, Anchor::Center,
                      Color(40, 44, 50)));
  EXPECT_TRUE(row(f, 0, "\u00C9" + std::string(43, 'X')));
  EXPECT_TRUE(row(f, 7, "MSG 7"));
  EXPECT_TRUE(text_at(f, m().f_tiny, "Press to return", GREY, {OSTRA_W / 2.0, double(OSTRA_H - S(6))},
                      Anchor::MidBottom, PAGE_BG));
  // Turning on past the eighth brings the rest into view.
  for (int i = 0; i < 9; ++i) press({"encoderright"});
  f = frame().copy();
  EXPECT_TRUE(row(f, 0, "MSG 2"));
  EXPECT_TRUE(row(f, 7, "MSG 9"));
  press({"encoderpress"});
  EXPECT_EQ(m().ui().mode, UIMode::PAGE);
}

TEST(UIGeometry, FirstCharsNeverSplitACharacter) {
  EXPECT_EQ(first_chars("abc", 2), "ab");
  EXPECT_EQ(first_chars("abc", 44), "abc");
  EXPECT_EQ(first_chars("\u00E9\u00E9\u00E9", 2), "\u00E9\u00E9");
  EXPECT_EQ(first_chars("a\U0001F600b", 2), "a\U0001F600");
  EXPECT_EQ(first_chars("", 3), "");
  EXPECT_EQ(messages_first(0, 20), 0);
  EXPECT_EQ(messages_first(9, 20), 2);
  EXPECT_EQ(messages_first(30, 10), 2);  // never past the end
  EXPECT_EQ(messages_first(5, 3), 0);
  EXPECT_EQ(setup_first_row(4), 0);
  EXPECT_EQ(setup_first_row(5), 1);
}

TEST_F(UIDraw, MenuOverTheHsiPageGolden) {
  m().hdg = 47.3;
  m().trk = 52;
  m().sel_hdg = 75;
  m().brg1 = "GPS1";
  m().brg1_deg = 110;
  m().nav_src = "VLOC1";
  press({"encoderpress", "encoderright", "encoderpress"});  // editing the heading bug
  golden::expect_matches(frame(), "menu_strip_edit");
}

TEST_F(UIDraw, SetupPageGolden) {
  press({"encoderpress", "encoderright", "encoderright", "encoderright", "encoderright", "encoderpress",
         "encoderright", "encoderpress"});
  golden::expect_matches(frame(), "menu_setup_edit");
}

TEST_F(UIDraw, WideDesignWidensTheTiles) {
  set_panel_size(640, 320);
  m().rebuild_fonts();
  press({"encoderpress"});
  const auto& f = frame();
  const plat::Rect t3 = tile(3);
  EXPECT_EQ(t3.w, S((DESIGN_W - 20) / 4.0));
  EXPECT_GT(t3.w, S(75));
  EXPECT_NEAR(OSTRA_W - t3.right(), S(4), 1);  // the gap at the right as at the left
  EXPECT_TRUE(label_on_tile(f, 3, "PFD", TILE_FILL));
  EXPECT_FALSE(probe::near(f.pixel(OSTRA_W - 1, menu_strip(OSTRA_W).y + 1), BLACK));  // strip spans the canvas
}

}  // namespace
}  // namespace ostra
