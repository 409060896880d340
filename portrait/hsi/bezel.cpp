#include "portrait/hsi/bezel.hpp"

#include <algorithm>
#include <cmath>

#include "platform/text_fit.hpp"
#include "portrait/model/state.hpp"
#include "portrait/hsi/needles.hpp"

namespace pelion {

const std::array<PointF, 12> BOTTOM_BAR_POLY = {{
    {160.47791, 142.67999},
    {175.96197, 142.67999},
    {178.95469, 146.75468},
    {190.13491, 146.75468},
    {193.9366, 142.67999},
    {207.82259, 142.73019},
    {211.62428, 146.80488},
    {222.8045, 146.80488},
    {225.79722, 142.73019},
    {241.28128, 142.73019},
    {241.28128, 148.62652},
    {160.47791, 148.57632},
}};

namespace {

constexpr int NAME_GAP = 4;

int knob_row_h(Rect s) { return trunc_int(s.h * 0.045); }
int needle_row_offset(Rect s) { return trunc_int(s.h * 0.04); }   // 51 px above the bottom
int left_arrow_x(Rect s) { return s.x - 20 + s.w / 4; }
int right_arrow_x(Rect s) { return s.right() + 20 - s.w / 4; }

}  // namespace

std::array<PointF, 12> bottom_bar_corners(Rect s, double ratio) {
  double x0 = BOTTOM_BAR_POLY[0].x, x1 = x0, y0 = BOTTOM_BAR_POLY[0].y, y1 = y0;
  for (PointF p : BOTTOM_BAR_POLY) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  const double strip_h = s.w * ratio, scale = strip_h / (y1 - y0), strip_w = (x1 - x0) * scale;
  const double left = s.centerx() - strip_w / 2, top = s.bottom() - strip_h;
  std::array<PointF, 12> out;
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = {left + (BOTTOM_BAR_POLY[i].x - x0) * scale, top + (BOTTOM_BAR_POLY[i].y - y0) * scale};
  return out;
}

std::string left_knob_text(long long mode) { return mode == 0 ? "IAS" : "CRS"; }

Color left_knob_colour(long long mode, double timer) {
  if (timer > 0) return HIGHLIGHT_PURPLE;
  return mode == 0 ? KNOB_CYAN : KNOB_GREEN;
}

std::string right_knob_text(long long mode) {
  static const char* const names[3] = {"ALT", "HDG", "BARO"};
  return names[((mode % 3) + 3) % 3];
}

Color right_knob_colour(double timer) { return timer > 0 ? HIGHLIGHT_PURPLE : KNOB_CYAN; }

int knob_row_centre_y(Rect s) {
  const int h = knob_row_h(s);
  return s.bottom() - h - trunc_int(s.h * 0.005) + h / 2;
}

int needle_row_top(Rect s) { return s.bottom() - needle_row_offset(s) - 10; }

std::array<PointF, 7> source_arrow(double x, int row_top, int f) {
  const double aw = f * 0.6, ah = f * 0.8, sw = std::max(2.0, std::floor(aw / 4));
  const double top = row_top + f / 2 - std::floor(ah / 2), bottom = row_top + f / 2 + std::floor(ah / 2);
  const double shoulder = top + std::floor(ah / 2);
  const double hw = std::floor(aw / 2), hs = std::floor(sw / 2);
  return {PointF{x, top},          {x + hw, shoulder}, {x + hs, shoulder}, {x + hs, bottom},
          {x - hs, bottom},        {x - hs, shoulder}, {x - hw, shoulder}};
}

void draw_bottom_poly_bar(plat::Image& screen, Rect screen_rect, double ratio) {
  const auto corners = bottom_bar_corners(screen_rect, ratio);
  screen.polygon(corners, BLACK);
  screen.polygon_outline(corners, BORDER_GREY, 2);
}

void draw_left_knob_label(plat::Image& screen, Rect s, const plat::Font& font, long long mode, double timer,
                          long long centre_needle_mode) {
  const int cy = knob_row_centre_y(s);
  const plat::Image& t = font.render(left_knob_text(mode), left_knob_colour(mode, timer));
  screen.blit(t, s.x + trunc_int(s.w * 0.06), cy - t.height() / 2);
  if (mode != 0 && centre_needle_mode == 3) {
    const double bh = t.height() * 0.8, bw = bh * 1.1;
    const Rect badge{s.x, trunc_int(cy - bh / 2), trunc_int(bw), trunc_int(bh)};
    draw_badge(screen, badge, KNOB_GREEN, font);
  }
}

void draw_right_knob_label(plat::Image& screen, Rect s, const plat::Font& font, long long mode, double timer) {
  const int w = trunc_int(s.w * 0.18), h = knob_row_h(s);
  const Rect box{s.right() - w - trunc_int(s.w * 0.02), s.bottom() - h - trunc_int(s.h * 0.005), w, h};
  blit_centred(screen, font, right_knob_text(mode), right_knob_colour(timer), box);
}

void draw_left_needle_selected(plat::Image& screen, Rect s, const plat::Font& font, long long source) {
  const int x = left_arrow_x(s), top = needle_row_top(s), f = font.line_height();
  screen.polygon(source_arrow(x, top, f), KNOB_CYAN);
  if (const auto name = source_name(source))
    blit_at(screen, font, *name, KNOB_CYAN, x + trunc_int(std::floor(f * 0.6 / 2)) + NAME_GAP, top);
}

void draw_right_needle_selected(plat::Image& screen, Rect s, const plat::Font& font, long long source) {
  const int x = right_arrow_x(s), top = needle_row_top(s), f = font.line_height();
  screen.polygon_outline(source_arrow(x, top, f), KNOB_CYAN, 1);
  if (const auto name = source_name(source)) {
    const plat::Image& t = font.render(*name, KNOB_CYAN);
    screen.blit(t, x - trunc_int(std::floor(f * 0.6 / 2)) - NAME_GAP - t.width(), top);
  }
}

namespace {

constexpr int NAV_TEXT_GAP = 8;   // between a nav text and its neighbours
// Half the room kept free in the middle of the row, where the rose's lubber mark stands
// and the two texts would otherwise read as one.
constexpr int NAV_TEXT_MIDDLE = 24;

int nav_text_bottom(Rect s) { return s.bottom() - needle_row_offset(s) - trunc_int(s.h * 0.005); }

// Centred where it belongs while it fits there; a longer text slides within its room,
// then shrinks, and what even the smallest legible size cannot hold is cut at the room.
int nav_text_left(const plat::Font& f, const std::string& text, const NavTextSpace& space) {
  const int w = f.text_width(text);
  return std::clamp(space.cx - w / 2, space.box.x, std::max(space.box.x, space.box.right() - w));
}

void draw_nav_text(plat::Image& screen, const plat::Font& font, const std::string& text, long long source,
                   const NavTextSpace& space) {
  if (!source_name(source)) return;
  const plat::Font& f = plat::fit_font(font, text, space.box.w);
  plat::draw_text_fit(screen, f, text, NAV_TEXT_GREEN, nav_text_left(f, text, space), space.box.bottom(),
                      plat::Anchor::BottomLeft, space.box, false, f.pixel_size());
}

}  // namespace

std::optional<Rect> nav_text_box(const plat::Font& font, const std::string& text, long long source,
                                 const NavTextSpace& space) {
  if (!source_name(source) || text.empty()) return std::nullopt;
  const plat::Font& f = plat::fit_font(font, text, space.box.w);
  const int left = nav_text_left(f, text, space);
  const int x0 = std::max(left, space.box.x), x1 = std::min(left + f.text_width(text), space.box.right());
  const int y0 = std::max(space.box.bottom() - f.height(), space.box.y);
  if (x1 <= x0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, space.box.bottom() - y0};
}

NavTextSpace leftnav_space(Rect s, const plat::Font& font, Rect range_box) {
  const int bottom = nav_text_bottom(s), top = bottom - font.height();
  int x0 = s.x + NAV_TEXT_GAP;
  // The range label stands in the same rows at the left edge.
  if (range_box.y < bottom && range_box.bottom() > top) x0 = std::max(x0, range_box.right() + NAV_TEXT_GAP);
  const int x1 = s.centerx() - NAV_TEXT_MIDDLE;
  return {{x0, top, std::max(0, x1 - x0), bottom - top}, s.x + s.w / 4};
}

NavTextSpace rightnav_space(Rect s, const plat::Font& font, Rect hotkey_column) {
  const int bottom = nav_text_bottom(s), top = bottom - font.height();
  const int x0 = s.centerx() + NAV_TEXT_MIDDLE;
  const int x1 = std::min(s.right(), hotkey_column.x) - NAV_TEXT_GAP;
  return {{x0, top, std::max(0, x1 - x0), bottom - top}, s.right() - s.w / 4};
}

void draw_leftnav_info(plat::Image& screen, const plat::Font& font, const std::string& text, long long source,
                       const NavTextSpace& space) {
  draw_nav_text(screen, font, text, source, space);
}

void draw_rightnav_info(plat::Image& screen, const plat::Font& font, const std::string& text, long long source,
                        const NavTextSpace& space) {
  draw_nav_text(screen, font, text, source, space);
}

void draw_centre_needle_mode(plat::Image& screen, Rect s, const plat::Font& font, long long centre_needle_mode) {
  blit_centred_x(screen, font, source_name(centre_needle_mode).value_or("VOR1"), KNOB_GREEN, s.centerx(),
                 s.bottom() - needle_row_offset(s));
}

}  // namespace pelion
