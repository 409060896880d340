// The composition table: every element of the running display in drawing order (later
// steps paint over earlier ones). The lower half's elements join as they are built; until
// then their steps are named here without a draw function.
#include "portrait/attitude/air_data_bar.hpp"
#include "portrait/attitude/alt_tape.hpp"
#include "portrait/attitude/attitude_rect.hpp"
#include "portrait/attitude/ias_tape.hpp"
#include "portrait/attitude/minimums.hpp"
#include "portrait/attitude/value_boxes.hpp"
#include "portrait/attitude/bank_scale.hpp"
#include "portrait/attitude/deviation.hpp"
#include "portrait/attitude/flight_director.hpp"
#include "portrait/attitude/horizon_symbol.hpp"
#include "portrait/attitude/roll_pointer.hpp"
#include "portrait/app/composition.hpp"
#include "portrait/boot/boot.hpp"
#include "portrait/hsi/bezel.hpp"
#include "portrait/hsi/menu.hpp"
#include "portrait/hsi/needles.hpp"
#include "portrait/hsi/rose.hpp"
#include "portrait/hsi/steps.hpp"
#include "portrait/hsi/vsi.hpp"
#include "portrait/navmap/nav_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>

namespace pelion {

int full_rose_radius(const Frame& f) { return trunc_int(std::min(f.L.hsi_rect.w, f.L.hsi_rect.h) * 0.37); }

namespace {

// A value that arrived unusable (text, NaN, an infinity) is never drawn as if it were
// the key's default: its readout shows amber dashes, and what it places (a pointer, a
// tape's scale, the attitude picture) is left out or replaced by a red flag.
bool ok(const Frame& f, const char* key) { return f.s.valid(key); }
bool att_ok(const Frame& f) { return ok(f, "pitch") && ok(f, "roll"); }
bool heading_ok(const Frame& f) { return ok(f, "heading_deg"); }
bool position_ok(const Frame& f) { return heading_ok(f) && ok(f, "aircraft_lat") && ok(f, "aircraft_lon"); }

bool always(const Frame&) { return true; }
bool fd_shown(const Frame& f) {
  return att_ok(f) && ok(f, "pitch_cmd") && ok(f, "roll_cmd") && f.s.num("pitch_cmd") < 98 && f.s.num("roll_cmd") < 98;
}
bool att_shown(const Frame& f) { return att_ok(f); }
bool mins_shown(const Frame& f) { return f.s.flag("MINS_enabled") && ok(f, "alt") && ok(f, "minimums"); }
bool cdi_shown(const Frame& f) {
  return ok(f, "cdi_norm") && f.s.num("to_from_state") > 0 && f.s.num("cdi_norm") < 2;
}
bool gs_shown(const Frame& f) { return ok(f, "gs_norm") && f.s.num("to_from_state") > 0 && f.s.num("gs_norm") != 99; }
bool hsi_shown(const Frame& f) { return f.s.whole("menu_state") == 0; }
bool full_rose_hsi(const Frame& f) { return hsi_shown(f) && f.s.whole("arc_mode") == 0; }
bool rose_shown(const Frame& f) { return hsi_shown(f) && heading_ok(f); }
bool heading_failed(const Frame& f) { return hsi_shown(f) && !heading_ok(f); }
bool map_shown(const Frame& f) { return position_ok(f); }
bool needle_source(const Frame& f, const char* key) {
  const long long v = f.s.whole(key);
  return rose_shown(f) && v >= 1 && v <= 3 && ok(f, needle_source_key(v));
}
bool course_needle_shown(const Frame& f) { return rose_shown(f) && ok(f, needle_source_key(f.s.whole("centre_needle_mode"))); }
bool course_needle_failed(const Frame& f) { return rose_shown(f) && !course_needle_shown(f); }
bool deviation_flag_shown(const Frame& f) { return course_needle_shown(f) && deviation_failed(f.s); }
bool guidance(const Frame& f) { return f.s.num("to_from_state") > 0; }
bool cdi_failed(const Frame& f) { return guidance(f) && !ok(f, "cdi_norm"); }
bool gs_failed(const Frame& f) { return guidance(f) && !ok(f, "gs_norm"); }
bool fd_failed(const Frame& f) { return att_ok(f) && !(ok(f, "pitch_cmd") && ok(f, "roll_cmd")); }
bool hdg_bug_shown(const Frame& f) { return rose_shown(f) && ok(f, "ap_heading_deg"); }
bool fpm_tape_shown(const Frame& f) { return full_rose_hsi(f) && ok(f, "fpm_value"); }
bool left_needle_shown(const Frame& f) { return needle_source(f, "Left_Needle_Selected"); }
bool right_needle_shown(const Frame& f) { return needle_source(f, "Right_Needle_Selected"); }
bool menu_shown(const Frame& f) { return f.s.whole("menu_state") == 1; }

void attitude(Frame& f) {
  if (!att_ok(f)) {
    draw_attitude_failed(f.screen, f.L.att_rect, f.fonts.font_alt_h);
    return;
  }
  draw_attitude_rect(f.screen, f.L.att_rect, f.s.num("pitch"), f.s.num("roll"), f.fonts.font_alt_h);
}
void horizon_symbol(Frame& f) { draw_horizon_symbol(f.screen, f.L.att_rect); }
void flight_director(Frame& f) {
  draw_flight_director(f.screen, f.L.att_rect, f.s.num("pitch_cmd"), f.s.num("roll_cmd"), f.s.num("pitch"),
                       f.s.num("roll"));
}
void roll_pointer(Frame& f) { draw_roll_pointer(f.screen, f.L.att_rect, f.s.num("roll")); }
void ias_tape(Frame& f) {
  const State& s = f.s;
  f.screen.push_clip(f.L.ias_tape_rect);
  if (!ok(f, "current_ias")) {
    draw_blank_ias_tape(f.screen, f.L.ias_tape_rect);
    return;
  }
  draw_ias_tape(f.screen, f.L.ias_tape_rect, s.num("current_ias"), f.fonts.font_ias, s.num("VSO"), s.num("VS"),
                s.num("VFE"), s.num("VNO"), s.num("VNE"), s.num("vspeeds_enabled"));
}
void ias_bug(Frame& f) {
  if (ok(f, "current_ias") && ok(f, "selected_ias"))
    draw_ias_bug(f.screen, f.L.ias_tape_rect, f.s.num("current_ias"), f.s.num("selected_ias"));
  f.screen.pop_clip();   // the tape's clip, set by the step before
}
void selected_ias_box(Frame& f) {
  draw_selected_ias_box(f.screen, f.L.sel_ias_rect, f.s.reading("selected_ias"), f.fonts.font_ias,
                        f.fonts.font_ias_unit);
}
void ias_box(Frame& f) {
  if (!ok(f, "current_ias")) return draw_ias_box_failed(f.screen, f.L.ias_box_rect, f.fonts.font_ias);
  draw_ias_box_and_digits(f.screen, f.L.ias_box_rect, f.s.num("current_ias"), f.timers.prev_ias, f.fonts.font_ias);
}
void alt_tape(Frame& f) {
  f.screen.push_clip(f.L.alt_tape_rect);
  if (ok(f, "alt"))
    draw_alt_tape(f.screen, f.L.alt_tape_rect, f.s.num("alt"), f.fonts.font_alt_h, f.fonts.font_alt_th,
                  f.L.alt_box_rect.centery());
  else
    draw_blank_alt_tape(f.screen, f.L.alt_tape_rect);
  f.screen.pop_clip();
}
void alt_box(Frame& f) {
  if (!ok(f, "alt")) return draw_alt_box_failed(f.screen, f.L.alt_box_rect, f.fonts.font_alt_h);
  draw_alt_box_and_digits(f.screen, f.L.alt_box_rect, f.s.num("alt"), f.timers.prev_alt, f.fonts.font_alt_h,
                          f.fonts.font_alt_th);
}
void alt_bug(Frame& f) {
  if (!ok(f, "alt") || !ok(f, "selected_alt")) return;
  draw_alt_bug(f.screen, f.L.alt_tape_rect, f.s.num("alt"), f.s.num("selected_alt"), f.L.alt_box_rect.centery());
}
void selected_alt_box(Frame& f) {
  draw_selected_alt_box(f.screen, f.L.alt_sel_rect, f.s.reading("selected_alt"), f.fonts.font_alt_h,
                        f.fonts.font_alt_th);
}
void minimums(Frame& f) {
  draw_minimums(f.screen, f.L.alt_tape_rect, f.L.alt_box_rect, f.s.num("minimums"), f.s.num("alt"),
                f.fonts.font_ias_unit, f.fonts.font_alt_h);
}
int oas_height(const Frame& f) { return trunc_int(f.L.att_rect.h * 0.16); }
void oas_box(Frame& f) { draw_oas_box(f.screen, f.L.att_rect, oas_height(f)); }
// The air data bar's readings as its items can show them: beyond what any aircraft or
// weather gives (bridges commonly send 65535 or -32768 for "no data") a reading is not
// data, and the bar shows its item as unusable instead of a number that runs into the next.
double air_data(const State& s, std::string_view key, double lo, double hi) {
  const double v = s.reading(key);
  return v > lo && v < hi ? v : std::numeric_limits<double>::quiet_NaN();
}
void oas_content(Frame& f) {
  const State& s = f.s;
  draw_oas_content(f.screen, oas_box_rect(f.L.att_rect, oas_height(f)), air_data(s, "baro_hpa", 500, 1200),
                   s.flag("use_inhg"), air_data(s, "tas", -1, 1000), air_data(s, "gs", -1, 1000),
                   air_data(s, "oat_c", -100, 100), s.flag("use_fahrenheit"), air_data(s, "wind_direction", -1, 361),
                   air_data(s, "wind_spd", -1, 1000), f.fonts.font_ias, f.fonts.font_ias_unit, f.timers.baro_timer);
}
void bank_scale(Frame& f) { draw_bank_scale(f.screen, f.L.att_rect); }
void cdi(Frame& f) { draw_cdi(f.screen, f.L.att_rect, f.s.num("cdi_norm")); }
void glideslope(Frame& f) { draw_glideslope(f.screen, f.L.att_rect, f.s.num("gs_norm")); }
// A failed input's scale or symbol is left out and a red flag stands where it was.
void cdi_flag(Frame& f) {
  const Rect box = cdi_geometry(f.L.att_rect, 0).box;
  draw_flag(f.screen, f.fonts.font_ias_unit, "CDI", FAIL_RED, box.centerx(), box.centery());
}
void gs_flag(Frame& f) {
  const Rect box = glideslope_geometry(f.L.att_rect, 0).box;
  draw_flag(f.screen, f.fonts.font_ias_unit, "GS", FAIL_RED, box.centerx(), box.centery());
}
void fd_flag(Frame& f) {
  const Rect att = f.L.att_rect;
  draw_flag(f.screen, f.fonts.font_ias_unit, "FD", FAIL_RED, att.centerx(), att.y + trunc_int(att.h * 0.18));
}
double map_range(const Frame& f) { return map_range_nm(f.s.whole("map_range_index")); }
bool no_navdata_shown(const Frame& f) {
  return beyond_region(regional_bounds(), f.s.num("aircraft_lat"), f.s.num("aircraft_lon"));
}

Rect bounds_of(std::span<const PointF> pts) {
  double x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (const PointF& p : pts) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  const int l = int(std::floor(x0)), t = int(std::floor(y0));
  return {l, t, int(std::ceil(x1)) - l + 1, int(std::ceil(y1)) - t + 1};
}

// The station lines under the nav source box, each as wide as it is drawn.
void station_boxes(const Frame& f, std::vector<Rect>& out) {
  const State& s = f.s;
  const Rect hsi = f.L.hsi_rect;
  const plat::Font& font = f.fonts.font_ias_unit;
  const Rect box = nav_source_box_geometry(hsi, s.whole("centre_needle_mode")).box;
  const PointF c = rect_centre(f.hsi.rose_rect);
  const double reach = std::max(f.hsi.roseradius, f.hsi.markersradius);
  const auto line = [&](const std::string& text, int top) {
    const int right = station_text_right(hsi, top, top + font.height(), c, reach);
    const int w = std::min(font.text_width(text), right - box.x);
    if (w > 0 && !text.empty()) out.push_back({box.x, top, w, font.height()});
  };
  line(s.text("vor_name"), box.bottom() + trunc_int(hsi.h * 0.005));
  if (s.num("vor_distance") != NO_DISTANCE)
    line(station_line(s.num("vor_bearing"), s.num("vor_distance")),
         box.bottom() + font.height() + trunc_int(hsi.h * 0.008));
}

}  // namespace

// Drawn over the map and the needles: neither may draw on them, so that every reading
// stays whole. The readout boxes, the station lines, the vertical speed scale with its
// figures, the hotkey column, the range label, the bezel strip with the nav texts above
// it, and the menu rows while the menu is up.
std::vector<Rect> instrument_boxes(const Frame& f) {
  std::vector<Rect> b;
  const State& s = f.s;
  const Rect hsi = f.L.hsi_rect, screen = f.L.screen_rect;
  const Rect range_box = range_label_box(full_rose_radius(f), map_range(f), screen);
  b.push_back(range_box);
  if (no_navdata_shown(f)) b.push_back(no_navdata_box(f.hsi.rose_rect, full_rose_radius(f), screen));
  if (menu_shown(f))
    for (const Rect& r : menu_geometry(screen).rows) b.push_back(r);
  if (hsi_shown(f)) {
    b.push_back(heading_box_geometry(hsi).box);
    b.push_back(crs_box_rect(hsi));
    b.push_back(ap_hdg_box_rect(hsi));
    const Rect hotkeys = hotkey_geometry(hsi).column;
    b.push_back(hotkeys);
    double bar_top = screen.bottom();
    for (const PointF& p : bottom_bar_corners(screen, BEZEL_RATIO)) bar_top = std::min(bar_top, p.y);
    const int top = std::min(trunc_int(bar_top), needle_row_top(screen));
    b.push_back({screen.x, top, screen.w, screen.bottom() - top});
    const plat::Font& nav_font = f.fonts.font_crs_hdg;
    if (auto r = nav_text_box(nav_font, s.text("LeftNavTEXT"), s.whole("Left_Needle_Selected"),
                              leftnav_space(screen, nav_font, range_box)))
      b.push_back(*r);
    if (auto r = nav_text_box(nav_font, s.text("RightNavTEXT"), s.whole("Right_Needle_Selected"),
                              rightnav_space(screen, nav_font, hotkeys)))
      b.push_back(*r);
  }
  if (full_rose_hsi(f)) {
    b.push_back(fpm_box_rect(hsi));
    // The tape with its figures to the right of it, each centred on its tick.
    const Rect tape = vspeed_tape_rect(hsi);
    const plat::Font& small = f.fonts.font_small;
    const int fig_h = small.height();
    b.push_back({tape.x, tape.y - fig_h / 2, tape.w + 6 + small.text_width("-.5") + 1, tape.h + fig_h + 1});
    const NavSourceBox nav = nav_source_box_geometry(hsi, s.whole("centre_needle_mode"));
    b.push_back(nav.box);
    if (nav.badge) b.push_back(*nav.badge);
    station_boxes(f, b);
  }
  return b;
}

// What the map leaves free: the instrument's boxes and texts and the rose labels; its
// labels also keep clear of the active route's labels and the aircraft symbol.
MapKeepOut map_keep_out(const Frame& f) {
  MapKeepOut k;
  const State& s = f.s;
  k.no_draw = f.boxes_memo ? *f.boxes_memo : instrument_boxes(f);
  if (rose_shown(f)) {
    const plat::Font& rose_font = f.fonts.font_alt_h;
    const PointF c = rect_centre(f.hsi.rose_rect);
    for (const RoseLabel& l : rose_labels(c, s.num("heading_deg"), f.hsi.roseradius)) {
      const int side = std::max(rose_font.text_width(l.text), rose_font.height());
      k.no_draw.push_back({trunc_int(l.at.x) - side / 2, trunc_int(l.at.y) - side / 2, side, side});
    }
    k.labels.push_back(bounds_of(aircraft_symbol(c, f.hsi.base_hsiradius)));
  }
  const auto route = route_label_boxes(f.hsi.rose_rect, f.hsi.roseradius, s.num("heading_deg"), s.num("aircraft_lat"),
                                       s.num("aircraft_lon"), map_range(f), s.route("fms_waypoints"),
                                       f.fonts.font_small, f.L.screen_rect);
  k.labels.insert(k.labels.end(), route.begin(), route.end());
  return k;
}

namespace {

const std::vector<Rect>& frame_boxes(Frame& f) {
  if (!f.boxes_memo) f.boxes_memo = instrument_boxes(f);
  return *f.boxes_memo;
}

// Drawing of the map and of the needles confined to where they may draw: the lower half
// without the instrument's boxes and texts.
class InstrumentClip {
 public:
  explicit InstrumentClip(Frame& f) : screen_(f.screen) { screen_.push_clip_excluding(f.L.hsi_rect, frame_boxes(f)); }
  ~InstrumentClip() { screen_.pop_clip(); }
  InstrumentClip(const InstrumentClip&) = delete;
  InstrumentClip& operator=(const InstrumentClip&) = delete;

