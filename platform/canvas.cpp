#include "platform/canvas.hpp"
#include "platform/shape_masks.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace plat {

namespace {

// Shapes are shifted by one unit of Cairo's 24.8 fixed point (1/256 px) right and down
// before rasterising without anti-aliasing. Cairo's own tie rule for a pixel centre lying
// exactly on an edge differs between rectilinear and general paths; the shift turns every
// such tie into "bottom/right edges include, top/left edges exclude", so a width-1 line at
// integer y lands on row y, as it does at y + 0.5. See the pixel rules in canvas.hpp.
constexpr double kNudge = 1.0 / 256.0;

constexpr uint32_t premul(uint32_t v, uint32_t a) { return (v * a + 127) / 255; }

// Saves the user matrix, optionally shifts by the nudge, and puts the matrix back on
// destruction. Paths built in between keep their device coordinates, so the pen width
// and any source pattern set afterwards are unaffected.
class PathSpace {
 public:
  PathSpace(cairo_t* cr, bool nudge, PointF shift = {0, 0}) : cr_(cr) {
    cairo_get_matrix(cr_, &saved_);
    if (nudge) cairo_translate(cr_, kNudge, kNudge);
    if (shift.x != 0 || shift.y != 0) cairo_translate(cr_, shift.x, shift.y);
  }
  ~PathSpace() { cairo_set_matrix(cr_, &saved_); }
  PathSpace(const PathSpace&) = delete;
  PathSpace& operator=(const PathSpace&) = delete;

 private:
  cairo_t* cr_;
  cairo_matrix_t saved_;
};

// Anti-aliased, a stroke of odd width centred on a pixel edge covers two rows at half
// intensity where the plain one lights one row: a one-pixel white rule turns grey. The
// shift moves the stroke's centre onto the centre of the row (or column) the plain stroke
// lights, so smooth strokes stay as bright and as thin. Lines that run mostly across are
// moved down only, lines that run mostly down only across; the first of each kind decides.
PointF odd_stroke_shift(std::span<const PointF> pts, bool closed, double width) {
  const double w = std::round(width);
  if (std::fabs(width - w) > 1e-9 || std::fmod(w, 2.0) != 1.0) return {0, 0};
  std::optional<double> dx, dy;
  const size_t n = pts.size(), segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs && !(dx && dy); ++i) {
    const PointF a = pts[i], b = pts[(i + 1) % n];
    if (!std::isfinite(a.x) || !std::isfinite(a.y)) continue;
    if (std::fabs(b.y - a.y) <= std::fabs(b.x - a.x)) {
      if (!dy) dy = std::floor(a.y) + 0.5 - a.y;
    } else if (!dx) {
      dx = std::floor(a.x) + 0.5 - a.x;
    }
  }
  return {dx.value_or(0.0), dy.value_or(0.0)};
}

void add_polygon(cairo_t* cr, std::span<const PointF> pts, bool closed) {
  for (const PointF& p : pts) cairo_line_to(cr, p.x, p.y);
  if (closed) cairo_close_path(cr);
}

// Ellipse centred at (cx, cy) with radii (rx, ry); with from/to given, only the arc
// running anticlockwise on screen from `from` to `to`.
void add_ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double from = 0,
                 double to = 2 * std::numbers::pi, bool partial = false) {
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  if (partial) {
    // Screen y points down, so anticlockwise on screen is Cairo's negative direction.
    cairo_arc_negative(cr, 0, 0, 1, -from, -to);
  } else {
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
  }
  cairo_restore(cr);  // the path stays; only the transform is dropped
}

void add_rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  constexpr double q = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -q, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, q);
  cairo_arc(cr, x + r, y + h - r, r, q, 2 * q);
  cairo_arc(cr, x + r, y + r, r, 2 * q, 3 * q);
  cairo_close_path(cr);
}

cairo_t* new_context(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  return cr;
}

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

}  // namespace

uint32_t pack_premultiplied(Color c) {
  const uint32_t a = c.a;
  return (a << 24) | (premul(c.r, a) << 16) | (premul(c.g, a) << 8) | premul(c.b, a);
}

