// What the knob state machine shows: the menu strip, the setup page, the messages page and
// the backlight overlay. Drawn after the page and before the backlight dimming, so they dim
// with it.
#include <algorithm>
#include <cstdio>

#include "standby/layout/layout.hpp"
#include "standby/model/ostra.hpp"
#include "standby/ui/ostra_ui.hpp"

namespace ostra {

namespace {

constexpr Color STRIP_BG{12, 12, 14, 235};
constexpr Color TILE_FILL{30, 34, 40};
constexpr Color TILE_SELECTED{18, 52, 68};
constexpr Color OUTLINE{85, 88, 95};
constexpr Color TRACK{70, 70, 75};
constexpr Color PAGE_BG{16, 16, 18};
constexpr Color HEADER{40, 44, 50};

// Selected things are outlined thick in cyan, the rest thin in grey.
void outline(plat::Image& canvas, plat::Rect r, bool selected) {
  if (selected) canvas.rect_outline(r, CYAN, std::max(1, S(2)));
  else canvas.rect_outline(r, OUTLINE, std::max(1, S(1)));
}

plat::PointF centre(plat::Rect r) { return {double(r.centerx()), double(r.centery())}; }

// Background and header shared by the setup and messages pages.
void page_frame(plat::Image& canvas, const plat::Font& font, const char* title) {
  canvas.fill_rect(canvas.rect(), PAGE_BG);
  const plat::Rect header{0, 0, canvas.width(), S(22)};
  canvas.fill_rect(header, HEADER);
  blit_txt(canvas, font, title, WHITE, centre(header));
}

}  // namespace

namespace ui_geom {

double tile_width() { return (DESIGN_W - TILE_GAP * 5) / 4.0; }

plat::Rect menu_strip(int canvas_w) { return {0, S(DESIGN_H - MENU_H), canvas_w, S(MENU_H)}; }

plat::Rect menu_tile(int n, const plat::Rect& strip) {
  const double tw = tile_width();
  return {S(TILE_GAP + n * (tw + TILE_GAP)), strip.y + S(3), S(tw), S(TILE_H)};
}

plat::Rect scroll_track(const plat::Rect& strip, int canvas_w) {
  return {S(4), strip.bottom() - S(4), canvas_w - S(8), S(2)};
}

plat::Rect scroll_thumb(const plat::Rect& track, int scroll, int count) {
  const int vis = OstraUI::TILE_VIS;
  const int w = std::max(S(10), track.w * vis / std::max(1, count));
  const int x = track.x + (track.w - w) * scroll / std::max(1, count - vis);
  return {x, track.y, w, track.h};
}

int setup_first_row(int cursor) { return std::clamp(cursor - 4, 0, 1); }

plat::Rect setup_row(int n, int canvas_w) {
  const int rh = S((DESIGN_H - 30) / 5.0);
  return {S(4), S(26) + n * rh, canvas_w - S(8), rh - S(3)};
}

plat::Rect backlight_box(int canvas_w, int canvas_h) {
  return {(canvas_w - S(180)) / 2, canvas_h - S(30) - S(14), S(180), S(30)};
}

int messages_first(int cursor, int count) {
  return std::clamp(cursor - (MSG_VIS - 1), 0, std::max(0, count - MSG_VIS));
}

plat::Rect message_line(int k, int canvas_w, int font_h) {
  // A line of f_small is taller than S(15): one line apart at least, the lines do not touch.
  const int pitch = std::max(S(15), font_h);
  return {S(5), S(28) + k * pitch, canvas_w - S(10), pitch};
}

std::string first_chars(std::string_view text, size_t n) {
  size_t i = 0;
  for (size_t kept = 0; i < text.size() && kept < n; ++kept) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;  // continuation bytes
  }
  return std::string(text.substr(0, i));
}

}  // namespace ui_geom

void OstraUI::draw(plat::Image& canvas) {
  switch (mode) {
    case UIMode::MENU:
    case UIMode::EDIT: _draw_menu(canvas); break;
    case UIMode::SETUP:
    case UIMode::SETUP_EDIT: _draw_setup(canvas); break;
    case UIMode::LIGHT: _draw_backlight(canvas); break;
    case UIMode::MSG: _draw_messages(canvas); break;
    case UIMode::PAGE: break;
  }
}

void OstraUI::_draw_menu(plat::Image& canvas) {
  using namespace ui_geom;
  const auto list = items();
  const int n = static_cast<int>(list.size());
  _limit_menu(n);  // the list may have shrunk since the last command
  const plat::Rect strip = menu_strip(canvas.width());
  canvas.fill_rect(strip, STRIP_BG);
  for (int k = 0; k < TILE_VIS && scroll + k < n; ++k) {
    const int i = scroll + k;
    const plat::Rect tile = menu_tile(k, strip);
    const bool selected = i == cursor;
    canvas.fill_rect(tile, selected ? TILE_SELECTED : TILE_FILL);
    outline(canvas, tile, selected);
    _draw_tile(canvas, tile, list[i], selected && mode == UIMode::EDIT);
  }
  const plat::Rect track = scroll_track(strip, canvas.width());
  canvas.fill_rect(track, TRACK);
  canvas.fill_rect(scroll_thumb(track, scroll, n), WHITE);
}

