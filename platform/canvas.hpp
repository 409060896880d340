#pragma once
// Off-screen images and the 2-D drawing operations every instrument uses.
//
// An Image is a Cairo ARGB32 image surface (premultiplied alpha). Shapes are drawn
// without anti-aliasing unless a call says otherwise, because the instruments are
// laid out to exact pixels.
//
// Pixel rules (checked case by case in tests/platform/canvas_test.cpp). Pixel (i, j)
// spans [i, i+1) x [j, j+1) and its centre is (i + 0.5, j + 0.5). Without anti-aliasing:
//  - A shape covers the pixels whose centres lie inside it. A centre exactly on an edge
//    counts as inside for a bottom or right edge and outside for a top or left edge
//    (slanted edges: inside when the edge faces down and/or right; a 45-degree edge facing
//    up-right or down-left has no guaranteed side). Shapes are shifted right and down by
//    1/256 px, Cairo's coordinate resolution, to make that tie rule hold for every path.
//    So an axis-aligned edge at coordinate e falls on the pixel boundary floor(e + 0.5).
//  - fill_rect({x, y, w, h}) covers columns x..x+w-1 and rows y..y+h-1.
//  - rect_outline with width n lies inside the rectangle: its outer edge is the
//    rectangle's bounds, its inner edge n pixels in. Width <= 0, or a width that leaves no
//    hole (2n >= w or 2n >= h), fills. rounded_rect with a width follows the same rule.
//  - line/polyline/polygon_outline of width n are centred on the segments, butt capped,
//    mitred at joins. A horizontal line at y0 from x1 to x2 (x1 < x2) covers rows
//    floor(y0 - n/2 + 0.5) .. floor(y0 + n/2 + 0.5) - 1 and columns
//    floor(x1 + 0.5) .. floor(x2 + 0.5) - 1; vertical lines likewise with x and y swapped.
//    Hence, for odd n, a line at integer y and one at y + 0.5 both cover rows
//    y - (n-1)/2 .. y + (n-1)/2 (width 1: row y). For even n, integer y covers rows
//    y - n/2 .. y + n/2 - 1. With integer end points x1 < x2 the columns are x1..x2-1: the
//    end point's own column is not drawn.
//  - Filled polygons, circles and ellipses follow the centre rule above. Outlines of
//    circles, ellipses and arcs (width n > 0) lie inside the circle or box: the pen runs
//    n/2 inside, so the outer edge is the shape's own boundary.
//  - blit places the source at the whole pixel nearest to (x, y) (halves round up).
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace plat {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color() = default;
  constexpr Color(int r_, int g_, int b_, int a_ = 255)
      : r(static_cast<uint8_t>(r_)), g(static_cast<uint8_t>(g_)), b(static_cast<uint8_t>(b_)),
        a(static_cast<uint8_t>(a_)) {}
  constexpr Color with_alpha(int alpha) const { return Color(r, g, b, alpha); }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr int right() const { return x + w; }    // one past the last column
  constexpr int bottom() const { return y + h; }   // one past the last row
  constexpr int centerx() const { return x + w / 2; }
  constexpr int centery() const { return y + h / 2; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct PointF {
  double x = 0, y = 0;
};

// How a source image is combined with the destination.
enum class Blend {
  Over,     // ordinary alpha compositing
  Min,      // per channel minimum of source and destination (darken)
  Source,   // replace destination, alpha included
};

class Image {
 public:
  Image();                    // empty (0 x 0)
  Image(int w, int h);        // transparent black; empty when Cairo cannot make that size
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image();
  Image copy() const;         // a deep copy of the pixels (copies are explicit)
  // Draws straight into w x h pixels owned elsewhere (a window's own surface): rows of
  // `stride` bytes, one native-endian 32-bit word a pixel as in data(). The memory must
  // outlive the image. Empty when Cairo refuses the memory.
  static Image wrap(uint8_t* pixels, int w, int h, int stride);

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ == 0 || h_ == 0; }
  Rect rect() const { return {0, 0, w_, h_}; }

  // Raw access for the rare caller that needs Cairo directly (layers, custom paths). A
  // context that went into Cairo's error state is replaced first (see ready()).
  cairo_t* cr() const {
    ready();
    return cr_;
  }
  cairo_surface_t* surface() const { return surface_; }
  // Premultiplied ARGB32 rows (one native-endian uint32 per pixel, same layout as
  // SDL_PIXELFORMAT_ARGB8888); stride in bytes. Null only for a moved-from Image.
  const uint8_t* data() const;
  int stride() const;
  // For writers that fill pixels directly: write through mutable_data(), then call
  // mark_dirty() before drawing on or reading the Image through Cairo again.
  uint8_t* mutable_data();
  void mark_dirty();
  // Un-premultiplied colour of one pixel; transparent black outside the image.
  Color pixel(int x, int y) const;

  // --- Fills -------------------------------------------------------------------------
  // Fills and clears stay inside the current clip.
  void clear(Color c = Color(0, 0, 0, 0));               // replace every pixel
  void fill(Color c);                                     // paint over the whole image (alpha blends)
  void fill_rect(Rect r, Color c);                       // alpha blends when c.a < 255
  void rect_outline(Rect r, Color c, int width = 1);
  void rounded_rect(Rect r, double radius, Color c, int width = 0);  // width 0 fills

  // --- Lines and shapes --------------------------------------------------------------
  void line(PointF a, PointF b, Color c, double width = 1);
  void polyline(std::span<const PointF> pts, Color c, double width = 1, bool closed = false);
  // Separate segments of one colour and width in one stroke: many short lines (scale ticks)
  // cost one rasterisation instead of one each. Where segments overlap, their pixels are
  // painted once, not once per segment.
  void segments(std::span<const std::pair<PointF, PointF>> segs, Color c, double width = 1);
  void polygon(std::span<const PointF> pts, Color c);                        // filled
  void polygon_outline(std::span<const PointF> pts, Color c, double width = 1);
  // Width 0 (or a width of at least the radius) fills.
  void circle(PointF centre, double radius, Color c, double width = 0);
  // Circles of one radius, colour and width in one stroke or fill (scale dots): each
  // operation has a fixed cost well above that of a small circle. Overlaps paint once.
  void circles(std::span<const PointF> centres, double radius, Color c, double width = 0);
  // Ellipse inscribed in the box (x, y, w, h); width 0 (or 2 x width >= min(w, h)) fills.
  void ellipse(PointF topleft, double w, double h, Color c, double width = 0);
  // Arc of the ellipse inscribed in the box, from start to stop in radians measured
  // anticlockwise on screen from the rightward direction; the stroke lies inside the box.
  // A stop below start wraps round (stop + 2 pi), as pygame.draw.arc does.
  void arc(PointF topleft, double w, double h, double start, double stop, Color c,
           double width = 1);

  // --- Images --------------------------------------------------------------------------
  // Draw src with its top-left corner at (x, y), rounded to whole pixels.
  // Blend::Min: for opaque pixels each channel becomes min(src, dst) (Cairo DARKEN).
  void blit(const Image& src, double x, double y, Blend mode = Blend::Over, double opacity = 1.0);
  // Draw src scaled to w x h at (x, y); smooth (bilinear, edges extended) or nearest.
  void blit_scaled(const Image& src, double x, double y, double w, double h, bool smooth = true);
  // Draw src rotated by angle_deg clockwise about its centre, with that centre placed at
  // (cx, cy). Unfiltered (nearest) as the instruments rotate sharp-edged layers. At 0
  // degrees the copy is exact when cx - width/2 and cy - height/2 are whole numbers.
  // Any finite angle works (it is reduced modulo 360 first); a non-finite angle or
  // position draws nothing.
  void blit_rotated(const Image& src, double cx, double cy, double angle_deg);

  // --- Clips and transforms ------------------------------------------------------------
  // Clips nest: each push narrows the current clip, pop restores the previous one
  // (cairo_save/cairo_restore; a pop without a push does nothing). Circle and polygon
  // clips follow the shape rules and the anti-aliasing setting.
  void push_clip(Rect r);
  void push_clip_circle(PointF centre, double radius);
  void push_clip_polygon(std::span<const PointF> pts);
  // The whole-pixel area r without the rectangles in holes (which may overlap): drawing
  // then goes round boxes that must stay clear.
  void push_clip_excluding(Rect r, std::span<const Rect> holes);
  void pop_clip();

  // Anti-aliasing of the shape operations (lines, polygons, circles, ellipses, arcs,
  // rounded rectangles and the circle and polygon clips); off by default, which gives the
  // pixel rules above. Kept across clips. Whole-pixel fills and blits are the same
  // either way.
  void set_antialias(bool on);
  bool antialias() const { return antialias_; }

 private:
  explicit Image(cairo_surface_t* adopted);
  void set_source(Color c) const;
  void begin_shape() const;   // resets operator, fill rule, caps and anti-aliasing
  // Whether the context can draw. Cairo's error state is sticky: one bad transform (say a
  // rotation by an infinite angle) would leave every later frame blank and make each
  // paint on the dead context leak. An errored context is therefore replaced by a fresh
  // one on the same pixels; the clips of the old one are gone with it.
  bool ready() const;
  int w_ = 0, h_ = 0;
  cairo_surface_t* surface_ = nullptr;
  mutable cairo_t* cr_ = nullptr;
  mutable int clip_depth_ = 0;
  bool antialias_ = false;
};

// One premultiplied ARGB32 pixel from a straight-alpha colour, and back (rounded).
uint32_t pack_premultiplied(Color c);
Color unpack_premultiplied(uint32_t p);

// Channel-wise blend of two colours as used across the instruments: each of r, g, b is
// int(a + (b - a) * t) with t clamped to 0..1 (the whole sum truncated toward zero, as
// Python's int() does); alpha from a.
Color lerp_color(Color a, Color b, double t);

// An angle in degrees reduced to [-180, 180), exact for any finite input (so a huge value
// never overflows on its way to radians); 0 for a non-finite one.
double wrap_deg180(double deg);

}  // namespace plat
