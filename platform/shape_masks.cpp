#include "platform/shape_masks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat::shape_masks {

namespace {

// Larger shapes are drawn directly: their masks would crowd out the rest of the budget.
constexpr long MAX_MASK_PIXELS = 1024L * 1024;
// Shapes seen once are remembered by hash only; a shape that turns with the aircraft is
// new every frame, so this set is emptied whenever it grows past this.
constexpr std::size_t MAX_SEEN = 4096;
// Draws of one shape before it gets a mask: about an eighth of a second at 60 frames a second.
constexpr int SIGHTINGS = 8;

struct Run {
  int y, x, len;
  std::uint32_t offset;   // into Mask::coverage
  bool full;              // every pixel fully covered (the inside of a filled shape)
};

struct Mask {
  int x = 0, y = 0, w = 0, h = 0;  // device box
  std::vector<Run> runs;           // the non-zero coverage, row by row
  std::vector<std::uint8_t> coverage;
  std::size_t bytes = 0;
};

// Two generations, as the text caches: a mask not used since the last roll goes with the
// older generation.
class Cache {
 public:
  Mask* find(const std::string& key) {
    if (auto it = current_.find(key); it != current_.end()) return &it->second;
    auto it = older_.find(key);
    if (it == older_.end()) return nullptr;
    auto node = older_.extract(it);
    older_bytes_ -= node.mapped().bytes;
    current_bytes_ += node.mapped().bytes;
    return &current_.insert(std::move(node)).position->second;
  }
  Mask* insert(std::string key, Mask m) {
    if (current_bytes_ + m.bytes > BUDGET / 2) {
      older_.swap(current_);
      current_.clear();
      older_bytes_ = current_bytes_;
      current_bytes_ = 0;
    }
    current_bytes_ += m.bytes;
    return &current_.insert_or_assign(std::move(key), std::move(m)).first->second;
  }
  // True once a key's hash has been offered SIGHTINGS times: a tape or needle that
  // holds still for a few frames between moves would cost a mask it hardly uses.
  bool seen_before(std::size_t hash) {
    auto it = seen_.find(hash);
    if (it != seen_.end()) return ++it->second >= SIGHTINGS;
    if (seen_.size() >= MAX_SEEN) seen_.clear();
    seen_.emplace(hash, 1);
    return false;
  }
  std::size_t bytes() const { return current_bytes_ + older_bytes_; }
  void clear() {
    current_.clear();
    older_.clear();
    seen_.clear();
    current_bytes_ = older_bytes_ = 0;
  }

