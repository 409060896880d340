#pragma once
// TrueType text through SDL2_ttf, rendered into cached Images, and font look-up.
#include <SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/paths.hpp"

namespace plat {

// Initialises SDL2_ttf once per process (idempotent, thread-compatible with the
// main thread only). Returns false when the library cannot start.
bool init_text();

class Font {
 public:
  Font() = default;
  // Takes ownership of an open TTF font.
  Font(TTF_Font* f, int pixel_size, std::string source);
  Font(Font&&) noexcept = default;
  Font& operator=(Font&&) noexcept = default;

  bool valid() const { return font_ != nullptr; }
  int pixel_size() const { return px_; }
  const std::string& source() const { return source_; }  // file the font came from

  int line_height() const;    // TTF_FontLineSkip
  int height() const;         // TTF_FontHeight
  int ascent() const;
  int descent() const;        // negative below the baseline, as SDL2_ttf reports it
  int text_width(std::string_view text) const;

  // Anti-aliased text on a transparent background, cut to the longest prefix (whole
  // characters) that fits max_width pixels: no space shows more, and a long text from
  // outside must not cost a huge image. Cached by text, colour and width, so a frame that
  // shows the same labels renders no glyphs. Empty text gives a 0 x height image. The
  // reference stays valid for at least the next KEEP_RENDERS renders on this font: draw
  // it before asking for many other texts.
  const Image& render(std::string_view text, Color c, int max_width = MAX_TEXT_WIDTH) const;

  // The longest prefix of text, in whole UTF-8 characters, at most max_width pixels wide.
  std::string_view fit_prefix(std::string_view text, int max_width) const;

  // Wider than any panel this runs on.
  static constexpr int MAX_TEXT_WIDTH = 4096;

  // Live readouts would grow the cache without end, so it holds two generations, each of
  // at most CACHE_LIMIT entries and about CACHE_GEN_BYTES of keys and pixels: when the
  // young one fills up it becomes the old one (the previous old one is dropped), and
  // texts still in use move back on their next render. A generation of a few huge texts
  // rolls over only after KEEP_RENDERS entries.
  static constexpr size_t CACHE_LIMIT = 512;
  static constexpr size_t CACHE_GEN_BYTES = 4u << 20;
  static constexpr size_t KEEP_RENDERS = 8;
  // Every font of the process together: a program has a dozen fonts and the sizes made for
  // fitting, so per-font limits alone would allow far more. Over it, a font taking a new
  // text rolls its generations at KEEP_RENDERS entries, so the total stays near this.
  static constexpr size_t ALL_CACHES_BYTES = 16u << 20;
  static size_t all_cache_bytes();
  void clear_cache() {
    cache_.clear();
    old_cache_.clear();
    bytes_ = old_bytes_ = 0;
    widths_.clear();
  }
  size_t cache_size() const { return cache_.size() + old_cache_.size(); }
  size_t cache_bytes() const { return bytes_ + old_bytes_; }

  // The same face at another pixel size, opened from source() once and kept with this
  // font; this font itself when px is its own size or the face cannot be reopened.
  const Font& at_size(int px) const;

 private:
  struct Closer {
    void operator()(TTF_Font* f) const { if (f) TTF_CloseFont(f); }
  };
  std::unique_ptr<TTF_Font, Closer> font_;
  int px_ = 0;
  std::string source_;
  // A cached text counted in the process-wide total for as long as it lives.
  struct Cached {
    Image img;
    size_t bytes = 0;
    Cached(Image i, size_t n);
    Cached(Cached&& o) noexcept;
    Cached& operator=(Cached&& o) noexcept;
    ~Cached();
  };
  mutable std::unordered_map<std::string, Cached> cache_;
  mutable std::unordered_map<std::string, Cached> old_cache_;
  mutable size_t bytes_ = 0, old_bytes_ = 0;
  mutable std::map<int, std::unique_ptr<Font>> sizes_;
  // Widths of short texts: fitting a label measures it every frame, and shaping is
  // costlier than the lookup. Long texts (hostile ones, prefixes being fitted) are not kept.
  static constexpr size_t WIDTH_KEY_MAX = 64, WIDTH_CACHE_LIMIT = 2048;
  struct TextHash {
    using is_transparent = void;   // looked up by string_view: no string built on a hit
    size_t operator()(std::string_view t) const { return std::hash<std::string_view>{}(t); }
  };
  mutable std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths_;
};

// Path of a system font found through fontconfig by family name and weight, or empty.
// The match must be that family (case-insensitive) or one fontconfig binds to it as a
// metric-compatible alias; on Debian "Arial" gives Liberation Sans. A generic fallback
// (DejaVu Sans for an unknown name) does not count.
std::string find_system_font(const std::string& family, bool bold);

// Opens a font at pixel_size: the first candidate file (relative paths are taken from
// base_dir) that exists and opens; then the system font `family` (bold when asked)
// through fontconfig; then the system's default sans font ("sans-serif" through fontconfig,
// then Liberation Sans or DejaVu Sans at their Debian paths). Never throws; an invalid Font
// comes back only when no font at all can be opened.
Font open_font(const std::vector<std::string>& candidates, const std::filesystem::path& base_dir,
               int pixel_size, const std::string& family = "Arial", bool bold = true);

// Anchors for placing a rendered text by one of its rectangle's points.
enum class Anchor { Center, MidLeft, MidRight, MidTop, MidBottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The rectangle of size (w, h) placed so that its anchor point lies on (x, y).
Rect anchored_rect(int w, int h, int x, int y, Anchor a);

// Draws text anchored at (x, y), cut to the destination's width, and returns its
// rectangle.
Rect draw_text(Image& dst, const Font& font, std::string_view text, Color c, int x, int y,
               Anchor a = Anchor::Center);

}  // namespace plat
