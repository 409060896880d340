#pragma once
// Rose space of the HSI page: a heading-up compass of nominal radius HSI_R, stretched into
// an ellipse to fill the 4:3 canvas. Everything on the rose is placed through E and polar,
// so these small functions are the whole geometry of the page; the element files only
// paint what they return.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"

namespace ostra::hsi {

// Design units unless stated.
inline constexpr double HSI_CY = 130;
inline constexpr double HSI_R = 92;              // the unit of rose space
inline constexpr double HSI_RX = 120, HSI_RY = 100;
inline constexpr double HSI_LABEL_INSET = 22;
inline constexpr double HSI_RING_R = 60;         // rose units
inline constexpr double HSI_AC_W = 17, HSI_AC_H = 21;
inline constexpr double HSI_CDI_SPAN = 0.9;
inline constexpr double HSI_CDI_DOT_R = 3.6;
inline constexpr double HSI_HDG_BOX_W = 44, HSI_HDG_BOX_H = 18;
inline constexpr double HSI_HDG_TRI_W = 12, HSI_HDG_TRI_H = 7;
inline constexpr double HSI_BOX_W = 92, HSI_BOX_H = 32;
inline constexpr double HSI_BOX_M = 2;
inline constexpr double HSI_BOX_RADIUS = 4;
inline constexpr double HSI_VAL_NUDGE = 1.6;

// Spacing of the deviation dots in rose units (two dots span 0.9 of the ring radius).
inline constexpr double DOT_SPACING = HSI_RING_R * HSI_CDI_SPAN / 2;
inline constexpr double CDI_LIMIT = 2.4;         // dots; the bar stops here

// Rose-space vector (units of HSI_R, y down).
struct Vec {
  double x = 0, y = 0;
  friend Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec operator-(Vec a) { return {-a.x, -a.y}; }
  friend Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
};

// The rose as it is drawn this frame: its pixel centre, stretch factors and the compass
// direction shown at the top.
struct Rose {
  double cx = 0, cy = 0;
  double kx = HSI_RX / HSI_R, ky = HSI_RY / HSI_R;
  double h = 0;  // displayed direction, 0 <= h < 360

  // Rose space to canvas pixels.
  plat::PointF E(Vec p) const;
  // Compass direction deg at rose radius rad.
  plat::PointF polar(double deg, double rad) const;
  // Outward unit vector of compass direction deg, and the one across it (to its right).
  Vec u(double deg) const;
  Vec v(double deg) const;
};

// The rose for the current layout (centred on the design width) showing direction h.
Rose make_rose(double h);

// Angle in 0 <= a < 360; a tiny negative remainder that rounds up to 360 gives 0.
double wrap360(double a);

// The direction at the top of the rose: heading in "HDG" mode, track otherwise.
double displayed_direction(std::string_view hdg_mode, double hdg, double trk);

// Bearing source switched off: absent, empty or "None".
bool source_off(std::string_view src);

// MAGENTA for a GPS source, GREEN for any other.
plat::Color nav_colour(std::string_view nav_src);

// "VLOC1" -> "VLOC": the source without its trailing digits.
std::string strip_digits(std::string_view src);

// Rose label at compass direction d (a multiple of 30): a cardinal letter or d / 10.
std::string rose_label(int d);

// Whole degrees, halves to even, "%03d°"; with zero_as_360, a result of 0 reads 360.
std::string deg_text(double deg, bool zero_as_360);

// Ground speed "%d" rounded halves to even; distance "%.1f" or "---".
std::string gs_text(double gs);
std::string dist_text(std::optional<double> dist);

// Course deviation in rose units across the course line, pinned at 2.4 dots.
double deviation_offset(double cdi);

// Screen angle in degrees (clockwise, y down, 0 = rightward) of p seen from the centre.
double screen_angle(const Rose& r, plat::PointF p);

// A three-point shape (pointer or arrowhead).
using Tri = std::array<plat::PointF, 3>;

// Track pointer just inside the rose, pointing outward.
Tri track_pointer(const Rose& r, double trk);
// Arrowhead of a bearing pointer at compass direction b.
Tri bearing_head(const Rose& r, double b);
// Arrowhead of the course needle.
Tri needle_head(const Rose& r, double course);

inline constexpr double BUG_W = 8, BUG_H = 16, BUG_TRI_W = 8, BUG_TRI_H = 6;

// Heading box outline with its pointer under it, for a box centred on the rose.
std::array<plat::PointF, 7> heading_box_poly(const Rose& r);
plat::Rect heading_box_rect(const Rose& r);

// The four corner boxes of a canvas w x h pixels.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
plat::Rect corner_box(Corner c, int canvas_w, int canvas_h);
// Where a corner box's value (middle-bottom) and caption (middle-top) sit.
plat::PointF box_value_pos(plat::Rect box);
plat::PointF box_caption_pos(plat::Rect box);

}  // namespace ostra::hsi
