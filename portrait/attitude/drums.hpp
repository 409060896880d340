#pragma once
// Rolling digit drums: a strip of digit rows seen through a window at a fractional row,
// so that digits roll smoothly, and the gate that makes higher columns roll only just
// before the value crosses their step.
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"

namespace pelion {

// Drum position in [0, 10) for the digit of value at place (10 for tens, 100 for
// hundreds): the digit itself, except within the last gate_width of each place step,
// where it moves linearly to the next digit. Rising and falling values give the same
// position; prev_value only selects the branch.
double gated_roll(double value, double prev_value, double place, double gate_width = 0.15);

enum class DrumKind { RollingDigit, RollingHundredsNoZero, RollingAltNoZero, RollingAltTens };

// Position of the tens drum at which its "80" of the last repeat is centred; the row after
// it reads "99", so the last 20 feet below the readout's limit roll from 80 to 99.
inline constexpr double ALT_TENS_LAST_80 = 9.0;

// One drum built from a font: a transparent strip one column wide, row i holding its text
// with its top at i x row_height, in the given colour.
class Drum {
 public:
  Drum(const plat::Font& font, DrumKind kind, plat::Color colour = plat::Color(240, 240, 240));

  int row_height() const { return dh_; }
  int column_width() const { return dw_; }
  // Offset of the strip above the window's centre row for a position.
  double strip_offset(double position) const;
  // Top of the strip, relative to the window top, for a window of the given height.
  double strip_top(double position, int window_height) const;
  // The window's picture: a new transparent image of column width by window_height.
  plat::Image render(double position, int window_height) const;
  // The same picture drawn straight onto the screen with the window's top-left at (x, y);
  // the caller clips to the window.
  void draw(plat::Image& screen, int x, int y, double position, int window_height) const;

 private:
  DrumKind kind_;
  int dh_ = 0, dw_ = 0;
  plat::Image strip_;
};

class RollingDigit : public Drum {
 public:
  explicit RollingDigit(const plat::Font& f) : Drum(f, DrumKind::RollingDigit) {}
};
class RollingHundredsNoZero : public Drum {
 public:
  explicit RollingHundredsNoZero(const plat::Font& f) : Drum(f, DrumKind::RollingHundredsNoZero) {}
};
class RollingAltNoZero : public Drum {
 public:
  explicit RollingAltNoZero(const plat::Font& f) : Drum(f, DrumKind::RollingAltNoZero) {}
};
class RollingAltTens : public Drum {
 public:
  explicit RollingAltTens(const plat::Font& f) : Drum(f, DrumKind::RollingAltTens) {}
};

// Drums are the same picture for the same font, kind and colour, so each is built once
// and kept.
const Drum& cached_drum(const plat::Font& font, DrumKind kind);
const Drum& cached_drum(const plat::Font& font, DrumKind kind, plat::Color colour);

}  // namespace pelion
