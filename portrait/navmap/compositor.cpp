#include "portrait/navmap/compositor.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/shape_masks.hpp"

namespace pelion {

namespace {

plat::Rect intersect(plat::Rect a, plat::Rect b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// s + d x (255 - source alpha) / 255 on all four channels at once, two at a time in the
// even and odd bytes, with pixman's rounding. Premultiplied colours cannot overflow.
inline uint32_t over_pixel(uint32_t s, uint32_t d) {
  const uint32_t ia = 255 - (s >> 24);
  uint32_t rb = (d & 0xFF00FF) * ia + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  uint32_t ag = ((d >> 8) & 0xFF00FF) * ia + 0x800080;
  ag = (ag + ((ag >> 8) & 0xFF00FF)) & 0xFF00FF00;
  return (rb | ag) + s;
}

}  // namespace

SparseImage make_sparse(const plat::Image& img) {
  SparseImage out;
  out.width = img.width();
  out.height = img.height();
  if (img.empty()) return out;
  const uint8_t* data = img.data();
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * img.stride());
    for (int x = 0; x < img.width();) {
      if ((row[x] >> 24) == 0) {
        ++x;
        continue;
      }
      const bool opaque = (row[x] >> 24) == 255;
      SparseImage::Run run{x, y, 0, out.px.size(), opaque};
      while (x < img.width() && (row[x] >> 24) != 0 && ((row[x] >> 24) == 255) == opaque) out.px.push_back(row[x++]);
      run.n = int(out.px.size() - run.at);
      out.runs.push_back(run);
    }
  }
  return out;
}

plat::Rect clip_rect(const plat::Image& img) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(img.cr(), &x1, &y1, &x2, &y2);
  // Pixel boundaries as the shape rules place them (edges shifted by 1/256 pixel).
  const int l = int(std::floor(x1 + 0.5)), t = int(std::floor(y1 + 0.5));
  const int r = int(std::floor(x2 + 0.5)), b = int(std::floor(y2 + 0.5));
  return intersect({l, t, r - l, b - t}, img.rect());
}

std::vector<plat::Rect> clip_rects(const plat::Image& img, plat::Rect bounds) {
  std::vector<plat::Rect> out;
  bounds = intersect(bounds, img.rect());
  std::vector<cairo_rectangle_int_t> rects;
  const bool ok = plat::shape_masks::clip_rects(img.cr(), rects);
  for (const cairo_rectangle_int_t& r : rects) {
    const plat::Rect c = intersect({r.x, r.y, r.width, r.height}, bounds);
    if (ok && c.w > 0 && c.h > 0) out.push_back(c);
  }
  if (!ok) {
    out.clear();
    const plat::Rect c = intersect(bounds, clip_rect(img));
    if (c.w > 0 && c.h > 0) out.push_back(c);
  }
  return out;
}

Compositor::Compositor(plat::Image& dst, plat::Rect clip)
    : dst_(dst), data_(dst.mutable_data()), stride_(dst.stride()), clips_(clip_rects(dst, clip)) {}

Compositor::~Compositor() { dst_.mark_dirty(); }

void Compositor::over(const plat::Image& src, int x, int y) {
  for (const plat::Rect& c : clips_) over_in(src, x, y, c);
}

void Compositor::over(const SparseImage& src, int x, int y) {
  for (const plat::Rect& c : clips_) over_in(src, x, y, c);
}

void Compositor::over_in(const plat::Image& src, int x, int y, plat::Rect clip) {
  if (!data_ || src.empty()) return;
  const plat::Rect r = intersect({x, y, src.width(), src.height()}, clip);
  if (r.w <= 0 || r.h <= 0) return;
  const uint8_t* sdata = src.data();
  const int sstride = src.stride();
  for (int row = r.y; row < r.bottom(); ++row) {
    const auto* s = reinterpret_cast<const uint32_t*>(sdata + size_t(row - y) * sstride) + (r.x - x);
    auto* d = reinterpret_cast<uint32_t*>(data_ + size_t(row) * stride_) + r.x;
    for (int i = 0; i < r.w; ++i) {
      const uint32_t sp = s[i];
      const uint32_t a = sp >> 24;
      if (a == 0) continue;
      d[i] = a == 255 ? sp : over_pixel(sp, d[i]);
    }
  }
}

void Compositor::over_in(const SparseImage& src, int x, int y, plat::Rect clip) {
  if (!data_) return;
  const plat::Rect box = intersect({x, y, src.width, src.height}, clip);
  if (box.w <= 0 || box.h <= 0) return;
  for (const SparseImage::Run& run : src.runs) {
    const int row = y + run.dy;
    if (row < box.y || row >= box.bottom()) continue;
    const int x0 = std::max(x + run.dx, box.x), x1 = std::min(x + run.dx + run.n, box.right());
    const uint32_t* s = src.px.data() + run.at + (x0 - x - run.dx);
    auto* d = reinterpret_cast<uint32_t*>(data_ + size_t(row) * stride_);
    if (x1 <= x0) continue;
    if (run.opaque) std::memcpy(d + x0, s, size_t(x1 - x0) * sizeof(uint32_t));
    else
      for (int i = x0; i < x1; ++i, ++s) d[i] = over_pixel(*s, d[i]);
  }
}

}  // namespace pelion
