#include "portrait/attitude/drums.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "portrait/model/state.hpp"

namespace pelion {

namespace {

double py_mod(double a, double m) {
  const double r = std::fmod(a, m);
  return r < 0 ? r + m : r;
}

std::vector<std::string> drum_rows(DrumKind kind) {
  std::vector<std::string> rows;
  if (kind == DrumKind::RollingAltTens) {
    for (int rep = 0; rep < 3; ++rep)
      for (const char* t : {"00", "20", "40", "60", "80"}) rows.emplace_back(t);
    rows.emplace_back("99");   // only reached in the last 20 feet below the limit
    return rows;
  }
  const bool no_zero = kind != DrumKind::RollingDigit;
  for (int rep = 0; rep < 2; ++rep)
    for (int d = 0; d < 10; ++d) rows.push_back(d == 0 && no_zero ? std::string() : std::to_string(d));
  return rows;
}

}  // namespace

double gated_roll(double value, double prev_value, double place, double gate_width) {
  const double scaled = value / place;
  const double whole = std::trunc(scaled);
  const double digit = py_mod(whole, 10);
  const double frac = scaled - whole;
  if (frac <= 1 - gate_width) return digit;
  if (value >= prev_value) return digit + (frac - (1 - gate_width)) / gate_width;
  return py_mod(py_mod(digit + 1, 10) - (1 - frac) / gate_width, 10);
}

Drum::Drum(const plat::Font& font, DrumKind kind, plat::Color colour) : kind_(kind) {
  dh_ = font.height();
  dw_ = font.text_width(kind == DrumKind::RollingAltTens ? "00" : "0");
  const auto rows = drum_rows(kind);
  strip_ = plat::Image(std::max(1, dw_), std::max(1, dh_ * static_cast<int>(rows.size())));
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty()) continue;
    strip_.blit(font.render(rows[i], colour), 0, static_cast<double>(i) * dh_);
  }
}

double Drum::strip_offset(double position) const {
  if (kind_ == DrumKind::RollingAltTens) return 5.0 * dh_ + position * dh_;
  return py_mod(position * dh_, 10.0 * dh_);
}

double Drum::strip_top(double position, int window_height) const {
  const int cy = window_height / 2 - dh_ / 2;
  return cy - strip_offset(position);
}

plat::Image Drum::render(double position, int window_height) const {
  plat::Image img(std::max(1, dw_), std::max(1, window_height));
  draw(img, 0, 0, position, window_height);
  return img;
}

void Drum::draw(plat::Image& screen, int x, int y, double position, int window_height) const {
  screen.blit(strip_, x, y + strip_top(position, window_height));
}

const Drum& cached_drum(const plat::Font& font, DrumKind kind) { return cached_drum(font, kind, WHITE); }

const Drum& cached_drum(const plat::Font& font, DrumKind kind, plat::Color colour) {
  using Key = std::tuple<const plat::Font*, int, std::string, DrumKind, uint32_t>;
  static std::map<Key, std::unique_ptr<Drum>> cache;
  const uint32_t rgba = (uint32_t(colour.r) << 24) | (uint32_t(colour.g) << 16) | (uint32_t(colour.b) << 8) | colour.a;
  auto& slot = cache[Key{&font, font.pixel_size(), font.source(), kind, rgba}];
  if (!slot) slot = std::make_unique<Drum>(font, kind, colour);
  return *slot;
}

}  // namespace pelion
