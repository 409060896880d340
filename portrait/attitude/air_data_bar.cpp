#include "portrait/attitude/air_data_bar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "portrait/attitude/value_boxes.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

namespace {
const std::vector<PointN> OAS_BOX_POLY_N = {{0.0, 0.0},   {0.22, 0.0}, {0.27, 0.523}, {0.73, 0.523},
                                            {0.78, 0.0},  {1.0, 0.0},  {1.0, 1.0},    {0.0, 1.0}};
PointF add(PointF a, PointF b, double k) { return {a.x + b.x * k, a.y + b.y * k}; }
}  // namespace

Rect oas_box_rect(Rect att, int height_px) { return {att.x, att.bottom() - height_px, att.w, height_px}; }

Rect draw_oas_box(plat::Image& screen, Rect att_rect, int height_px) {
  const Rect r = oas_box_rect(att_rect, height_px);
  draw_poly_box(screen, r, OAS_BOX_POLY_N);
  return r;
}

std::pair<std::string, std::string> format_baro(double baro_hpa, bool use_inhg) {
  if (use_inhg) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", std::clamp(baro_hpa, -1e9, 1e9) * HPA_TO_INHG);
    return {buf, "in"};
  }
  return {std::to_string(trunc_int(baro_hpa)), "hPa"};
}

std::pair<std::string, std::string> format_oat(double oat_c, bool use_fahrenheit) {
  if (use_fahrenheit) return {std::to_string(trunc_int(oat_c * 9 / 5 + 32)), "\u00b0F"};
  return {std::to_string(trunc_int(oat_c)), "\u00b0C"};
}

std::string format_wind(double direction_deg, double speed_kt) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%03d\u00b0/%d", trunc_int(direction_deg), trunc_int(speed_kt));
  return buf;
}

OasGrid oas_grid(Rect r) {
  return {r.y + trunc_int(r.h * 0.38) + 3, r.y + trunc_int(r.h * 0.78) + 8, r.x + trunc_int(r.w * 0.04) - 5,
          r.x + trunc_int(r.w * 0.28),     r.x + trunc_int(r.w * 0.55),     r.right() - trunc_int(r.w * 0.04)};
}

WindArrow wind_arrow(PointF c, double direction_deg, double s) {
  const double d = direction_deg * M_PI / 180.0;
  const PointF u{std::sin(d), -std::cos(d)}, v{std::cos(d), std::sin(d)};
  const PointF rear = add(c, u, -0.275 * s), front = add(c, u, 0.275 * s);
  WindArrow a;
  a.shaft = {add(rear, v, 0.11 * s), add(front, v, 0.11 * s), add(front, v, -0.11 * s), add(rear, v, -0.11 * s)};
  a.head = {add(front, u, 0.35 * s), add(front, v, 0.225 * s), add(front, v, -0.225 * s)};
  return a;
}

void blit_label_value_unit(plat::Image& screen, int x_left, int baseline_y, const std::string& label,
                           const std::string& value, const std::string& unit, const plat::Font& font_big,
                           const plat::Font& font_small, Color color, int gap_label, int gap_unit) {
  const Rect l = blit_at(screen, font_small, label, color, x_left, baseline_y - font_small.ascent());
  const Rect v = blit_at(screen, font_big, value, color, l.right() + gap_label, baseline_y - font_big.ascent());
  blit_at(screen, font_small, unit, color, v.right() + gap_unit, baseline_y - font_small.ascent());
}

void draw_wind_arrow_bold(plat::Image& screen, PointF center, double direction_deg, double size, Color color) {
  const WindArrow a = wind_arrow(center, direction_deg, size);
  screen.polygon(a.shaft, color);
  screen.polygon(a.head, color);
}

void draw_oas_content(plat::Image& screen, Rect oas_rect, double baro_hpa, bool use_inhg, double tas, double gs,
                      double oat_c, bool use_fahrenheit, double wind_dir, double wind_spd, const plat::Font& font_big,
                      const plat::Font& font_small, double baro_timer) {
  const OasGrid g = oas_grid(oas_rect);
  // A value given as not finite is unusable: its item shows amber dashes.
  auto fine = [](double v) { return std::isfinite(v); };
  auto [baro, baro_unit] = format_baro(fine(baro_hpa) ? baro_hpa : 0, use_inhg);
  if (!fine(baro_hpa)) baro = use_inhg ? "--.--" : "----";
  const Color baro_colour = !fine(baro_hpa) ? AMBER : baro_timer > 0 ? BARO_HIGHLIGHT : WHITE;
  const plat::Image& unit_img = font_small.render(baro_unit, baro_colour);
  const int unit_left = g.right_x - unit_img.width();
  screen.blit(unit_img, unit_left, g.top_baseline - font_small.ascent());
  const plat::Image& baro_img = font_big.render(baro, baro_colour);
  screen.blit(baro_img, unit_left - 4 - baro_img.width(), g.top_baseline - font_big.ascent());

  auto whole = [&](double v) { return fine(v) ? std::to_string(trunc_int(v)) : std::string("---"); };
  blit_label_value_unit(screen, g.left_x, g.top_baseline, "TAS", whole(tas), "kt", font_big, font_small,
                        fine(tas) ? WHITE : AMBER);
  blit_label_value_unit(screen, g.left_x + 6, g.bottom_baseline, "GS", whole(gs), "kt", font_big, font_small,
                        fine(gs) ? WHITE : AMBER);
  auto [oat, oat_unit] = format_oat(fine(oat_c) ? oat_c : 0, use_fahrenheit);
  if (!fine(oat_c)) oat = "--";
  blit_label_value_unit(screen, g.mid_left_x, g.bottom_baseline, "OAT", oat, oat_unit, font_big, font_small,
                        fine(oat_c) ? WHITE : AMBER);

  const bool wind_ok = fine(wind_dir) && fine(wind_spd);
  const Color wind_colour = wind_ok ? WHITE : AMBER;
  const Rect wind = blit_at(screen, font_big, wind_ok ? format_wind(wind_dir, wind_spd) : "---\u00b0/--", wind_colour,
                            g.mid_right_x + 20, g.bottom_baseline - font_big.ascent());
  blit_at(screen, font_small, "kt", wind_colour, wind.right() + 4, g.bottom_baseline - font_small.ascent());
  if (!wind_ok) return;   // no arrow for a wind that is not known
  const PointF centre{double(g.mid_right_x + 10), double(g.bottom_baseline + 3 - font_big.ascent() / 2)};
  draw_wind_arrow_bold(screen, centre, std::clamp(wind_dir, -1e6, 1e6), trunc_int(oas_rect.h * 0.25), WHITE);
}

}  // namespace pelion
