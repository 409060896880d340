#include "portrait/layout/layout.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "portrait/model/state.hpp"

namespace pelion {

Rect nrect(Rect p, double x, double y, double w, double h) {
  return {trunc_int(p.x + x * p.w), trunc_int(p.y + y * p.h), trunc_int(w * p.w), trunc_int(h * p.h)};
}

PointF npoint(Rect p, double x, double y) {
  return {static_cast<double>(trunc_int(p.x + x * p.w)), static_cast<double>(trunc_int(p.y + y * p.h))};
}

std::vector<PointF> npoly(Rect target, const std::vector<PointN>& poly) {
  std::vector<PointF> out;
  out.reserve(poly.size());
  for (auto p : poly) out.push_back(npoint(target, p.x, p.y));
  return out;
}

Layout make_layout(Rect screen) {
  Layout L;
  L.screen_rect = screen;
  L.att_rect = nrect(screen, ATTITUDE_RECT_N);
  L.ias_tape_rect = nrect(screen, IAS_TAPE_RECT_N);
  L.ias_box_rect = nrect(screen, IAS_BOX_RECT_N);
  L.alt_box_rect = nrect(screen, ALT_BOX_RECT_N);
  L.alt_box_rect.x = screen.right() - L.alt_box_rect.w;
  // The tape shares the altitude box's column and spans the upper half.
  L.alt_tape_rect = {L.alt_box_rect.x, screen.y, L.alt_box_rect.w, trunc_int(screen.h * 0.5)};
  L.sel_ias_rect = nrect(screen, SEL_IAS_BOX_RECT_N);
  L.alt_sel_rect = {L.alt_tape_rect.x, L.alt_tape_rect.y, L.alt_tape_rect.w, trunc_int(L.alt_tape_rect.h * 0.1)};
  L.hsi_rect = nrect(screen, HSI_RECT_N);
  return L;
}

HsiGeometry hsi_geometry(Rect hsi_rect, bool arc_mode) {
  HsiGeometry g;
  g.rose_rect = hsi_rect;
  if (arc_mode) g.rose_rect.y = trunc_int(HEIGHT * 0.925) - hsi_rect.h / 2;
  g.rose_scale = arc_mode ? 2.0 : 1.0;
  const double m = std::min(hsi_rect.w, hsi_rect.h);
  g.base_hsiradius = trunc_int(m * 0.4);
  g.hsiradius = trunc_int(m * 0.4 * g.rose_scale);
  g.roseradius = trunc_int(m * 0.37 * g.rose_scale);
  g.markersradius = trunc_int(m * 0.405 * g.rose_scale);
  return g;
}

int map_range_nm(long long index) {
  const long long i = ((index % 5) + 5) % 5;
  return MAP_RANGES[static_cast<size_t>(i)];
}

plat::Font load_font(const std::string& path, double size) {
  const int px = std::max(8, trunc_int(size));
  // The font file is looked for in the working folder, then beside the program. Without
  // it the system's metric-compatible narrow face stands in: the readouts' columns are
  // laid out for a narrow font, and a wide one drops digits.
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  std::vector<std::string> candidates;
  if (!ec && !path.empty()) candidates.push_back((cwd / path).string());
  for (auto& c : plat::data_candidates(plat::program_folders("PelionPFD"), {path})) candidates.push_back(std::move(c));
  static const std::string narrow = plat::find_system_font(NARROW_FAMILY, true);
  if (!narrow.empty()) candidates.push_back(narrow);
  return plat::open_font(candidates, {}, px, "Arial", true);
}

Fonts load_fonts() {
  const double H = HEIGHT;
  Fonts f;
  f.font_ias = load_font(FONT_PATH, H * 0.037);
  f.font_ias_unit = load_font(FONT_PATH, H * 0.022);
  f.font_alt_h = load_font(FONT_PATH, H * 0.025);
  f.font_alt_th = load_font(FONT_PATH, H * 0.037);
  f.font_hotkey = load_font(FONT_PATH, H * 0.015);
  f.font_fpm = load_font(FONT_PATH, H * 0.017 * 1.25);
  f.font_small = load_font(FONT_PATH, H * 0.009);
  f.font_bottom = load_font(FONT_PATH, H * 0.037);
  f.font_crs_hdg = load_font(FONT_PATH, H * 0.022 * 1.25);
  f.font_knob = load_font(FONT_PATH, H * 0.022 * 1.2);
  return f;
}

FontPair fit_font_pair(const plat::Font& small, const plat::Font& large,
                       const std::function<bool(const plat::Font&, const plat::Font&)>& fits) {
  const int top = large.pixel_size();
  for (int px = top; px >= std::max(1, top / 2); --px) {
    const plat::Font& l = large.at_size(px);
    const plat::Font& s = small.at_size(std::max(1, small.pixel_size() * px / std::max(1, top)));
    if (fits(s, l)) return {&s, &l};
  }
  return {&small.at_size(std::max(1, small.pixel_size() / 2)), &large.at_size(std::max(1, top / 2))};
}

Rect blit_at(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, int left, int top) {
  const plat::Image& img = font.render(text, c, screen.width());
  screen.blit(img, left, top);
  return {left, top, img.width(), img.height()};
}

Rect blit_centred_x(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, int cx,
                    int top) {
  const plat::Image& img = font.render(text, c, screen.width());
  const int left = cx - img.width() / 2;
  screen.blit(img, left, top);
  return {left, top, img.width(), img.height()};
}

Rect blit_centred(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, Rect box) {
  const plat::Image& img = font.render(text, c, screen.width());
  const int left = box.centerx() - img.width() / 2, top = box.centery() - img.height() / 2;
  screen.blit(img, left, top);
  return {left, top, img.width(), img.height()};
}

Rect draw_flag(plat::Image& screen, const plat::Font& font, const std::string& text, Color c, int cx, int cy) {
  const plat::Image& img = font.render(text, c);
  const int pad = std::max(4, img.height() / 4);
  const Rect box{cx - img.width() / 2 - pad, cy - img.height() / 2 - pad, img.width() + 2 * pad,
                 img.height() + 2 * pad};
  screen.fill_rect(box, BLACK);
  screen.rect_outline(box, c, 2);
  screen.blit(img, box.x + pad, box.y + pad);
  return box;
}

void blend_rect(plat::Image& screen, Rect r, Color rgba) { screen.fill_rect(r, rgba); }

void draw_debug_rect(plat::Image& screen, Rect rect, Color colour, int alpha) {
  screen.fill_rect(rect, colour.with_alpha(alpha));
  screen.rect_outline(rect, colour.with_alpha(255), 1);
}

}  // namespace pelion
