#include "portrait/hsi/menu.hpp"

#include <vector>

#include "portrait/model/state.hpp"

namespace pelion {

std::array<MenuRow, MENU_ROWS> menu_rows(long long baro_mode, bool vspeeds_enabled, long long decltr_level) {
  return {{{"BARO", baro_mode == 0 ? "InHG" : "Mb"},
           {"VSPEEDS", vspeeds_enabled ? "ENABLED" : "DISABLED"},
           {"", ""},
           {"", ""},
           {"DECLTR LVL", std::to_string(decltr_level)}}};
}

MenuGeometry menu_geometry(Rect s) {
  const int aw = trunc_int(s.w * 0.4 * 1.2), ah = trunc_int(s.h * 0.5);
  const Rect area{s.right() - aw, s.centery(), aw, ah};
  const int g = trunc_int(ah * 0.02);
  const int full = (ah - 6 * g) / 5;
  const int row_h = full / 2 - 2, row_w = aw - 2 * g;
  const int top_inset = trunc_int(ah * 0.04);
  const int gap = (ah - 2 * top_inset - 5 * row_h) / 4;
  MenuGeometry m;
  m.text_inset = trunc_int(row_w * 0.06);
  const int left = area.x + trunc_int(aw * 0.01);
  for (int i = 0; i < MENU_ROWS; ++i) m.rows[i] = {left, area.y + top_inset + i * (row_h + gap), row_w, row_h};
  return m;
}

std::array<std::string, HOTKEY_KEYS> hotkey_texts(long long arc_mode) {
  return {"", "MIN", arc_mode == 1 ? "ARC" : "360", "GPSS", "BARO"};
}

long long selected_hotkey(long long hotkey_index, long long right_knob_mode) {
  return right_knob_mode == 2 ? 4 : hotkey_index;
}

bool hotkey_lit(int key, long long selected_key, long long mins_enabled) {
  return key == selected_key || key == 2 || (key == 1 && mins_enabled == 1);
}

HotkeyGeometry hotkey_geometry(Rect p) {
  HotkeyGeometry g;
  const int w = trunc_int(p.w * 0.03), top = p.y + 2;
  g.column = {p.right() - w, top, w, p.bottom() - top};
  const int mt = trunc_int(g.column.h * 0.03), mb = trunc_int(g.column.h * 0.02);
  const int kh = (g.column.h - mt - mb) / HOTKEY_KEYS;
  for (int i = 0; i < HOTKEY_KEYS; ++i) g.keys[i] = {g.column.x, g.column.y + mt + i * kh, w, kh};
  return g;
}

void draw_menu_overlay(plat::Image& screen, Rect screen_rect, const plat::Font& font, long long baro_mode,
                       bool vspeeds_enabled, long long decltr_level, long long menu_selected) {
  const MenuGeometry m = menu_geometry(screen_rect);
  const auto rows = menu_rows(baro_mode, vspeeds_enabled, decltr_level);
  for (int i = 0; i < MENU_ROWS; ++i) {
    const Rect r = m.rows[i];
    screen.rounded_rect(r, 8, MENU_ROW_FILL);
    screen.rounded_rect(r, 8, MENU_ROW_OUTLINE, 2);
    if (rows[i].label.empty()) continue;
    const plat::Image& label = font.render(rows[i].label, WHITE);
    screen.blit(label, r.x + m.text_inset, r.y + r.h / 2 - label.height() / 2);
    const plat::Image& value = font.render(rows[i].value, i == menu_selected ? MENU_SELECTED : MENU_VALUE);
    screen.blit(value, r.right() - m.text_inset - value.width(), r.y + r.h / 2 - value.height() / 2);
  }
}

namespace {

// The letters of a key stacked top to bottom, each centred on the key, the stack
// centred on the key's middle.
void draw_vertical_text(plat::Image& screen, Rect key, const plat::Font& font, const std::string& text, Color c) {
  std::vector<const plat::Image*> letters;
  for (char ch : text) letters.push_back(&font.render(std::string(1, ch), c));
  const int gap = trunc_int(key.h * 0.02);
  int total = gap * (static_cast<int>(letters.size()) - 1);
  for (const auto* l : letters) total += l->height();
  int y = key.centery() - total / 2;
  for (const auto* l : letters) {
    screen.blit(*l, key.centerx() - l->width() / 2, y);
    y += l->height() + gap;
  }
}

}  // namespace

void draw_hotkey_menu(plat::Image& screen, Rect parent, const plat::Font& font, long long selected_key,
                      long long arc_mode, long long mins_enabled) {
  const HotkeyGeometry g = hotkey_geometry(parent);
  screen.fill_rect(g.column, HOTKEY_BLUE);
  const auto texts = hotkey_texts(arc_mode);
  for (int i = 0; i < HOTKEY_KEYS; ++i) {
    const bool lit = hotkey_lit(i, selected_key, mins_enabled);
    if (lit) screen.fill_rect(g.keys[i], HOTKEY_LIT);
    if (!texts[i].empty()) draw_vertical_text(screen, g.keys[i], font, texts[i], lit ? HOTKEY_BLUE : HOTKEY_LIT);
  }
}

}  // namespace pelion