 private:
  plat::Image& screen_;
};

void nav_map(Frame& f) {
  const State& s = f.s;
  const long long declutter = s.whole("decltr_level");
  const InstrumentClip clip(f);
  draw_nav_map(f.screen, f.hsi.rose_rect, f.hsi.roseradius, s.num("heading_deg"), s.num("aircraft_lat"),
               s.num("aircraft_lon"), map_range(f), regional_waypoints(), font_nav_map(), f.L.screen_rect,
               declutter >= 2, declutter >= 3, declutter >= 1, map_keep_out(f), f.map_memory);
}
void fms_route(Frame& f) {
  const State& s = f.s;
  const InstrumentClip clip(f);
  draw_fms_route(f.screen, f.hsi.rose_rect, f.hsi.roseradius, s.num("heading_deg"), s.num("aircraft_lat"),
                 s.num("aircraft_lon"), map_range(f), s.route("fms_waypoints"), s.whole("fms_active_wp"),
                 f.fonts.font_small, f.L.screen_rect);
}
void range_labels(Frame& f) {
  {
    const InstrumentClip clip(f);
    draw_range_ring(f.screen, f.hsi.rose_rect, full_rose_radius(f));
  }
  draw_range_box(f.screen, full_rose_radius(f), map_range(f), f.L.screen_rect);
}
// The needles and the heading bug over the map, kept off the instrument's texts.
void begin_needle_clip(Frame& f) {
  f.screen.push_clip_excluding(f.L.hsi_rect, frame_boxes(f));
}
void end_needle_clip(Frame& f) { f.screen.pop_clip(); }
// The nav texts keep clear of the range label and the hotkey column.
void leftnav_info(Frame& f) {
  const Rect range_box = range_label_box(full_rose_radius(f), map_range(f), f.L.screen_rect);
  draw_leftnav_info(f.screen, f.fonts.font_crs_hdg, f.s.text("LeftNavTEXT"), f.s.whole("Left_Needle_Selected"),
                    leftnav_space(f.L.screen_rect, f.fonts.font_crs_hdg, range_box));
}
void rightnav_info(Frame& f) {
  draw_rightnav_info(f.screen, f.fonts.font_crs_hdg, f.s.text("RightNavTEXT"), f.s.whole("Right_Needle_Selected"),
                     rightnav_space(f.L.screen_rect, f.fonts.font_crs_hdg, hotkey_geometry(f.L.hsi_rect).column));
}
void no_navdata(Frame& f) { draw_no_navdata(f.screen, f.hsi.rose_rect, full_rose_radius(f), f.L.screen_rect); }

}  // namespace

const std::vector<CompositionStep>& composition() {
  static const std::vector<CompositionStep> steps = {
      {"draw_attitude_rect", always, attitude},
      {"draw_horizon_symbol", att_shown, horizon_symbol},
      {"draw_flight_director", fd_shown, flight_director},
      {"draw_fd_flag", fd_failed, fd_flag},
      {"draw_roll_pointer", att_shown, roll_pointer},
      {"draw_ias_tape", always, ias_tape},
      {"draw_ias_bug", always, ias_bug},
      {"draw_selected_ias_box", always, selected_ias_box},
      {"draw_ias_box_and_digits", always, ias_box},
      {"draw_alt_tape", always, alt_tape},
      {"draw_alt_box_and_digits", always, alt_box},
      {"draw_alt_bug", always, alt_bug},
      {"draw_selected_alt_box", always, selected_alt_box},
      {"draw_oas_box", always, oas_box},
      {"draw_oas_content", always, oas_content},
      {"draw_minimums", mins_shown, minimums},
      {"draw_bank_scale", always, bank_scale},
      {"draw_cdi", cdi_shown, cdi},
      {"draw_cdi_flag", cdi_failed, cdi_flag},
      {"draw_glideslope", gs_shown, glideslope},
      {"draw_gs_flag", gs_failed, gs_flag},
      {"draw_nav_map", map_shown, nav_map},
      {"draw_fms_route", map_shown, fms_route},
      {"draw_range_labels", always, range_labels},
      {"draw_no_navdata", no_navdata_shown, no_navdata},
      {"draw_hsi_fixed_45_markers", full_rose_hsi, step_hsi_fixed_45_markers},
      {"draw_hsi_rose", rose_shown, step_hsi_rose},
      {"draw_heading_flag", heading_failed, step_heading_flag},
      {"clip_needles", rose_shown, begin_needle_clip},
      {"draw_solid_needle", left_needle_shown, step_solid_needle},
      {"draw_outlined_needle", right_needle_shown, step_outlined_needle},
      {"draw_hsi_course_needle", course_needle_shown, step_hsi_course_needle},
      {"unclip_needles", rose_shown, end_needle_clip},
      {"draw_deviation_flag", deviation_flag_shown, step_deviation_flag},
      {"draw_course_flag", course_needle_failed, step_course_flag},
      {"draw_bearing_flags", rose_shown, step_bearing_flags},
      {"clip_hdg_bug", rose_shown, begin_needle_clip},
      {"draw_hdg_bug", hdg_bug_shown, step_hdg_bug},
      {"unclip_hdg_bug", rose_shown, end_needle_clip},
      {"draw_heading_box", hsi_shown, step_heading_box},
      {"draw_crs_box", hsi_shown, step_crs_box},
      {"draw_ap_hdg_box", hsi_shown, step_ap_hdg_box},
      {"draw_fpm_box", full_rose_hsi, step_fpm_box},
      {"draw_vspeed_tape", fpm_tape_shown, step_vspeed_tape},
      {"draw_nav_source_box", full_rose_hsi, step_nav_source_box},
      {"draw_bottom_poly_bar", hsi_shown, step_bottom_poly_bar},
      {"draw_hotkey_menu", hsi_shown, step_hotkey_menu},
      {"draw_left_knob_label", hsi_shown, step_left_knob_label},
      {"draw_right_knob_label", hsi_shown, step_right_knob_label},
      {"draw_left_needle_selected", hsi_shown, step_left_needle_selected},
      {"draw_leftnav_info", hsi_shown, leftnav_info},
      {"draw_right_needle_selected", hsi_shown, step_right_needle_selected},
      {"draw_rightnav_info", hsi_shown, rightnav_info},
      {"draw_centre_needle_mode", hsi_shown, step_centre_needle_mode},
      {"draw_menu_overlay", menu_shown, step_menu_overlay},
  };
  return steps;
}

void compose_instruments(Frame& f) {
  for (const auto& step : composition()) {
    if (step.draw && step.condition(f)) step.draw(f);
  }
}

void draw_frame(Frame& f) {
  if (f.s.whole("power_mode") == 0) {
    f.screen.fill({0, 0, 0});
    return;
  }
  const auto& F = f.fonts;
  const bool booting = boot_phase(f.timers.boot_timer) != BootPhase::Done;
  const Rect att = f.L.att_rect, all = f.L.screen_rect;
  if (!booting && attitude_covers_rect(att, f.s.num("roll"))) {
    // The attitude display paints its whole rectangle: the background goes around it only,
    // which spares the frame a good part of its memory traffic.
    f.screen.fill_rect({all.x, all.y, all.w, att.y - all.y}, BG);
    f.screen.fill_rect({all.x, att.y, att.x - all.x, att.h}, BG);
    f.screen.fill_rect({att.right(), att.y, all.right() - att.right(), att.h}, BG);
    f.screen.fill_rect({all.x, att.bottom(), all.w, all.bottom() - att.bottom()}, BG);
  } else {
    f.screen.fill(BG);
  }
  if (draw_boot_sequence(f.screen, f.L.screen_rect, f.timers.boot_timer, F.font_bottom, F.font_alt_th,
                         F.font_ias_unit))
    return;
  compose_instruments(f);
  if (f.timers.stale) draw_no_data_flag(f.screen, f.L.att_rect, F.font_alt_th);
}

}  // namespace pelion