 private:
  std::unordered_map<std::string, Mask> current_, older_;
  std::unordered_map<std::size_t, int> seen_;
  std::size_t current_bytes_ = 0, older_bytes_ = 0;
};

thread_local Cache cache;

template <class T>
void put(std::string& k, const T& v) {
  k.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Everything that decides the coverage: the operation, the pen, the fill rule, the
// anti-aliasing, the transform and the path itself, written into k (kept by the caller so
// that a frame's shapes reuse one buffer). False when the path cannot be read.
bool shape_key(cairo_t* cr, bool stroke, std::string& k) {
  cairo_path_t* path = cairo_copy_path(cr);
  if (!path || path->status != CAIRO_STATUS_SUCCESS) {
    if (path) cairo_path_destroy(path);
    return false;
  }
  k.clear();
  put(k, stroke);
  put(k, cairo_get_fill_rule(cr));
  put(k, cairo_get_antialias(cr));
  if (stroke) {
    put(k, cairo_get_line_width(cr));
    put(k, cairo_get_line_join(cr));
    put(k, cairo_get_line_cap(cr));
    put(k, cairo_get_miter_limit(cr));
  }
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  put(k, m);
  // Field by field: a header element's padding is not part of the path.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& h = path->data[i];
    put(k, h.header.type);
    for (int j = 1; j < h.header.length && i + j < path->num_data; ++j) {
      put(k, path->data[i + j].point.x);
      put(k, path->data[i + j].point.y);
    }
    if (h.header.length <= 0) break;
  }
  cairo_path_destroy(path);
  return true;
}

// Rasterises the current path of cr into a mask of its device extents; false when it is
// empty, not finite or too large.
bool make_mask(cairo_t* cr, bool stroke, const std::vector<cairo_rectangle_int_t>& clips, Mask& out) {
  double x1, y1, x2, y2;
  if (stroke)
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  else
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) cairo_user_to_device(cr, &xs[i], &ys[i]);
  const double lx = *std::min_element(xs, xs + 4), hx = *std::max_element(xs, xs + 4);
  const double ly = *std::min_element(ys, ys + 4), hy = *std::max_element(ys, ys + 4);
  if (!(std::isfinite(lx) && std::isfinite(hx) && std::isfinite(ly) && std::isfinite(hy))) return false;
  if (hx - lx > 8192 || hy - ly > 8192) return false;
  const int x = static_cast<int>(std::floor(lx)) - 1, y = static_cast<int>(std::floor(ly)) - 1;
  const int w = static_cast<int>(std::ceil(hx)) + 1 - x, h = static_cast<int>(std::ceil(hy)) + 1 - y;
  if (w <= 0 || h <= 0 || static_cast<long>(w) * h > MAX_MASK_PIXELS) return false;

  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);   // only while made
  if (cairo_surface_status(a8) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(a8);
    return false;
  }
  cairo_t* m = cairo_create(a8);
  for (const cairo_rectangle_int_t& c : clips) cairo_rectangle(m, c.x - x, c.y - y, c.width, c.height);
  if (!clips.empty()) cairo_clip(m);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  ctm.x0 -= x;   // whole-pixel shifts leave the coverage exactly as it would be in place
  ctm.y0 -= y;
  cairo_set_matrix(m, &ctm);
  cairo_append_path(m, path);
  cairo_path_destroy(path);
  cairo_set_antialias(m, cairo_get_antialias(cr));
  cairo_set_fill_rule(m, cairo_get_fill_rule(cr));
  cairo_set_line_width(m, cairo_get_line_width(cr));
  cairo_set_line_join(m, cairo_get_line_join(cr));
  cairo_set_line_cap(m, cairo_get_line_cap(cr));
  cairo_set_miter_limit(m, cairo_get_miter_limit(cr));
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  stroke ? cairo_stroke(m) : cairo_fill(m);
  const bool ok = cairo_status(m) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(m);
  cairo_surface_flush(a8);
  if (!ok) {
    cairo_surface_destroy(a8);
    return false;
  }

  out.x = x, out.y = y, out.w = w, out.h = h;
  const unsigned char* data = cairo_image_surface_get_data(a8);
  const int stride = cairo_image_surface_get_stride(a8);
  for (int r = 0; r < h; ++r) {
    const unsigned char* row = data + static_cast<std::size_t>(r) * stride;
    // Runs of partial coverage, and runs of full coverage kept apart: those are plain
    // fills, the bulk of a filled shape.
    for (int c = 0; c < w;) {
      if (!row[c]) {
        // Most of a ring's or a scale's box is empty: skip it eight bytes at a time.
        std::uint64_t word;
        while (c + 8 <= w && (std::memcpy(&word, row + c, 8), word == 0)) c += 8;
        while (c < w && !row[c]) ++c;
        continue;
      }
      const int start = c;
      const bool full = row[c] == 0xff;
      while (c < w && row[c] && (row[c] == 0xff) == full) ++c;
      out.runs.push_back({y + r, x + start, c - start, static_cast<std::uint32_t>(out.coverage.size()), full});
      if (!full) out.coverage.insert(out.coverage.end(), row + start, row + c);
    }
  }
  cairo_surface_destroy(a8);
  out.bytes = out.runs.size() * sizeof(Run) + out.coverage.size() + 64;
  return out.bytes <= BUDGET / 4;
}

