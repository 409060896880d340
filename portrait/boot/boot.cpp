#include "portrait/boot/boot.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "portrait/layout/layout.hpp"
#include "portrait/model/state.hpp"

namespace pelion {

namespace {

constexpr Color BOOT_WHITE{240, 240, 240};
constexpr Color BOOT_YELLOW{255, 220, 0};
constexpr Color BOOT_CYAN{0, 220, 220};
constexpr Color BOOT_RED{220, 0, 0};
constexpr Color BOOT_BG{20, 20, 25};
constexpr Color PENDING_GREY{120, 120, 120};

constexpr double SELF_TEST_START = 6.5;
constexpr std::array<const char*, 5> CHECK_NAMES = {"AHRS", "AIR DATA", "NAV INTERFACE", "GPS INPUT", "DATABASE"};
constexpr std::array<double, 5> CHECK_DONE_AT = {1.5, 2.0, 2.8, 3.8, 4.5};

// A w x h box centred on (px, py).
Rect centred_box(int w, int h, int px, int py) { return {px - w / 2, py - h / 2, w, h}; }

struct Screen {
  int w, h, cx, cy;
  explicit Screen(Rect r) : w(r.w), h(r.h), cx(r.centerx()), cy(r.centery()) {}
  int W(double f) const { return trunc_int(w * f); }
  int H(double f) const { return trunc_int(h * f); }
};

void draw_splash(plat::Image& s, const Screen& S, const plat::Font& large, const plat::Font& medium,
                 const plat::Font& small) {
  s.fill({10, 10, 15});
  const Rect plate = centred_box(S.W(0.7), S.H(0.18), S.cx, trunc_int(S.cy * 0.55));
  s.rounded_rect(plate, 8, {200, 200, 200});
  s.rounded_rect(plate, 8, BOOT_WHITE, 2);
  blit_centred(s, large, "Tolvar Avionics", {20, 20, 20}, plate);
  blit_centred_x(s, medium, "Pelion Pro PFD", BOOT_WHITE, S.cx, plate.bottom() + S.H(0.03));
  blit_centred_x(s, small, "Software v2.4  |  SN: VNTR-0001", {140, 140, 140}, S.cx, S.H(0.88));
}

void draw_warning(plat::Image& s, const Screen& S, const plat::Font& large, const plat::Font& small) {
  s.fill(BOOT_BG);
  const Rect box = centred_box(S.W(0.88), S.H(0.52), S.cx, S.cy);
  s.rounded_rect(box, 6, {40, 40, 40});
  s.rounded_rect(box, 6, BOOT_YELLOW, 2);
  blit_centred_x(s, large, "WARNING", BOOT_YELLOW, S.cx, box.y + trunc_int(box.h * 0.06));
  static const std::array<const char*, 6> lines = {"THE INSTALLATION MENU CONFIGURATION",
                                                   "SETTINGS MUST BE SET IN ACCORDANCE",
                                                   "WITH THE APPROVED INSTALLATION",
                                                   "INSTRUCTIONS BEFORE FLIGHT.",
                                                   "",
                                                   "Standby."};
  const int top = box.y + trunc_int(box.h * 0.25), step = S.H(0.038);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (*lines[i]) blit_centred_x(s, small, lines[i], BOOT_WHITE, S.cx, top + static_cast<int>(i) * step);
  }
}

void draw_self_test(plat::Image& s, const Screen& S, double t, const plat::Font& medium, const plat::Font& small) {
  s.fill(BOOT_BG);
  blit_centred_x(s, medium, "SYSTEM INITIALIZING", BOOT_WHITE, S.cx, S.H(0.08));
  const SelfTestView v = self_test_view(t);
  for (size_t i = 0; i < CHECK_NAMES.size(); ++i) {
    const int y = S.H(0.22) + static_cast<int>(i) * S.H(0.048);
    const Color c = v.done[i] ? BOOT_CYAN : PENDING_GREY;
    blit_at(s, small, CHECK_NAMES[i], c, S.W(0.12), y);
    blit_at(s, small, v.done[i] ? "OK" : "...", c, S.W(0.75), y);
  }
  const Rect track{S.cx - 270, S.H(0.72), S.W(0.75), S.H(0.018)};
  s.rounded_rect(track, 3, {50, 50, 50});
  const int filled = trunc_int(track.w * v.fill);
  if (filled > 0) s.rounded_rect({track.x, track.y, filled, track.h}, 3, BOOT_CYAN);
  blit_centred_x(s, small, std::to_string(v.percent) + "%", BOOT_WHITE, S.cx, track.bottom() + S.H(0.012));
}

void draw_align(plat::Image& s, const Screen& S, Rect screen_rect, double t, const plat::Font& large,
                const plat::Font& medium, const plat::Font& small) {
  s.fill(BOOT_BG);
  const Rect flag = centred_box(S.W(0.55), S.H(0.12), S.cx, trunc_int(S.cy * 0.55));
  s.rounded_rect(flag, 4, BOOT_RED);
  blit_centred(s, large, "ALIGN", BOOT_WHITE, flag);
  blit_centred_x(s, medium, "AHRS ALIGNING", BOOT_WHITE, S.cx, S.H(0.6));
  blit_centred_x(s, small, "DO NOT MOVE AIRCRAFT", BOOT_YELLOW, S.cx, S.H(0.68));
  const int active = align_active_dot(t);
  const double r = S.W(0.012);
  for (int i = 0; i < 8; ++i) {
    s.circle(align_dot_centre(i, screen_rect), r, i == active ? BOOT_WHITE : Color{60, 60, 60});
  }
}

}  // namespace

