#pragma once
// The 16-second power-up sequence, drawn as a pure function of the seconds since power-on.
#include <array>

#include "platform/canvas.hpp"
#include "platform/text.hpp"

namespace pelion {

enum class BootPhase { Dark, Splash, Warning, SelfTest, Align, CrossCheck, Done };

inline constexpr double BOOT_END_S = 16.0;

BootPhase boot_phase(double t);

// What the self-test page shows at time t: the rows that read "OK", the share of the
// progress bar filled, and the percentage printed under it.
struct SelfTestView {
  std::array<bool, 5> done{};
  double fill = 0;
  int percent = 0;
};
SelfTestView self_test_view(double t);

// The align page's white dot (0 at the top, clockwise), stepping four times a second.
int align_active_dot(double t);
// Centre of dot i of the align ring on a screen of the given size.
plat::PointF align_dot_centre(int i, plat::Rect screen);

// Draws the page for boot_timer t; true while the boot runs, false from 16 s on (when
// nothing is drawn).
bool draw_boot_sequence(plat::Image& screen, plat::Rect screen_rect, double t, const plat::Font& large,
                        const plat::Font& medium, const plat::Font& small);

}  // namespace pelion