// Two pixels at a time in 16-bit lanes (SSE2 on PCs, NEON on ARM boards), each step as
// pixman rounds it. A premultiplied source never carries a channel past 255, so the
// sums need no saturation.
#if defined(__GNUC__)
typedef std::uint8_t u8x8 __attribute__((vector_size(8)));
typedef std::uint16_t u16x8 __attribute__((vector_size(16)));

inline u16x8 mul_un8(u16x8 x, u16x8 a) {
  const u16x8 t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

inline u16x8 widen(std::uint32_t premul) {
  u8x8 p8;
  std::memcpy(&p8, &premul, 4);
  std::memcpy(reinterpret_cast<char*>(&p8) + 4, &premul, 4);
  return __builtin_convertvector(p8, u16x8);
}

// Blends two pixels with their coverages.
inline void blend2(std::uint32_t* px, u16x8 src, std::uint8_t c0, std::uint8_t c1) {
  const u16x8 c = {c0, c0, c0, c0, c1, c1, c1, c1};
  const u16x8 s = mul_un8(src, c);
  const u16x8 ia = 255 - __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
  u8x8 d8;
  std::memcpy(&d8, px, 8);
  const u16x8 out = mul_un8(__builtin_convertvector(d8, u16x8), ia) + s;
  d8 = __builtin_convertvector(out, u8x8);
  std::memcpy(px, &d8, 8);
}
#else
// Compilers without vector extensions: the same arithmetic a channel at a time.
using u16x8 = std::uint32_t;

inline std::uint32_t mul_un8(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

inline u16x8 widen(std::uint32_t premul) { return premul; }

inline void blend1(std::uint32_t& px, std::uint32_t src, std::uint8_t c) {
  const std::uint32_t ia = 255 - mul_un8(src >> 24, c);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= (mul_un8((px >> shift) & 0xff, ia) + mul_un8((src >> shift) & 0xff, c)) << shift;
  px = out;
}

inline void blend2(std::uint32_t* px, u16x8 src, std::uint8_t c0, std::uint8_t c1) {
  blend1(px[0], src, c0);
  blend1(px[1], src, c1);
}
#endif

void blend_run(std::uint32_t* px, const std::uint8_t* cov, int n, std::uint32_t premul) {
  const u16x8 src = widen(premul);
  int i = 0;
  for (; i + 2 <= n; i += 2) blend2(px + i, src, cov[i], cov[i + 1]);
  if (i < n) {   // the odd last pixel, beside one that covers nothing
    std::uint32_t pair[2] = {px[i], 0};
    blend2(pair, src, cov[i], 0);
    px[i] = pair[0];
  }
}

// Composites the mask inside the clip's rectangles; false (nothing drawn) when the
// surface's pixels cannot be reached.
bool composite(cairo_surface_t* target, const Mask& m, const std::vector<cairo_rectangle_int_t>& clips,
               std::uint32_t premul) {
  if (premul == 0) return true;
  const int sw = cairo_image_surface_get_width(target), sh = cairo_image_surface_get_height(target);
  const int stride = cairo_image_surface_get_stride(target);
  cairo_surface_flush(target);
  unsigned char* data = cairo_image_surface_get_data(target);
  if (!data) return false;
  const bool opaque = (premul >> 24) == 0xff;
  for (cairo_rectangle_int_t c : clips) {
    const int cx0 = std::max(c.x, 0), cy0 = std::max(c.y, 0);
    const int cx1 = std::min(c.x + c.width, sw), cy1 = std::min(c.y + c.height, sh);
    if (cx0 >= cx1 || cy0 >= cy1) continue;
    for (const Run& r : m.runs) {
      if (r.y < cy0 || r.y >= cy1) continue;
      const int x0 = std::max(r.x, cx0), x1 = std::min(r.x + r.len, cx1);
      if (x0 >= x1) continue;
      auto* px = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(r.y) * stride) + x0;
      const int n = x1 - x0;
      if (r.full) {
        if (opaque) {
          std::fill_n(px, n, premul);
        } else {
          static constexpr std::array<std::uint8_t, 64> FULL = [] {
            std::array<std::uint8_t, 64> a{};
            a.fill(0xff);
            return a;
          }();
          for (int i = 0; i < n; i += static_cast<int>(FULL.size()))
            blend_run(px + i, FULL.data(), std::min(n - i, static_cast<int>(FULL.size())), premul);
        }
        continue;
      }
      blend_run(px, m.coverage.data() + r.offset + (x0 - r.x), n, premul);
    }
    const int dx0 = std::max(cx0, m.x), dy0 = std::max(cy0, m.y);
    const int dx1 = std::min(cx1, m.x + m.w), dy1 = std::min(cy1, m.y + m.h);
    if (dx0 < dx1 && dy0 < dy1) cairo_surface_mark_dirty_rectangle(target, dx0, dy0, dx1 - dx0, dy1 - dy0);
  }
  return true;
}

// The solid source as the pixel pixman composites: painted once onto one pixel, so the
// rounding is Cairo's own. False for a source that is not a solid colour.
bool source_pixel(cairo_t* cr, std::uint32_t& out) {
  std::array<double, 4> c;
  if (cairo_pattern_get_rgba(cairo_get_source(cr), &c[0], &c[1], &c[2], &c[3]) != CAIRO_STATUS_SUCCESS)
    return false;
  // An instrument uses a few dozen colours; more than this and the oldest half is dropped.
  thread_local std::vector<std::pair<std::array<double, 4>, std::uint32_t>> known;
  for (const auto& [colour, pixel] : known) {
    if (colour == c) {
      out = pixel;
      return true;
    }
  }
  cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* p = cairo_create(one);
  cairo_set_operator(p, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(p, c[0], c[1], c[2], c[3]);
  cairo_paint(p);
  const bool ok = cairo_status(p) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(p);
  cairo_surface_flush(one);
  if (ok) std::memcpy(&out, cairo_image_surface_get_data(one), sizeof out);
  cairo_surface_destroy(one);
  if (!ok) return false;
  if (known.size() >= 256) known.erase(known.begin(), known.begin() + 128);
  known.emplace_back(c, out);
  return true;
}

}  // namespace

bool clip_rects(cairo_t* cr, std::vector<cairo_rectangle_int_t>& out) {
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_identity_matrix(cr);
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  cairo_set_matrix(cr, &saved);
  bool ok = list->status == CAIRO_STATUS_SUCCESS;
  for (int i = 0; ok && i < list->num_rectangles; ++i) {
    const cairo_rectangle_t& r = list->rectangles[i];
    const double ints[] = {r.x, r.y, r.width, r.height};
    for (double v : ints) ok = ok && v == std::floor(v) && std::fabs(v) < 1e6;
    if (ok) out.push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                           static_cast<int>(r.height)});
  }
  cairo_rectangle_list_destroy(list);
  return ok;
}

