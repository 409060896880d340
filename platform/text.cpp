#include "platform/text.hpp"

#include "platform/sdl_surface.hpp"

#ifdef _WIN32
#include "platform/monitors/win32_text.hpp"
#else
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

namespace plat {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// Copies a straight-alpha SDL surface into a premultiplied Image, scaling alpha by `alpha`.
Image to_image(SDL_Surface* src, uint8_t alpha) {
  SurfacePtr conv(SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0));
  if (!conv) return Image();
  Image out(conv->w, conv->h);
  // A text wider than an image can be comes back empty rather than half-made.
  if (out.width() != conv->w || out.height() != conv->h || !out.mutable_data()) return Image();
  if (SDL_MUSTLOCK(conv.get()) && SDL_LockSurface(conv.get()) != 0) return Image();
  uint8_t* dst = out.mutable_data();
  for (int y = 0; y < conv->h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) +
                                                       static_cast<size_t>(y) * conv->pitch);
    auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * out.stride());
    for (int x = 0; x < conv->w; ++x) {
      const uint32_t p = in[x];
      const int a = static_cast<int>(((p >> 24) * alpha + 127) / 255);
      row[x] = pack_premultiplied(Color((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, a));
    }
  }
  if (SDL_MUSTLOCK(conv.get())) SDL_UnlockSurface(conv.get());
  out.mark_dirty();
  return out;
}

#ifdef _WIN32

// Paths are UTF-8 inside the programs and UTF-16 at the system's calls.
std::filesystem::path from_utf8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::string to_utf8(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::filesystem::path windows_font_dir() {
  wchar_t buf[MAX_PATH];
  const UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return std::filesystem::path(std::wstring(buf, n)) / L"Fonts";
}

// A face in the registered font list ("Arial Bold (TrueType)" -> arialbd.ttf), the
// machine's fonts first, then the user's own (those carry a full path).
std::filesystem::path registered_font(const std::string& face) {
  static const std::array<HKEY, 2> roots = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
  for (HKEY root : roots) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
      continue;
    std::filesystem::path found;
    std::vector<wchar_t> name(16384);
    std::vector<wchar_t> data(4096);
    for (DWORD i = 0; found.empty(); ++i) {
      DWORD name_len = static_cast<DWORD>(name.size());
      DWORD data_bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
      DWORD type = 0;
      const LONG r = RegEnumValueW(key, i, name.data(), &name_len, nullptr, &type,
                                   reinterpret_cast<BYTE*>(data.data()), &data_bytes);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
      std::string faces = win32::narrow(name.data(), static_cast<int>(name_len));
      if (const size_t paren = faces.rfind(" ("); paren != std::string::npos) faces.resize(paren);
      // A collection lists its faces joined by " & ".
      bool match = false;
      for (size_t pos = 0; pos <= faces.size() && !match;) {
        const size_t amp = std::min(faces.find(" & ", pos), faces.size());
        match = iequals(std::string_view(faces).substr(pos, amp - pos), face);
        pos = amp + 3;
      }
      if (!match) continue;
      size_t chars = data_bytes / sizeof(wchar_t);
      while (chars > 0 && data[chars - 1] == L'\0') --chars;
      if (chars == 0) continue;
      std::filesystem::path file(std::wstring(data.data(), chars));
      found = file.is_absolute() ? file : windows_font_dir() / file;
    }
    RegCloseKey(key);
    if (!found.empty()) return found;
  }
  return {};
}

// Windows has no fontconfig. A family is looked up in the registered font list; the
// common families fall back to their metric-compatible Liberation faces, installed or
// shipped beside the executable in fonts\ (as fontconfig's aliases do on Linux).
std::string match_font(const std::string& family, bool bold, bool strict) {
  struct Alias { const char* family; const char* liberation; const char* file; };
  static constexpr std::array<Alias, 7> kAliases = {{
      {"Arial", "Liberation Sans", "LiberationSans"},
      {"Helvetica", "Liberation Sans", "LiberationSans"},
      {"Liberation Sans", "Liberation Sans", "LiberationSans"},
      {"Arial Narrow", "Liberation Sans Narrow", "LiberationSansNarrow"},
      {"Liberation Sans Narrow", "Liberation Sans Narrow", "LiberationSansNarrow"},
      {"Courier New", "Liberation Mono", "LiberationMono"},
      {"Liberation Mono", "Liberation Mono", "LiberationMono"},
  }};
  std::vector<std::string> families{family};
  if (!strict && iequals(family, "sans-serif")) families = {"Arial", "Segoe UI", "Tahoma"};
  std::error_code ec;
  for (const std::string& f : families) {
    const Alias* alias = nullptr;
    for (const Alias& a : kAliases)
      if (iequals(f, a.family)) alias = &a;
    std::vector<std::string> names{f};
    if (alias && !iequals(f, alias->liberation)) names.emplace_back(alias->liberation);
    for (const std::string& n : names) {
      // A bold face when asked, else the regular one (as fontconfig would return).
      for (const std::string& face : {bold ? n + " Bold" : n, n}) {
        const std::filesystem::path p = registered_font(face);
        if (!p.empty() && std::filesystem::is_regular_file(p, ec)) return to_utf8(p);
      }
    }
    if (alias) {
      const std::filesystem::path dir = executable_dir() / "fonts";
      for (const char* weight : {bold ? "-Bold.ttf" : "-Regular.ttf", "-Regular.ttf"}) {
        const std::filesystem::path p = dir / (std::string(alias->file) + weight);
        if (std::filesystem::is_regular_file(p, ec)) return to_utf8(p);
      }
    }
  }
  return {};
}

