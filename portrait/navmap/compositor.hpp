#pragma once
// Copies cached images (symbols and labels) into a frame without going through Cairo: the
// map places a few hundred of them every frame, and Cairo's per-call set-up would cost
// more than the pixels. Plain premultiplied OVER at whole pixels, rounded as pixman
// rounds, so the result is the same as Image::blit under a rectangular clip.
#include <cstdint>
#include <vector>

#include "platform/canvas.hpp"

namespace pelion {

// An image reduced to its runs of visible pixels (opaque runs apart from translucent ones), for images that are copied many times:
// the transparent parts of symbols and labels then cost nothing.
struct SparseImage {
  struct Run {
    int dx, dy, n;
    size_t at;     // first pixel in px
    bool opaque;   // every pixel of the run has full alpha: a plain copy
  };
  std::vector<Run> runs;
  std::vector<uint32_t> px;   // premultiplied ARGB32
  int width = 0, height = 0;
};
SparseImage make_sparse(const plat::Image& img);

class Compositor {
 public:
  // Limits the copies to clip and to the frame's current clip: its rectangles when it is
  // made of whole-pixel rectangles (a region with holes too), else its bounding box.
  Compositor(plat::Image& dst, plat::Rect clip);
  ~Compositor();   // hands the pixels back to Cairo
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // src with its top-left corner at (x, y).
  void over(const plat::Image& src, int x, int y);
  void over(const SparseImage& src, int x, int y);
  const std::vector<plat::Rect>& clips() const { return clips_; }
  // Whether the frame draws its shapes anti-aliased (copied symbols should match).
  bool smooth() const { return dst_.antialias(); }

 private:
  plat::Image& dst_;
  uint8_t* data_;
  int stride_;
  std::vector<plat::Rect> clips_;   // disjoint, none empty
  void over_in(const plat::Image& src, int x, int y, plat::Rect clip);
  void over_in(const SparseImage& src, int x, int y, plat::Rect clip);
};

// The current clip of an image as a whole-pixel rectangle (the image's bounds without one).
plat::Rect clip_rect(const plat::Image& img);
// The current clip as disjoint whole-pixel rectangles within bounds; its bounding box when
// it is not made of such rectangles.
std::vector<plat::Rect> clip_rects(const plat::Image& img, plat::Rect bounds);

}  // namespace pelion
