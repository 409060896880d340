#pragma once
// The sky and ground picture with its pitch scale, turned with the roll.
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr double VISIBLE_PITCH_DEG = 20;
// The picture is drawn for (pitch - PITCH_BIAS_DEG), so the horizon at zero pitch sits
// near the pointer line of the readout boxes.
inline constexpr double PITCH_BIAS_DEG = 1.4;
inline constexpr Color SKY{2, 85, 165};
inline constexpr Color GROUND{176, 51, 20};

// Pixels per degree of pitch: the rectangle's height spans twice VISIBLE_PITCH_DEG.
double pitch_px_per_deg(Rect att_rect);

// The layer the picture is built on, 1.5 times the rectangle each way, in its own pixels.
struct PitchLayer {
  int w = 0, h = 0;
  double sx = 0, sy = 0;   // centre
  double k = 0;            // pixels per degree
  double p = 0;            // biased pitch, degrees
  double horizon_y = 0;    // row of the horizon line in the layer
};
PitchLayer pitch_layer(Rect att_rect, double pitch);

// One mark of the pitch scale, in layer pixels.
struct PitchMark {
  double deg = 0;
  double y = 0;
  double half_len = 0;
  int width = 1;
  bool labelled = false;   // multiples of 10 carry their absolute value on both sides
};
// Marks every 2.5 degrees from -90 to +90 (zero excluded) whose row falls within margin
// pixels of the layer.
std::vector<PitchMark> pitch_marks(const PitchLayer& layer, double margin = 40);

void draw_attitude_rect(plat::Image& screen, Rect rect, double pitch, double roll, const plat::Font& font);
// The attitude without usable pitch or roll: the whole rectangle dark, a red cross from
// corner to corner and "ATT" in red on a black box at its centre.
void draw_attitude_failed(plat::Image& screen, Rect rect, const plat::Font& font);
// The amber "NO DATA" flag over the attitude, while the bridge has been quiet too long.
void draw_no_data_flag(plat::Image& screen, Rect rect, const plat::Font& font);
inline constexpr Color ATT_FAIL_BG{40, 40, 40};

// Whether the turned layer covers every pixel of rect, so what lies under it need not be
// painted first. Near some roll angles the layer's corners leave slivers of the rectangle
// to the background.
bool attitude_covers_rect(Rect rect, double roll);

}  // namespace pelion
