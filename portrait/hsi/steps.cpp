#include "portrait/hsi/steps.hpp"

#include "portrait/hsi/menu.hpp"
#include "portrait/hsi/bezel.hpp"
#include "portrait/hsi/needles.hpp"
#include "portrait/hsi/rose.hpp"
#include "portrait/hsi/vsi.hpp"

#include <utility>

namespace pelion {

const char* needle_source_key(long long source) {
  switch (source) {
    case 2: return "VOR2_RADIAL";
    case 3: return "GPS1_RADIAL";
    default: return "VOR1_RADIAL";
  }
}

double needle_source_direction(const State& s, long long source) { return s.num(needle_source_key(source)); }

bool deviation_failed(const State& s) { return s.whole("to_from_state") > 0 && !s.valid("cdi_norm"); }

void step_hsi_fixed_45_markers(Frame& f) {
  draw_hsi_fixed_45_markers(f.screen, f.hsi.rose_rect, f.hsi.markersradius);
}
void step_hsi_rose(Frame& f) {
  draw_hsi_rose(f.screen, f.hsi.rose_rect, f.s.num("heading_deg"), f.fonts.font_alt_h, f.hsi.roseradius);
}
void step_solid_needle(Frame& f) {
  draw_solid_needle(f.screen, f.hsi.rose_rect, f.s.num("heading_deg"),
                    needle_source_direction(f.s, f.s.whole("Left_Needle_Selected")), f.hsi.hsiradius);
}
void step_outlined_needle(Frame& f) {
  draw_outlined_needle(f.screen, f.hsi.rose_rect, f.s.num("heading_deg"),
                       needle_source_direction(f.s, f.s.whole("Right_Needle_Selected")), f.hsi.hsiradius);
}
void step_hsi_course_needle(Frame& f) {
  const State& s = f.s;
  const long long to_from = s.whole("to_from_state");
  draw_hsi_course_needle(f.screen, f.hsi.rose_rect, s.num("heading_deg"),
                         needle_source_direction(s, s.whole("centre_needle_mode")), s.num("cdi_norm"),
                         f.hsi.hsiradius, to_from, f.hsi.base_hsiradius, to_from != 0, deviation_failed(s));
}
void step_deviation_flag(Frame& f) {
  const Rect r = f.hsi.rose_rect;
  draw_flag(f.screen, f.fonts.font_crs_hdg, "CDI", FAIL_RED, r.centerx(), r.centery() + trunc_int(f.hsi.hsiradius * 0.5));
}
void step_bearing_flags(Frame& f) {
  // A bearing needle whose source failed is left out; its source's name says which.
  const Rect r = f.hsi.rose_rect;
  const int dx = trunc_int(f.hsi.hsiradius * 0.5);
  for (const auto& [key, side] : {std::pair{"Left_Needle_Selected", -1}, std::pair{"Right_Needle_Selected", 1}}) {
    const long long src = f.s.whole(key);
    if (src < 1 || src > 3 || f.s.valid(needle_source_key(src))) continue;
    draw_flag(f.screen, f.fonts.font_ias_unit, source_name(src).value_or(""), FAIL_RED, r.centerx() + side * dx,
              r.centery() - trunc_int(f.hsi.hsiradius * 0.2));
  }
}
void step_course_flag(Frame& f) {
  const Rect r = f.hsi.rose_rect;
  draw_hsi_aircraft(f.screen, r, f.hsi.base_hsiradius);
  draw_flag(f.screen, f.fonts.font_crs_hdg, "CRS", FAIL_RED, r.centerx(), r.centery() + trunc_int(f.hsi.hsiradius * 0.5));
}
void step_hdg_bug(Frame& f) {
  draw_hdg_bug(f.screen, f.hsi.rose_rect, f.hsi.roseradius, f.s.num("heading_deg"), f.s.num("ap_heading_deg"),
               f.hsi.base_hsiradius);
}
void step_heading_box(Frame& f) {
  draw_heading_box(f.screen, f.L.hsi_rect, f.s.reading("heading_deg"), f.fonts.font_alt_th);
}
void step_crs_box(Frame& f) {
  draw_crs_box(f.screen, f.L.hsi_rect, f.s.reading("course_deg"), f.fonts.font_crs_hdg, f.fonts.font_crs_hdg);
}
void step_ap_hdg_box(Frame& f) {
  draw_ap_hdg_box(f.screen, f.L.hsi_rect, f.s.reading("ap_heading_deg"), f.fonts.font_crs_hdg,
                  f.fonts.font_crs_hdg);
}
void step_heading_flag(Frame& f) { draw_heading_flag(f.screen, f.hsi.rose_rect, f.hsi.roseradius, f.fonts.font_alt_h); }
void step_fpm_box(Frame& f) {
  if (!f.s.valid("fpm_value")) return draw_fpm_box_failed(f.screen, f.L.hsi_rect, f.fonts.font_fpm, f.fonts.font_ias_unit);
  draw_fpm_box(f.screen, f.L.hsi_rect, f.s.num("fpm_value"), f.fonts.font_fpm, f.fonts.font_ias_unit);
}
void step_vspeed_tape(Frame& f) {
  draw_vspeed_tape(f.screen, f.L.hsi_rect, f.s.num("fpm_value"), f.fonts.font_small);
}
void step_nav_source_box(Frame& f) {
  const State& s = f.s;
  draw_nav_source_box(f.screen, f.L.hsi_rect, f.fonts.font_crs_hdg, f.fonts.font_ias_unit, s.text("vor_name"),
                      s.num("vor_bearing"), s.num("vor_distance"), s.whole("centre_needle_mode"),
                      rect_centre(f.hsi.rose_rect), std::max(f.hsi.roseradius, f.hsi.markersradius));
}
void step_bottom_poly_bar(Frame& f) { draw_bottom_poly_bar(f.screen, f.L.screen_rect); }
void step_hotkey_menu(Frame& f) {
  draw_hotkey_menu(f.screen, f.L.hsi_rect, f.fonts.font_hotkey,
                   selected_hotkey(f.s.whole("hotkey_index"), f.s.whole("RightKnobMode")), f.s.whole("arc_mode"),
                   f.s.whole("MINS_enabled"));
}
void step_left_knob_label(Frame& f) {
  draw_left_knob_label(f.screen, f.L.screen_rect, f.fonts.font_knob, f.s.whole("LeftKnobMode"),
                       f.timers.left_knob_mode_timer, f.s.whole("centre_needle_mode"));
}
void step_right_knob_label(Frame& f) {
  draw_right_knob_label(f.screen, f.L.screen_rect, f.fonts.font_knob, f.s.whole("RightKnobMode"),
                        f.timers.right_knob_mode_timer);
}
void step_left_needle_selected(Frame& f) {
  draw_left_needle_selected(f.screen, f.L.screen_rect, f.fonts.font_crs_hdg, f.s.whole("Left_Needle_Selected"));
}
void step_right_needle_selected(Frame& f) {
  draw_right_needle_selected(f.screen, f.L.screen_rect, f.fonts.font_crs_hdg, f.s.whole("Right_Needle_Selected"));
}
void step_centre_needle_mode(Frame& f) {
  draw_centre_needle_mode(f.screen, f.L.screen_rect, f.fonts.font_crs_hdg, f.s.whole("centre_needle_mode"));
}
void step_menu_overlay(Frame& f) {
  const State& s = f.s;
  draw_menu_overlay(f.screen, f.L.screen_rect, f.fonts.font_ias_unit, s.whole("baro_mode"), s.flag("vspeeds_enabled"),
                    s.whole("decltr_level"), s.whole("menu_selected"));
}

}  // namespace pelion
