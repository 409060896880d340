#pragma once
// Probes for rendered frames: exact colours at points, and whether a text sits where the
// geometry says, compared glyph for glyph with the same text drawn alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "platform/canvas.hpp"
#include "platform/text.hpp"
#include "standby/layout/layout.hpp"

namespace ostra::probe {

inline plat::Color at(const plat::Image& img, plat::PointF p) {
  return img.pixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

inline bool near(plat::Color a, plat::Color b, int tol = 0) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Pixels of colour c inside r.
inline int count(const plat::Image& img, plat::Rect r, plat::Color c, int tol = 0) {
  int n = 0;
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) n += near(img.pixel(x, y), c, tol);
  return n;
}

// Whether `text` is drawn at pos by anchor a: every stroke pixel of the text drawn alone
// on the background bg has that colour in the frame too. A text that is missing, moved or
// different fails on its own strokes.
inline ::testing::AssertionResult text_at(const plat::Image& frame, const plat::Font& font, std::string_view text,
                                          plat::Color c, plat::PointF pos, plat::Anchor a = plat::Anchor::Center,
                                          plat::Color bg = plat::Color(0, 0, 0)) {
  plat::Image ref(frame.width(), frame.height());
  ref.clear(bg);
  const plat::Rect r = blit_txt(ref, font, text, c, pos, a);
  // Stroke pixels: those at least 3/4 of the way from the background to the text colour.
  const int full = std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b);
  int lit = 0, wrong = 0;
  for (int y = std::max(0, r.y); y < std::min(r.bottom(), ref.height()); ++y) {
    for (int x = std::max(0, r.x); x < std::min(r.right(), ref.width()); ++x) {
      const plat::Color want = ref.pixel(x, y);
      const int diff = std::abs(want.r - bg.r) + std::abs(want.g - bg.g) + std::abs(want.b - bg.b);
      if (4 * diff < 3 * full) continue;
      ++lit;
      wrong += !near(frame.pixel(x, y), want, 8);
    }
  }
  if (lit == 0) return ::testing::AssertionFailure() << "\"" << text << "\" lights no pixel";
  // A stroke may hang over the edge of its box onto another background: allow a trace.
  if (wrong > lit / 100) {
    return ::testing::AssertionFailure() << "\"" << text << "\": " << wrong << " of " << lit << " stroke pixels differ";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ostra::probe