BootPhase boot_phase(double t) {
  if (t < 0.8) return BootPhase::Dark;
  if (t < 3.0) return BootPhase::Splash;
  if (t < 6.5) return BootPhase::Warning;
  if (t < 13.0) return BootPhase::SelfTest;
  if (t < 15.5) return BootPhase::Align;
  if (t < BOOT_END_S) return BootPhase::CrossCheck;
  return BootPhase::Done;
}

SelfTestView self_test_view(double t) {
  SelfTestView v;
  const double e = t - SELF_TEST_START;
  for (size_t i = 0; i < CHECK_DONE_AT.size(); ++i) v.done[i] = e >= CHECK_DONE_AT[i];
  v.fill = std::clamp(e / 3.5, 0.0, 1.0);
  v.percent = trunc_int(v.fill * 100);
  return v;
}

int align_active_dot(double t) {
  const int step = trunc_int((t - 10.0) * 4);
  return ((step % 8) + 8) % 8;
}

plat::PointF align_dot_centre(int i, Rect screen) {
  const double a = i * 45.0 * std::numbers::pi / 180.0;
  const double cx = screen.centerx();
  return {static_cast<double>(trunc_int(cx + std::sin(a) * screen.w * 0.12)),
          static_cast<double>(trunc_int(screen.h * 0.82 - std::cos(a) * screen.w * 0.06))};
}

bool draw_boot_sequence(plat::Image& screen, Rect screen_rect, double t, const plat::Font& large,
                        const plat::Font& medium, const plat::Font& small) {
  const Screen S(screen_rect);
  switch (boot_phase(t)) {
    case BootPhase::Dark: screen.fill({0, 0, 0}); return true;
    case BootPhase::Splash: draw_splash(screen, S, large, medium, small); return true;
    case BootPhase::Warning: draw_warning(screen, S, large, small); return true;
    case BootPhase::SelfTest: draw_self_test(screen, S, t, medium, small); return true;
    case BootPhase::Align: draw_align(screen, S, screen_rect, t, large, medium, small); return true;
    case BootPhase::CrossCheck:
      // The frame loop has already filled the frame with the background.
      blit_centred_x(screen, medium, "CROSS CHECK ATTITUDE", BOOT_RED, S.cx, S.H(0.47));
      return true;
    case BootPhase::Done: return false;
  }
  return false;
}

}  // namespace pelion
