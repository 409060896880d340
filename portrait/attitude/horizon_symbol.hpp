#pragma once
// The fixed yellow aircraft reference symbol with its two wing bars.
#include "portrait/layout/layout.hpp"

namespace pelion {

inline constexpr Color SYMBOL_BRIGHT{255, 230, 0};
inline constexpr Color SYMBOL_DARK{220, 180, 0};
inline constexpr Color SYMBOL_OUTLINE{160, 160, 160};

// Rectangle of the symbol: width_frac of the attitude width, 17/94 as high, centred
// y_offset_px from the attitude centre.
Rect horizon_symbol_rect(Rect att_rect, double width_frac = 0.3, int y_offset_px = -7);
// The wing bars (left, right); both are placed from the same reference x, so the pair is
// not mirror-symmetric about the centre.
std::pair<Rect, Rect> horizon_wing_bars(Rect symbol_rect);

void draw_horizon_symbol(plat::Image& screen, Rect att_rect, double width_frac = 0.3, int y_offset_px = -7);

}  // namespace pelion