Color unpack_premultiplied(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 0) return Color(0, 0, 0, 0);
  auto un = [a](uint32_t v) {
    return static_cast<int>(std::min<uint32_t>(255, (v * 255 + a / 2) / a));
  };
  return Color(un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), static_cast<int>(a));
}

// --- Image lifetime ----------------------------------------------------------------------

Image::Image() : Image(0, 0) {}

Image::Image(int w, int h) : w_(std::max(0, w)), h_(std::max(0, h)) {
  // Cairo accepts zero-sized image surfaces, so even an empty Image has a usable cr().
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    // Too large for Cairo (over 32767 px a side, or out of memory): an errored surface has
    // no pixels, so callers writing rows would write through null. Fall back to empty.
    cairo_surface_destroy(surface_);
    w_ = h_ = 0;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  }
  cr_ = new_context(surface_);
}

Image::Image(cairo_surface_t* adopted) {
  if (cairo_surface_status(adopted) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(adopted);
    adopted = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
  }
  surface_ = adopted;
  w_ = cairo_image_surface_get_width(surface_);
  h_ = cairo_image_surface_get_height(surface_);
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
}

Image Image::wrap(uint8_t* pixels, int w, int h, int stride) {
  if (!pixels || w <= 0 || h <= 0 || stride < w * 4) return Image();
  return Image(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride));
}

Image::Image(Image&& o) noexcept
    : w_(std::exchange(o.w_, 0)), h_(std::exchange(o.h_, 0)),
      surface_(std::exchange(o.surface_, nullptr)), cr_(std::exchange(o.cr_, nullptr)),
      clip_depth_(std::exchange(o.clip_depth_, 0)), antialias_(o.antialias_) {}

Image& Image::operator=(Image&& o) noexcept {
  if (this != &o) {
    std::swap(w_, o.w_);
    std::swap(h_, o.h_);
    std::swap(surface_, o.surface_);
    std::swap(cr_, o.cr_);
    std::swap(clip_depth_, o.clip_depth_);
    std::swap(antialias_, o.antialias_);
  }
  return *this;
}

Image::~Image() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

Image Image::copy() const {
  Image out(w_, h_);
  if (!empty()) out.blit(*this, 0, 0, Blend::Source);
  out.antialias_ = antialias_;
  return out;
}

// --- Raw pixels ----------------------------------------------------------------------------