#else

std::filesystem::path from_utf8(const std::string& s) { return std::filesystem::path(s); }
std::string to_utf8(const std::filesystem::path& p) { return p.string(); }

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternFree>;

// fontconfig's best match for family/weight. With `strict`, the match must carry the
// requested family or one fontconfig binds to it strongly (its metric-compatible
// aliases, e.g. Arial -> Liberation Sans on Debian) rather than a generic fallback.
std::string match_font(const std::string& family, bool bold, bool strict) {
  if (!FcInit()) return {};
  PatternPtr pat(FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())));
  if (!pat) return {};
  FcPatternAddInteger(pat.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
  FcDefaultSubstitute(pat.get());

  std::vector<std::string> accepted;
  FcValue v;
  FcValueBinding binding;
  for (int i = 0; FcPatternGetWithBinding(pat.get(), FC_FAMILY, i, &v, &binding) == FcResultMatch;
       ++i) {
    if (v.type == FcTypeString && binding != FcValueBindingWeak)
      accepted.emplace_back(reinterpret_cast<const char*>(v.u.s));
  }

  FcResult res;
  PatternPtr match(FcFontMatch(nullptr, pat.get(), &res));
  if (!match) return {};
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  if (!strict) return reinterpret_cast<const char*>(file);

  FcChar8* fam = nullptr;
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
    const std::string_view got = reinterpret_cast<const char*>(fam);
    for (const std::string& want : accepted)
      if (iequals(got, want)) return reinterpret_cast<const char*>(file);
  }
  return {};
}

#endif

std::optional<Font> try_open(const std::filesystem::path& path, int pixel_size) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  // SDL takes UTF-8 file names on every system.
  const std::string name = to_utf8(path);
  TTF_Font* f = TTF_OpenFont(name.c_str(), pixel_size);
  if (!f) return std::nullopt;  // present but not a usable font: try the next one
  return Font(f, pixel_size, name);
}

}  // namespace

bool init_text() {
  static const bool ok = TTF_WasInit() > 0 || TTF_Init() == 0;
  return ok;
}

// --- Font -------------------------------------------------------------------------------------

Font::Font(TTF_Font* f, int pixel_size, std::string source)
    : font_(f), px_(pixel_size), source_(std::move(source)) {}

namespace {
std::atomic<size_t> all_cached_bytes{0};
}  // namespace

size_t Font::all_cache_bytes() { return all_cached_bytes.load(std::memory_order_relaxed); }

Font::Cached::Cached(Image i, size_t n) : img(std::move(i)), bytes(n) { all_cached_bytes += bytes; }
Font::Cached::Cached(Cached&& o) noexcept : img(std::move(o.img)), bytes(std::exchange(o.bytes, 0)) {}
Font::Cached& Font::Cached::operator=(Cached&& o) noexcept {
  if (this != &o) {
    all_cached_bytes -= bytes;
    img = std::move(o.img);
    bytes = std::exchange(o.bytes, 0);
  }
  return *this;
}
Font::Cached::~Cached() { all_cached_bytes -= bytes; }

int Font::line_height() const { return font_ ? TTF_FontLineSkip(font_.get()) : 0; }
int Font::height() const { return font_ ? TTF_FontHeight(font_.get()) : 0; }
int Font::ascent() const { return font_ ? TTF_FontAscent(font_.get()) : 0; }
int Font::descent() const { return font_ ? TTF_FontDescent(font_.get()) : 0; }

int Font::text_width(std::string_view text) const {
  if (!font_ || text.empty()) return 0;
  const bool keep = text.size() <= WIDTH_KEY_MAX;
  if (keep) {
    if (auto it = widths_.find(text); it != widths_.end()) return it->second;
  }
  std::string key(text);   // SDL_ttf wants a terminated string
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font_.get(), key.c_str(), &w, &h) != 0) w = 0;
  if (keep) {
    if (widths_.size() >= WIDTH_CACHE_LIMIT) widths_.clear();
    widths_.emplace(std::move(key), w);
  }
  return w;
}

