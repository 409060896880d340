#pragma once
// Texts and separators of the autopilot annunciation bar.
#include <optional>
#include <string>

namespace ostra::pfd {

inline constexpr double AFCS_NAV_W = 58;
inline constexpr double AFCS_AP_W = 30;
inline constexpr double AFCS_SEP1_FRAC = 0.4;

// "GPS1" shows as "GPS", "VLOC1" as "VLOC".
std::string strip_trailing_digits(std::string s);
// The vertical reference: vert_ref, else the selected altitude as "5500FT", else empty.
std::string vert_ref_text(const std::string& vert_ref, std::optional<double> sel_alt);
// Columns of the two separators around the AP/FD section.
int afcs_sep_ap(int canvas_w);
int afcs_sep_vert(int canvas_w);

}  // namespace ostra::pfd
