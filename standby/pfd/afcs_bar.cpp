// The autopilot annunciation bar across the top of the page, with the demonstration set
// it shows until the bridge sends annunciations.
#include "standby/pfd/afcs_bar.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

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

struct Piece {
  std::string text;
  Color colour;
  int gap;  // space before the next piece
};

// Draws a row of mode texts from one edge of `box` (the left, or the right when
// from_right), each after the previous one's far edge plus its gap. When the row is too
// wide for its section every text gets a share of the box in proportion to its width and
// is fitted into it, so no text crosses a separator or runs into its neighbour.
void draw_row(plat::Image& canvas, const plat::Font& font, std::vector<Piece> row, plat::Rect box, bool from_right) {
  std::erase_if(row, [](const Piece& p) { return p.text.empty(); });
  if (row.empty()) return;
  std::vector<int> widths;
  int gaps = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    widths.push_back(font.text_width(row[i].text));
    if (i + 1 < row.size()) gaps += row[i].gap;
  }
  const std::vector<int> shares = plat::row_shares(widths, gaps, box.w);
  const double cy = box.y + box.h / 2.0;
  int x = from_right ? box.right() : box.x;
  for (size_t i = 0; i < row.size(); ++i) {
    const Piece& p = row[i];
    const int w = shares[i];
    const plat::Rect slot{from_right ? x - w : x, box.y, w, box.h};
    const plat::Rect r = blit_txt_fit(canvas, font, p.text, p.colour, {double(x), cy},
                                      from_right ? plat::Anchor::MidRight : plat::Anchor::MidLeft, slot);
    x = from_right ? std::max(r.x, slot.x) - p.gap : std::min(r.right(), slot.right()) + p.gap;
  }
}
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

  // Each section's texts stay clear of the separators by the width of a separator and a
  // margin: on exact 4:3 panels the sections are narrow.
  const int pad = lw + S(2);
  const int lat_x = S(AFCS_NAV_W) + S(4);
  blit_txt_fit(canvas, f_small, strip_trailing_digits(text_of(afcs("nav_src"))), WHITE, {double(S(3)), cy},
               plat::Anchor::MidLeft, {S(3), 0, lat_x - S(3) - S(2), bh});
  draw_row(canvas, f_small,
           {{text_of(afcs("lat_active")), GREEN, S(5)}, {text_of(afcs("lat_armed")), WHITE, 0}},
           {lat_x, 0, x_ap - pad - lat_x, bh}, false);

  const bool ap = flag_of(afcs("ap_on")), fd = flag_of(afcs("fd_on"));
  if (ap || fd) {
    const Color c = ap_flash ? AMBER : ap ? GREEN : WHITE;
    blit_txt_fit(canvas, f_small, ap ? "AP" : "FD", c, {double((x_ap + x_vert) / 2), cy}, plat::Anchor::Center,
                 {x_ap + pad, 0, x_vert - x_ap - 2 * pad, bh});
  }

  // A failed selected altitude is dashes in its box; the bar must not go on naming it.
  const std::string ref = vert_ref_text(text_of(afcs("vert_ref")), invalid("sel_alt") ? std::nullopt : sel_alt);
  draw_row(canvas, f_small,
           {{text_of(afcs("vert_armed")), WHITE, S(6)}, {ref, CYAN, S(5)}, {text_of(afcs("vert_active")), GREEN, 0}},
           {x_vert + pad, 0, w - S(3) - x_vert - pad, bh}, true);
}

}  // namespace ostra
