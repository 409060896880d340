#pragma once
// Anti-aliased shapes that come back frame after frame (box outlines, scales, the aircraft
// symbol, range rings) cost Cairo a fresh rasterisation each time, several times the cost
// of the same shape drawn plain. A shape met a second time with exactly the same path,
// pen and transform is therefore rasterised once into a coverage mask and from then on
// composited from that mask. The pixels are the same as Cairo's own fill or stroke: the
// compositing follows pixman's solid-through-mask Over exactly (checked in tests).
#include <cairo.h>

#include <cstddef>
#include <vector>

namespace plat::shape_masks {

// Fills (stroke false) or strokes the current path of cr, which draws onto the image
// surface `target`, and clears the path. Falls back to cairo_fill / cairo_stroke where a
// mask cannot help (no anti-aliasing, a source that is not a solid colour, a shape seen
// once, a huge or non-finite one, a context in error).
void paint(cairo_t* cr, cairo_surface_t* target, bool stroke);

// Appends the device rectangles of cr's clip to out; false when the clip is not made of
// whole-pixel rectangles (then out holds a part and should not be used).
bool clip_rects(cairo_t* cr, std::vector<cairo_rectangle_int_t>& out);
// Bytes the masks of the calling thread hold now, and their bound.
std::size_t bytes();
constexpr std::size_t BUDGET = 6u << 20;

// Forgets the calling thread's masks (tests).
void clear();

}  // namespace plat::shape_masks