namespace {

size_t entry_bytes(const std::string& key, const Image& img) {
  return key.size() + static_cast<size_t>(img.height()) * static_cast<size_t>(img.stride());
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view Font::fit_prefix(std::string_view text, int max_width) const {
  if (max_width <= 0 || !font_) return {};
  // Whole characters only; no glyph advances less than a pixel, so more than max_width
  // characters never fit, which bounds the measuring whatever the text's length.
  std::vector<size_t> ends;   // byte length of each character prefix
  for (size_t i = 1; i <= text.size() && ends.size() <= static_cast<size_t>(max_width); ++i)
    if (i == text.size() || !is_continuation(text[i])) ends.push_back(i);
  if (ends.empty()) return {};
  if (ends.size() <= static_cast<size_t>(max_width) && text_width(text) <= max_width) return text;
  // Widths grow with the prefix: the last prefix that fits, by bisection.
  size_t lo = 0, hi = ends.size();   // prefixes of `lo` characters fit, of `hi` do not
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (text_width(text.substr(0, ends[mid - 1])) <= max_width) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return text.substr(0, lo ? ends[lo - 1] : 0);
}

const Image& Font::render(std::string_view text, Color c, int max_width) const {
  static const Image none;
  if (!font_) return none;
  max_width = std::clamp(max_width, 0, MAX_TEXT_WIDTH);
  // Colour and width first: a fixed-length prefix cannot collide with any text.
  std::string key(8, '\0');
  std::memcpy(key.data(), &c, 4);
  std::memcpy(key.data() + 4, &max_width, 4);
  key.append(text);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second.img;
  const bool full = bytes_ >= CACHE_GEN_BYTES || all_cache_bytes() >= ALL_CACHES_BYTES;
  if (cache_.size() >= CACHE_LIMIT || (full && cache_.size() >= KEEP_RENDERS)) {
    old_cache_ = std::move(cache_);
    cache_.clear();
    old_bytes_ = bytes_;
    bytes_ = 0;
  }
  if (auto it = old_cache_.find(key); it != old_cache_.end()) {
    // Moving the node keeps the Image object where it is, so references stay valid.
    auto node = old_cache_.extract(it);
    const size_t n = node.mapped().bytes;
    old_bytes_ -= n;
    bytes_ += n;
    return cache_.insert(std::move(node)).position->second.img;
  }

  Image img(0, height());
  const std::string shown(fit_prefix(text, max_width));
  if (!shown.empty()) {
    // Rendered opaque; the colour's alpha is applied while premultiplying.
    const SDL_Color fg{c.r, c.g, c.b, 255};
    SurfacePtr s(TTF_RenderUTF8_Blended(font_.get(), shown.c_str(), fg));
    if (s) img = to_image(s.get(), c.a);
  }
  const size_t n = entry_bytes(key, img);
  bytes_ += n;
  return cache_.emplace(std::move(key), Cached(std::move(img), n)).first->second.img;
}

// --- Finding fonts ----------------------------------------------------------------------------

std::string find_system_font(const std::string& family, bool bold) {
  if (family.empty()) return {};
  return match_font(family, bold, true);
}

Font open_font(const std::vector<std::string>& candidates, const std::filesystem::path& base_dir,
               int pixel_size, const std::string& family, bool bold) {
  if (!init_text() || pixel_size <= 0) return Font();
  for (const std::string& c : candidates) {
    std::filesystem::path p = from_utf8(c);
    if (p.is_relative()) p = base_dir / p;
    if (auto f = try_open(p, pixel_size)) return std::move(*f);
  }
  if (auto f = try_open(find_system_font(family, bold), pixel_size)) return std::move(*f);
  if (auto f = try_open(match_font("sans-serif", bold, false), pixel_size)) return std::move(*f);
  // fontconfig itself may be unusable (no config in a bare container); try known paths.
  struct Pair { const char* bold; const char* regular; };
  static constexpr std::array<Pair, 3> kLastResort = {{
      {"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
       "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
      {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
       "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
  }};
  for (const Pair& p : kLastResort) {
    for (const char* file : {bold ? p.bold : p.regular, bold ? p.regular : p.bold})
      if (auto f = try_open(file, pixel_size)) return std::move(*f);
  }
  return Font();
}

// --- Placing text -------------------------------------------------------------------------------

Rect anchored_rect(int w, int h, int x, int y, Anchor a) {
  switch (a) {
    case Anchor::Center: return {x - w / 2, y - h / 2, w, h};
    case Anchor::MidLeft: return {x, y - h / 2, w, h};
    case Anchor::MidRight: return {x - w, y - h / 2, w, h};
    case Anchor::MidTop: return {x - w / 2, y, w, h};
    case Anchor::MidBottom: return {x - w / 2, y - h, w, h};
    case Anchor::TopLeft: return {x, y, w, h};
    case Anchor::TopRight: return {x - w, y, w, h};
    case Anchor::BottomLeft: return {x, y - h, w, h};
    case Anchor::BottomRight: return {x - w, y - h, w, h};
  }
  return {x, y, w, h};
}

Rect draw_text(Image& dst, const Font& font, std::string_view text, Color c, int x, int y,
               Anchor a) {
  const Image& img = font.render(text, c, dst.width());
  const Rect r = anchored_rect(img.width(), img.height(), x, y, a);
  dst.blit(img, r.x, r.y);
  return r;
}

}  // namespace plat
