#pragma once
// The two menu surfaces, both driven by state from the bridge: the menu overlay of five
// setting rows in the lower right (instead of the HSI), and the hotkey column of five
// vertical-lettered keys along the right edge of the HSI half.
#include <array>
#include <string>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color MENU_ROW_FILL{40, 80, 160, 220};
inline constexpr Color MENU_ROW_OUTLINE{140, 100, 220};
inline constexpr Color MENU_VALUE{0, 220, 220};
inline constexpr Color MENU_SELECTED{160, 0, 220};
inline constexpr Color HOTKEY_BLUE{32, 33, 94};
inline constexpr Color HOTKEY_LIT{0, 200, 0};
inline constexpr int MENU_ROWS = 5, HOTKEY_KEYS = 5;

struct MenuRow {
  std::string label, value;   // both empty on the two unused rows
};
std::array<MenuRow, MENU_ROWS> menu_rows(long long baro_mode, bool vspeeds_enabled, long long decltr_level);

struct MenuGeometry {
  std::array<Rect, MENU_ROWS> rows;
  int text_inset = 0;
};
MenuGeometry menu_geometry(Rect screen_rect);

// Text of each hotkey, top to bottom; key 2 follows the HSI presentation.
std::array<std::string, HOTKEY_KEYS> hotkey_texts(long long arc_mode);
// The key shown selected: hotkey_index, or 4 (BARO) whenever the right knob sets the baro.
long long selected_hotkey(long long hotkey_index, long long right_knob_mode);
// Lit: the selected key, the ARC/360 key always, and MIN while MINS_enabled is exactly 1.
bool hotkey_lit(int key, long long selected_key, long long mins_enabled);

struct HotkeyGeometry {
  Rect column;
  std::array<Rect, HOTKEY_KEYS> keys;
};
HotkeyGeometry hotkey_geometry(Rect parent);

void draw_menu_overlay(plat::Image& screen, Rect screen_rect, const plat::Font& font, long long baro_mode,
                       bool vspeeds_enabled, long long decltr_level, long long menu_selected);
void draw_hotkey_menu(plat::Image& screen, Rect parent, const plat::Font& font, long long selected_key,
                      long long arc_mode, long long mins_enabled);

}  // namespace pelion