void OstraUI::_draw_tile(plat::Image& canvas, plat::Rect tile, const MenuItem& item, bool editing) {
  const double cx = tile.centerx(), cy = tile.centery();
  blit_txt(canvas, f_small(), item.label, WHITE, {cx, double(tile.y + S(3))}, plat::Anchor::MidTop);
  if (item.id == "back") {
    _draw_back_arrow(canvas, {cx, cy + S(8)});
  } else if (item.kind == "page") {
    _draw_thumb(canvas, tile, item.id);
  } else if (editing) {
    const plat::Rect box{tile.x + S(4), tile.centery(), tile.w - S(8), S(16)};
    canvas.fill_rect(box, CYAN);
    blit_txt(canvas, f_med(), value_of(item), BLACK, centre(box));
  } else {
    blit_txt(canvas, f_med(), value_of(item), CYAN, {cx, cy + S(3) - S(4.2)}, plat::Anchor::MidTop);
  }
}

void OstraUI::_draw_back_arrow(plat::Image& canvas, plat::PointF pos) {
  const double x = pos.x, y = pos.y;
  canvas.arc({x - S(11), y - S(8)}, S(22), S(16), 0.2, 3.0, CYAN, std::max(2, S(2)));
  const plat::PointF head[] = {{x - S(11), y + S(1)}, {x - S(5), y - S(4)}, {x - S(5), y + S(6)}};
  canvas.polygon(head, CYAN);
}

void OstraUI::_draw_thumb(plat::Image& canvas, plat::Rect tile, std::string_view page) {
  const plat::Rect f{tile.centerx() - S(16), tile.centery() + S(2), S(32), S(20)};
  const int line_w = std::max(1, S(1));
  if (page == "hsi") {
    canvas.fill_rect(f, BLACK);
    canvas.circle(centre(f), S(8), WHITE, line_w);
  } else {
    const int half = f.h / 2;
    canvas.fill_rect({f.x, f.y, f.w, half}, SKY);
    canvas.fill_rect({f.x, f.centery(), f.w, half}, GROUND);
    canvas.line({double(f.centerx() - S(6)), double(f.centery())}, {double(f.centerx() + S(6)), double(f.centery())},
                YELLOW, line_w);
  }
  canvas.rect_outline(f, OUTLINE, line_w);
}

void OstraUI::_draw_setup(plat::Image& canvas) {
  using namespace ui_geom;
  page_frame(canvas, f_med(), "Setup");
  const int first = setup_first_row(cursor);
  for (int k = 0; k < 5; ++k) {
    const int i = first + k;
    const plat::Rect row = setup_row(k, canvas.width());
    const bool selected = i == cursor;
    const bool editing = selected && mode == UIMode::SETUP_EDIT;
    const char* label = i == SETUP_BACK ? "Back" : SETUP_ROWS[i].label;
    blit_txt(canvas, f_small(), label, WHITE, {double(row.x + S(4)), double(row.centery())}, plat::Anchor::MidLeft);
    if (i == SETUP_BACK) {
      outline(canvas, row, selected);
      _draw_back_arrow(canvas, {double(row.right() - S(30)), double(row.centery())});
      continue;
    }
    const plat::Rect box{row.centerx(), row.y, row.w / 2, row.h};
    const SetupRow& sr = SETUP_ROWS[i];
    canvas.fill_rect(box, editing ? CYAN : TILE_FILL);
    outline(canvas, box, selected);
    if (!sr.field) {
      const plat::Rect inner{box.x + S(3), box.y, box.w - S(6), box.h};
      blit_txt_fit(canvas, f_small(), "press, then click a screen", CYAN, centre(box), plat::Anchor::Center, inner);
    } else {
      blit_txt(canvas, f_med(), _setup_value(sr), editing ? BLACK : CYAN, centre(box));
    }
  }
}

void OstraUI::_draw_backlight(plat::Image& canvas) {
  const plat::Rect box = ui_geom::backlight_box(canvas.width(), canvas.height());
  canvas.fill_rect(box, PAGE_BG);
  canvas.rect_outline(box, CYAN, std::max(1, S(2)));
  char text[48];
  std::snprintf(text, sizeof text, "BACKLIGHT  %d%%", m_.backlight);
  blit_txt(canvas, f_small(), text, WHITE, {double(box.centerx()), double(box.y + S(3))}, plat::Anchor::MidTop);
  const plat::Rect bar{box.x + S(8), box.bottom() - S(10), box.w - S(16), S(5)};
  canvas.fill_rect(bar, TRACK);
  const int lit = static_cast<int>(std::clamp(1LL * bar.w * m_.backlight / 100, 0LL, 1LL * bar.w));
  canvas.fill_rect({bar.x, bar.y, lit, bar.h}, CYAN);
}

void OstraUI::_draw_messages(plat::Image& canvas) {
  using namespace ui_geom;
  page_frame(canvas, f_med(), "Messages");
  // The cursor is not drawn, but turning moves the eight shown along a longer list.
  const int n = static_cast<int>(m_.messages.size());
  const int first = messages_first(cursor, n);
  for (int k = 0; k < MSG_VIS && first + k < n; ++k) {
    const std::string text = first_chars(m_.messages[first + k], MSG_CHARS);
    const plat::Rect line = message_line(k, canvas.width(), f_small().height());
    blit_txt_fit(canvas, f_small(), text, WHITE, {double(line.x), double(line.y)}, plat::Anchor::TopLeft, line);
  }
  blit_txt(canvas, f_tiny(), "Press to return", GREY, {canvas.width() / 2.0, double(canvas.height() - S(6))},
           plat::Anchor::MidBottom);
}

}  // namespace ostra
