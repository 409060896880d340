#pragma once
// The lower half's composition steps: each reads the frame's snapshot and passes plain
// values, rectangles and fonts to one drawing element (rose, needles, vertical speed,
// bezel, menus). The composition table names them in its drawing order.
#include "portrait/frame/frame.hpp"

namespace pelion {

// Direction of a needle source: 1 VOR1_RADIAL, 2 VOR2_RADIAL, 3 GPS1_RADIAL; any other
// source follows VOR1_RADIAL (as the course needle does).
const char* needle_source_key(long long source);
double needle_source_direction(const State& s, long long source);
// Guidance is on (to_from_state above 0) but the course deviation is unusable.
bool deviation_failed(const State& s);

void step_hsi_fixed_45_markers(Frame& f);
void step_hsi_rose(Frame& f);
void step_solid_needle(Frame& f);
void step_outlined_needle(Frame& f);
void step_hsi_course_needle(Frame& f);
void step_hdg_bug(Frame& f);
void step_heading_box(Frame& f);
void step_crs_box(Frame& f);
void step_ap_hdg_box(Frame& f);
void step_fpm_box(Frame& f);
void step_heading_flag(Frame& f);
// Red flags for what a failed input removed: the course deviation ("CDI"), the course
// needle's source ("CRS"), a bearing needle's source (its name).
void step_deviation_flag(Frame& f);
void step_course_flag(Frame& f);
void step_bearing_flags(Frame& f);
void step_vspeed_tape(Frame& f);
void step_nav_source_box(Frame& f);
void step_bottom_poly_bar(Frame& f);
void step_hotkey_menu(Frame& f);
void step_left_knob_label(Frame& f);
void step_right_knob_label(Frame& f);
void step_left_needle_selected(Frame& f);
void step_right_needle_selected(Frame& f);
void step_centre_needle_mode(Frame& f);
void step_menu_overlay(Frame& f);

}  // namespace pelion