const uint8_t* Image::data() const {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

uint8_t* Image::mutable_data() {
  if (!surface_) return nullptr;
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

void Image::mark_dirty() {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

int Image::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color(0, 0, 0, 0);
  const uint8_t* row = data() + static_cast<size_t>(y) * stride();
  return unpack_premultiplied(reinterpret_cast<const uint32_t*>(row)[x]);
}

bool Image::ready() const {
  if (!cr_) return false;
  if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) return true;
  cairo_destroy(cr_);
  cr_ = new_context(surface_);
  clip_depth_ = 0;
  return cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

void Image::set_source(Color c) const {
  cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void Image::begin_shape() const {
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  // Cairo's fast anti-aliasing (a 4x4 sample grid) looks the same on these strokes at a
  // tenth less of the frame than its default.
  cairo_set_antialias(cr_, antialias_ ? CAIRO_ANTIALIAS_FAST : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_new_path(cr_);
}

void Image::set_antialias(bool on) { antialias_ = on; }

// --- Fills -------------------------------------------------------------------------------

void Image::clear(Color c) {
  if (!ready()) return;
  begin_shape();
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  set_source(c);
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
}

void Image::fill(Color c) {
  if (!ready()) return;
  begin_shape();
  set_source(c);
  cairo_paint(cr_);
}

void Image::fill_rect(Rect r, Color c) {
  if (!ready() || r.w <= 0 || r.h <= 0) return;
  begin_shape();
  set_source(c);
  cairo_rectangle(cr_, r.x, r.y, r.w, r.h);  // whole pixels: no nudge needed
  cairo_fill(cr_);
}

void Image::rect_outline(Rect r, Color c, int width) {
  if (r.w <= 0 || r.h <= 0) return;
  if (width <= 0 || 2 * width >= r.w || 2 * width >= r.h) {
    fill_rect(r, c);
    return;
  }
  // Four non-overlapping bands, so a translucent colour is applied once per pixel.
  fill_rect({r.x, r.y, r.w, width}, c);
  fill_rect({r.x, r.bottom() - width, r.w, width}, c);
  fill_rect({r.x, r.y + width, width, r.h - 2 * width}, c);
  fill_rect({r.right() - width, r.y + width, width, r.h - 2 * width}, c);
}

void Image::rounded_rect(Rect r, double radius, Color c, int width) {
  if (!ready() || r.w <= 0 || r.h <= 0) return;
  begin_shape();
  set_source(c);
  {
    PathSpace ps(cr_, !antialias_);
    add_rounded_rect(cr_, r.x, r.y, r.w, r.h, radius);
    if (width > 0 && 2 * width < r.w && 2 * width < r.h) {
      // The band between the outline and a rectangle `width` further in, like rect_outline.
      add_rounded_rect(cr_, r.x + width, r.y + width, r.w - 2 * width, r.h - 2 * width,
                       std::max(0.0, radius - width));
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    }
  }
  shape_masks::paint(cr_, surface_, false);
}

// --- Lines and shapes ----------------------------------------------------------------------

void Image::line(PointF a, PointF b, Color c, double width) {
  const PointF pts[] = {a, b};
  polyline(pts, c, width, false);
}

void Image::polyline(std::span<const PointF> pts, Color c, double width, bool closed) {
  if (!ready() || pts.size() < 2 || width <= 0) return;
  begin_shape();
  set_source(c);
  {
    PathSpace ps(cr_, !antialias_, antialias_ ? odd_stroke_shift(pts, closed, width) : PointF{0, 0});
    add_polygon(cr_, pts, closed);
  }
  cairo_set_line_width(cr_, width);
  shape_masks::paint(cr_, surface_, true);
}

void Image::segments(std::span<const std::pair<PointF, PointF>> segs, Color c, double width) {
  if (!ready() || segs.empty() || width <= 0) return;
  begin_shape();
  set_source(c);
  {
    PathSpace ps(cr_, !antialias_);
    for (const auto& [a, b] : segs) {
      const PointF ends[] = {a, b};
      const PointF d = antialias_ ? odd_stroke_shift(ends, false, width) : PointF{0, 0};
      cairo_move_to(cr_, a.x + d.x, a.y + d.y);
      cairo_line_to(cr_, b.x + d.x, b.y + d.y);
    }
  }
  cairo_set_line_width(cr_, width);
  shape_masks::paint(cr_, surface_, true);
}

void Image::polygon(std::span<const PointF> pts, Color c) {
  if (!ready() || pts.size() < 3) return;
  begin_shape();
  set_source(c);
  {
    PathSpace ps(cr_, !antialias_);
    add_polygon(cr_, pts, true);
  }
  shape_masks::paint(cr_, surface_, false);
}

void Image::polygon_outline(std::span<const PointF> pts, Color c, double width) {
  polyline(pts, c, width, true);
}

void Image::circle(PointF centre, double radius, Color c, double width) {
  circles(std::span<const PointF>(&centre, 1), radius, c, width);
}

void Image::circles(std::span<const PointF> centres, double radius, Color c, double width) {
  if (!ready() || centres.empty() || !(radius > 0)) return;
  begin_shape();
  set_source(c);
  const bool outline = width > 0 && width < radius;
  // As in ellipse(): an outline's pen runs half a width inside the circle.
  const double r = outline ? radius - width / 2 : radius;
  {
    PathSpace ps(cr_, !antialias_);
    for (const PointF& p : centres) add_ellipse(cr_, p.x, p.y, r, r);
  }
  if (outline) {
    cairo_set_line_width(cr_, width);
    shape_masks::paint(cr_, surface_, true);
  } else {
    shape_masks::paint(cr_, surface_, false);
  }
}

void Image::ellipse(PointF tl, double w, double h, Color c, double width) {
  if (!ready() || w <= 0 || h <= 0) return;
  begin_shape();
  set_source(c);
  const double cx = tl.x + w / 2, cy = tl.y + h / 2;
  const bool outline = width > 0 && 2 * width < std::min(w, h);
  {
    PathSpace ps(cr_, !antialias_);
    if (outline)  // the pen runs half a width inside, so the stroke stays in the box
      add_ellipse(cr_, cx, cy, (w - width) / 2, (h - width) / 2);
    else
      add_ellipse(cr_, cx, cy, w / 2, h / 2);
  }
  if (outline) {
    cairo_set_line_width(cr_, width);
    shape_masks::paint(cr_, surface_, true);
  } else {
    shape_masks::paint(cr_, surface_, false);
  }
}

void Image::arc(PointF tl, double w, double h, double start, double stop, Color c,
                double width) {
  if (!ready() || w <= 0 || h <= 0 || width <= 0) return;
  begin_shape();
  set_source(c);
  width = std::min(width, std::min(w, h) / 2);
  {
    PathSpace ps(cr_, !antialias_);
    add_ellipse(cr_, tl.x + w / 2, tl.y + h / 2, (w - width) / 2, (h - width) / 2, start,
                stop, true);
  }
  cairo_set_line_width(cr_, width);
  shape_masks::paint(cr_, surface_, true);
}

// --- Images ----------------------------------------------------------------------------------

void Image::blit(const Image& src, double x, double y, Blend mode, double opacity) {
  if (!ready() || !src.surface_ || src.empty() || !(opacity > 0) || !finite(x, y)) return;
  // Whole-pixel placement keeps copies exact; sub-pixel motion goes through blit_scaled.
  const double px = std::floor(x + 0.5), py = std::floor(y + 0.5);
  cairo_surface_flush(src.surface_);
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const bool whole_shift = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                          m.y0 == std::floor(m.y0);
  if (mode == Blend::Over && opacity >= 1 && whole_shift) {
    // The common case (text onto an unturned canvas) without the state save, filter and
    // restore: a whole-pixel placement copies exactly whatever the filter, and Over leaves
    // everything outside the source alone. A fifth of a text blit's cost.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr_, src.surface_, px, py);
    cairo_paint(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);   // holds no reference to src afterwards
    return;
  }
  cairo_save(cr_);
  if (mode == Blend::Source) {
    // Limiting the paint to the source's rectangle keeps Source mode from clearing the
    // rest. Over and Min leave everything outside a clear source alone anyway, and a clip
    // costs dearly under a rotation, where it becomes a mask.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, px, py, src.w_, src.h_);
    cairo_clip(cr_);
  }
  cairo_set_source_surface(cr_, src.surface_, px, py);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  switch (mode) {
    case Blend::Over: cairo_set_operator(cr_, CAIRO_OPERATOR_OVER); break;
    case Blend::Min: cairo_set_operator(cr_, CAIRO_OPERATOR_DARKEN); break;
    case Blend::Source: cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE); break;
  }
  cairo_paint_with_alpha(cr_, std::min(opacity, 1.0));
  cairo_restore(cr_);
}

void Image::blit_scaled(const Image& src, double x, double y, double w, double h, bool smooth) {
  if (!ready() || !src.surface_ || src.empty() || !finite(x, y) || !(w > 0 && h > 0) || !finite(w, h)) return;
  cairo_surface_flush(src.surface_);
  cairo_save(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_new_path(cr_);
  {
    PathSpace ps(cr_, true);
    cairo_rectangle(cr_, x, y, w, h);
  }
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, w / src.w_, h / src.h_);
  cairo_set_source_surface(cr_, src.surface_, 0, 0);
  cairo_pattern_t* pat = cairo_get_source(cr_);
  cairo_pattern_set_filter(pat, smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  // Edge pixels repeat outwards so bilinear sampling does not fade the border to clear.
  cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void Image::blit_rotated(const Image& src, double cx, double cy, double angle_deg) {
  if (!ready() || !src.surface_ || src.empty() || !finite(cx, cy) || !std::isfinite(angle_deg)) return;
  cairo_surface_flush(src.surface_);
  cairo_save(cr_);
  // The pattern's turned bounds would otherwise become an anti-aliased mask in smooth
  // mode; the filter is nearest either way, so the pixels are the same.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr_, cx, cy);
  // With y pointing down, Cairo's positive rotation turns clockwise on screen. Reduced
  // first: a huge angle times pi would overflow to infinity and break the context's matrix.
  cairo_rotate(cr_, wrap_deg180(angle_deg) * std::numbers::pi / 180.0);
  cairo_translate(cr_, -src.w_ / 2.0, -src.h_ / 2.0);
  cairo_set_source_surface(cr_, src.surface_, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_paint(cr_);  // outside the source the pattern is clear, so Over leaves it alone
  cairo_restore(cr_);
}

// --- Clips -------------------------------------------------------------------------------------

void Image::push_clip(Rect r) {
  if (!ready()) return;
  cairo_save(cr_);
  ++clip_depth_;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.x, r.y, std::max(0, r.w), std::max(0, r.h));
  cairo_clip(cr_);
}

void Image::push_clip_circle(PointF centre, double radius) {
  if (!ready()) return;
  cairo_save(cr_);
  ++clip_depth_;
  begin_shape();
  {
    PathSpace ps(cr_, !antialias_);
    add_ellipse(cr_, centre.x, centre.y, radius, radius);
  }
  if (radius <= 0) cairo_rectangle(cr_, 0, 0, 0, 0);  // an empty clip, not none
  cairo_clip(cr_);
}

void Image::push_clip_polygon(std::span<const PointF> pts) {
  if (!ready()) return;
  cairo_save(cr_);
  ++clip_depth_;
  begin_shape();
  {
    PathSpace ps(cr_, !antialias_);
    add_polygon(cr_, pts, true);
  }
  if (pts.size() < 3) cairo_rectangle(cr_, 0, 0, 0, 0);
  cairo_clip(cr_);
}

void Image::push_clip_excluding(Rect r, std::span<const Rect> holes) {
  if (!ready()) return;
  cairo_save(cr_);
  ++clip_depth_;
  const cairo_rectangle_int_t outer{r.x, r.y, std::max(0, r.w), std::max(0, r.h)};
  cairo_region_t* region = cairo_region_create_rectangle(&outer);
  for (const Rect& h : holes) {
    if (h.w <= 0 || h.h <= 0) continue;
    const cairo_rectangle_int_t hole{h.x, h.y, h.w, h.h};
    cairo_region_subtract_rectangle(region, &hole);
  }
  // Whole-pixel rectangles keep the clip a region, which Cairo applies without a mask.
  cairo_new_path(cr_);
  const int n = cairo_region_status(region) == CAIRO_STATUS_SUCCESS ? cairo_region_num_rectangles(region) : 0;
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t b;
    cairo_region_get_rectangle(region, i, &b);
    cairo_rectangle(cr_, b.x, b.y, b.width, b.height);
  }
  if (n == 0) cairo_rectangle(cr_, 0, 0, 0, 0);   // an empty clip, not none
  cairo_region_destroy(region);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr_);
}

void Image::pop_clip() {
  if (!ready() || clip_depth_ == 0) return;
  cairo_restore(cr_);
  --clip_depth_;
}

// --- Colours -------------------------------------------------------------------------------------

double wrap_deg180(double deg) {
  if (!std::isfinite(deg)) return 0.0;
  const double r = std::fmod(deg + 180.0, 360.0);
  const double w = (r < 0 ? r + 360.0 : r) - 180.0;
  return w >= 180.0 ? w - 360.0 : w;
}

Color lerp_color(Color a, Color b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto mix = [t](int x, int y) { return static_cast<int>(x + (y - x) * t); };
  return Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), a.a);
}

}  // namespace plat
