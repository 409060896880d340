#pragma once
// Geometry of the attitude indicator: horizon space, the gradient bands, the pitch ladder,
// the roll scale and the flight director shapes. Lengths in design units unless named _px.
#include <array>
#include <span>
#include <vector>

#include "platform/canvas.hpp"
#include "standby/layout/layout.hpp"

namespace ostra::pfd {

inline constexpr double PIX_PER_DEG = 3.15;
inline constexpr double HORIZON_LINE_W = 2;
inline constexpr double HORIZON_BLOOM = 150;
inline constexpr int BLOOM_BANDS = 28;
inline constexpr double HORIZON_BIG = 700;
inline constexpr double PITCH_TICK_10 = 26, PITCH_TICK_5 = 14.3, PITCH_TICK_2_5 = 6.5;
inline constexpr double PITCH_LABEL_GAP = 17;
inline constexpr double PITCH_FADE_FULL = 10.0;
inline constexpr double PITCH_FADE_OUT = 19.5;
inline constexpr double PITCH_LIMIT = 90.0;
inline constexpr double ROLL_R = 88;
inline constexpr double ROLL_DROP = 30;
inline constexpr double SYM_ARM = 40, SYM_TIP = 10, SYM_DROP = 20;
inline constexpr double WING_IN = 38, WING_OUT = 71;
inline constexpr double FD_SYM_W = 87;
inline constexpr double FD_ASPECT = 0.13970588235294118;

// Horizon space (x along the horizon, y across it, from the aircraft reference point) to
// canvas pixels for a roll in degrees; a positive roll raises the right-hand end.
plat::PointF _rot(double x, double y, double roll_deg);

// A normalised polygon (fractions of a w x w*aspect box) placed with the middle of its
// bottom edge on the reference point, shifted dy down its own axis, turned rot degrees
// clockwise.
std::vector<plat::PointF> _shape(std::span<const plat::PointF> poly, double w, double aspect, double dy = 0,
                                 double rot = 0);

// Horizon-space row of the horizon line for a pitch (limited to +-90 degrees).
double horizon_y(double pitch);

// One band of sky or ground between two horizon-space rows, in drawing order.
struct Band {
  double y0, y1;
  Color colour;
};
std::vector<Band> horizon_bands(double hz);

// Paints the bands, each reaching HORIZON_BIG either way along the horizon, at a roll
// straight into the canvas's pixels: a pixel takes the colour of the last band that holds
// its centre (by the centre rule of the canvas's filled polygons), row span by row span.
// The bands cover the whole canvas every frame, and filling spans directly costs a
// fraction of rasterising 58 polygons through the general path. Writes pixels directly,
// so clips do not apply: the horizon is the first thing drawn on the page.
void fill_bands(plat::Image& canvas, const std::vector<Band>& bands, double roll_deg);

// A rung of the pitch ladder: its angle, its horizon-space row, half-length, opacity.
struct Rung {
  double deg;
  double dy;
  double half;
  int alpha;
  bool labelled;
};
// Opacity of a rung d degrees from the current pitch; 0 means not drawn.
int rung_alpha(double d);
std::vector<Rung> ladder_rungs(double pitch);

// The roll scale's ticks: bank mark (degrees) and length.
struct RollTick {
  double mark, len;
};
inline constexpr std::array<RollTick, 10> ROLL_TICKS{{{-60, 8}, {-45, 6}, {-30, 10}, {-20, 6}, {-10, 6},
                                                      {10, 6}, {20, 6}, {30, 10}, {45, 6}, {60, 8}}};
// Point on the roll scale's circle at a screen angle (degrees anticlockwise from rightward).
plat::PointF roll_point(plat::PointF centre, double radius_px, double angle_deg);
// The sky pointer for a roll, apex on the arc's outside pointing inward.
std::array<plat::PointF, 3> sky_pointer(plat::PointF centre, double radius_px, double roll_deg);

// Flight director polygons (normalised), in drawing order with their colours.
inline constexpr std::array<plat::PointF, 3> FD_DARK_LEFT_N{
    {{0.0, 1.0}, {0.04411764705882353, 0.5473684210526316}, {0.08823529411764706, 1.0}}};
inline constexpr std::array<plat::PointF, 3> FD_DARK_RIGHT_N{
    {{0.9117647058823529, 1.0}, {0.9558823529411765, 0.5473684210526316}, {1.0, 1.0}}};
inline constexpr std::array<plat::PointF, 3> FD_BRIGHT_LEFT_N{
    {{0.04411764705882353, 0.5473684210526316}, {0.5, 0.0}, {0.08823529411764706, 1.0}}};
inline constexpr std::array<plat::PointF, 3> FD_BRIGHT_RIGHT_N{
    {{0.5, 0.0}, {0.9117647058823529, 1.0}, {0.9558823529411765, 0.5473684210526316}}};

// Vertical shift (design units) of the director for a pitch command, and the cross
// pointer's sideways offset for a bank command (limited to +-40).
inline double fd_dy(double pitch, double fd_pitch) { return (pitch - fd_pitch) * PIX_PER_DEG; }
double fd_cross_dx(double fd_roll, double roll);

}  // namespace ostra::pfd
