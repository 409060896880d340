// Menu overlay and hotkey column: row and key geometry, texts and lit keys, and the
// three menu_state compositions of the lower half.
#include <gtest/gtest.h>

#include "hsi_support.hpp"
#include "portrait/hsi/menu.hpp"

using namespace pelion;
using namespace pelion::test;

namespace {

const Rect HSI{0, 640, 720, 640};

}  // namespace

TEST(Menu, OverlayRowsAndTexts) {
  const MenuGeometry m = menu_geometry(SCREEN_RECT);
  const int tops[] = {665, 799, 933, 1067, 1201};
  for (int i = 0; i < MENU_ROWS; ++i) EXPECT_EQ(m.rows[i], (Rect{378, tops[i], 321, 54})) << i;
  EXPECT_EQ(m.text_inset, 19);

  auto rows = menu_rows(0, true, 2);
  EXPECT_EQ(rows[0].value, "InHG");
  EXPECT_EQ(rows[1].value, "ENABLED");
  EXPECT_EQ(rows[4].label, "DECLTR LVL");
  EXPECT_EQ(rows[4].value, "2");
  EXPECT_TRUE(rows[2].label.empty() && rows[3].value.empty());
  rows = menu_rows(1, false, 4);
  EXPECT_EQ(rows[0].value, "Mb");
  EXPECT_EQ(rows[1].value, "DISABLED");
}

TEST(Menu, SelectedValueTurnsPurple) {
  auto purple_in_row = [](long long selected, int row) {
    plat::Image img = blank_screen();
    draw_menu_overlay(img, SCREEN_RECT, fonts().font_ias_unit, 0, true, 3, selected);
    return count_colour(img, menu_geometry(SCREEN_RECT).rows[row], MENU_SELECTED);
  };
  EXPECT_GT(purple_in_row(4, 4), 20);
  EXPECT_EQ(purple_in_row(0, 4), 0);
  EXPECT_GT(purple_in_row(0, 0), 20);
  // Rows 2 and 3 have no value to highlight.
  for (int row = 0; row < MENU_ROWS; ++row) EXPECT_EQ(purple_in_row(2, row), 0) << row;
}

TEST(Menu, HotkeyKeysAndLitRule) {
  const HotkeyGeometry g = hotkey_geometry(HSI);
  EXPECT_EQ(g.column, (Rect{699, 642, 21, 638}));
  const int tops[] = {661, 782, 903, 1024, 1145};
  for (int i = 0; i < HOTKEY_KEYS; ++i) EXPECT_EQ(g.keys[i], (Rect{699, tops[i], 21, 121})) << i;

  EXPECT_EQ(selected_hotkey(0, 2), 4);
  EXPECT_EQ(selected_hotkey(1, 5), 1);   // only exactly 2 means baro
  struct Case {
    long long selected, mins;
    std::array<bool, 5> lit;
  };
  const Case cases[] = {{2, 1, {false, true, true, false, false}},
                        {0, 1, {true, true, true, false, false}},
                        {2, 2, {false, false, true, false, false}},
                        {4, 0, {false, false, true, false, true}}};
  for (const Case& c : cases)
    for (int k = 0; k < HOTKEY_KEYS; ++k)
      EXPECT_EQ(hotkey_lit(k, c.selected, c.mins), c.lit[k]) << c.selected << " " << c.mins << " key " << k;
  EXPECT_EQ(hotkey_texts(1)[2], "ARC");
  EXPECT_EQ(hotkey_texts(7)[2], "360");
}

TEST(Menu, HotkeyRowsOnScreen) {
  plat::Image img = blank_screen();
  draw_hotkey_menu(img, HSI, fonts().font_hotkey, 0, 1, 2);
  // Lit: key 0 (selected, no text) and key 2 (always); key 1 dark with MINS_enabled 2.
  const Color expect[] = {HOTKEY_LIT, HOTKEY_BLUE, HOTKEY_LIT, HOTKEY_BLUE, HOTKEY_BLUE};
  const int tops[] = {661, 782, 903, 1024, 1145};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(same_rgb(img.pixel(700, tops[i] + 2), expect[i])) << i;
    EXPECT_TRUE(same_rgb(img.pixel(700, tops[i] - 1), i == 0 ? HOTKEY_BLUE : expect[i - 1])) << i;
  }
  EXPECT_EQ(count_colour(img, {699, 661, 21, 121}, HOTKEY_BLUE), 0);   // no letters on key 0
  EXPECT_GT(count_colour(img, {699, 903, 21, 121}, HOTKEY_BLUE), 40);  // A, R, C in blue on green
  EXPECT_GT(count_colour(img, {699, 782, 21, 121}, HOTKEY_LIT), 30);   // M, I, N in green on blue
  EXPECT_TRUE(same_rgb(img.pixel(705, 645), HOTKEY_BLUE));             // column from y 642
  EXPECT_TRUE(same_rgb(img.pixel(705, 640), BG));
}

TEST(Menu, MenuStateChoosesTheLowerHalf) {
  struct Probe {
    int x, y;
    const char* what;
  };
  const Probe hsi_probes[] = {{705, 650, "hotkey column"}, {50, 1250, "bezel strip"}, {360, 700, "heading box"}};
  const Probe menu_probe{690, 1210, "menu row"};
  for (long long state : {0, 1, 2}) {
    const plat::Image img = render_without_map(state_with("menu_state=" + std::to_string(state)));
    for (const Probe& p : hsi_probes) EXPECT_EQ(!same_rgb(img.pixel(p.x, p.y), BG), state == 0) << p.what << state;
    EXPECT_EQ(!same_rgb(img.pixel(menu_probe.x, menu_probe.y), BG), state == 1) << state;
    // The rose's north tick only with the HSI.
    EXPECT_EQ(same_rgb(img.pixel(360, 960 - 230), WHITE), state == 0) << state;
  }
}
