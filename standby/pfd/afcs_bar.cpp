// The autopilot annunciation bar across the top of the page, with the demonstration set
// it shows until the bridge sends annunciations.
#include "standby/pfd/afcs_bar.hpp"

#include <cctype>

#include "standby/model/ostra.hpp"
#include "standby/pfd/heading_tape.hpp"
#include "standby/pfd/pfd_common.hpp"

namespace ostra::pfd {

std::string strip_trailing_digits(std::string s) {
  while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

std::string vert_ref_text(const std::string& vert_ref, std::optional<double> sel_alt) {
  if (!vert_ref.empty() || !sel_alt) return vert_ref;
  return int_text(*sel_alt) + "FT";
}

int afcs_sep_ap(int canvas_w) { return static_cast<int>(canvas_w * AFCS_SEP1_FRAC); }
int afcs_sep_vert(int canvas_w) { return static_cast<int>(canvas_w / 2.0 + SF(AFCS_AP_W / 2)); }

}  // namespace ostra::pfd

namespace ostra {

using namespace pfd;

Value Ostra::afcs(std::string_view f) const {
  if (afcs_demo) {
    const AfcsDemo& d = AFCS_DEMO;
    if (f == "nav_src") return d.nav_src;
    if (f == "lat_active") return d.lat_active;
    if (f == "lat_armed") return d.lat_armed;
    if (f == "ap_on") return d.ap_on;
    if (f == "fd_on") return d.fd_on;
    if (f == "vert_active") return d.vert_active;
    if (f == "vert_armed") return d.vert_armed;
  }
  if (f == "nav_src") return nav_src;
  if (f == "lat_active") return lat_active;
  if (f == "lat_armed") return lat_armed;
  if (f == "ap_on") return ap_on;
  if (f == "fd_on") return fd_on;
  if (f == "vert_active") return vert_active;
  if (f == "vert_armed") return vert_armed;
  if (f == "vert_ref") return vert_ref;
  return nullptr;
}

namespace {
std::string text_of(const Value& v) { return v.is_string() ? v.get<std::string>() : std::string(); }
bool flag_of(const Value& v) { return v.is_boolean() && v.get<bool>(); }
}  // namespace

void Ostra::_draw_afcs_bar(plat::Image& canvas) {
  const int w = canvas.width(), bh = S(AFCS_H);
  const double cy = bh / 2.0;
  canvas.fill_rect({0, 0, w, bh}, BLACK);
  const int x_ap = afcs_sep_ap(w), x_vert = afcs_sep_vert(w), lw = thin();
  for (int x : {x_ap, x_vert}) canvas.line({double(x), double(S(2))}, {double(x), double(bh - S(2))}, GREY, lw);
  // The rule's first row is the one just below the bar, whatever its width.
  const double rule_y = bh + lw / 2.0 - 0.5;
  canvas.line({0, rule_y}, {double(w), rule_y}, GREY, lw);

  blit_txt(canvas, f_small, strip_trailing_digits(text_of(afcs("nav_src"))), WHITE, {double(S(3)), cy},
           plat::Anchor::MidLeft);
  double x = S(AFCS_NAV_W) + S(4);
  const std::string lat_act = text_of(afcs("lat_active")), lat_arm = text_of(afcs("lat_armed"));
  if (!lat_act.empty()) x = blit_txt(canvas, f_small, lat_act, GREEN, {x, cy}, plat::Anchor::MidLeft).right() + S(5);
  if (!lat_arm.empty()) blit_txt(canvas, f_small, lat_arm, WHITE, {x, cy}, plat::Anchor::MidLeft);

  const bool ap = flag_of(afcs("ap_on")), fd = flag_of(afcs("fd_on"));
  if (ap || fd) {
    const Color c = ap_flash ? AMBER : ap ? GREEN : WHITE;
    blit_txt(canvas, f_small, ap ? "AP" : "FD", c, {double((x_ap + x_vert) / 2), cy});
  }

  x = w - S(3);
  const std::string armed = text_of(afcs("vert_armed")), active = text_of(afcs("vert_active"));
  const std::string ref = vert_ref_text(text_of(afcs("vert_ref")), sel_alt);
  if (!armed.empty()) x = blit_txt(canvas, f_small, armed, WHITE, {x, cy}, plat::Anchor::MidRight).x - S(6);
  if (!ref.empty()) x = blit_txt(canvas, f_small, ref, CYAN, {x, cy}, plat::Anchor::MidRight).x - S(5);
  if (!active.empty()) blit_txt(canvas, f_small, active, GREEN, {x, cy}, plat::Anchor::MidRight);
}

}  // namespace ostra