void paint(cairo_t* cr, cairo_surface_t* target, bool stroke) {
  auto direct = [&] { stroke ? cairo_stroke(cr) : cairo_fill(cr); };
  std::uint32_t premul = 0;
  // Reused from shape to shape: a frame draws hundreds of them.
  thread_local std::vector<cairo_rectangle_int_t> clips;
  thread_local std::string key;
  clips.clear();
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_antialias(cr) == CAIRO_ANTIALIAS_NONE ||
      cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 ||
      !source_pixel(cr, premul) || !clip_rects(cr, clips))
    return direct();
  if (!shape_key(cr, stroke, key)) return direct();
  // Cairo rasterises a clipped shape along another path than an unclipped one, with
  // slightly different coverage, so the clip is part of the shape.
  for (const cairo_rectangle_int_t& c : clips) put(key, c);
  const Mask* m = cache.find(key);
  if (!m) {
    if (!cache.seen_before(std::hash<std::string_view>{}(key))) return direct();
    Mask made;
    if (!make_mask(cr, stroke, clips, made)) return direct();
    m = cache.insert(key, std::move(made));
  }
  if (!composite(target, *m, clips, premul)) return direct();
  cairo_new_path(cr);
}

std::size_t bytes() { return cache.bytes(); }

void clear() { cache.clear(); }

}  // namespace plat::shape_masks
