#include "portrait/navmap/nav_map.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "portrait/navmap/compositor.hpp"

namespace pelion {

Rect map_area(Rect s) { return {s.x, s.centery(), s.w, s.h / 2}; }

Rect map_test_area(Rect s) {
  const Rect a = map_area(s);
  const int m = MAP_TEST_MARGIN;
  return {a.x - m, a.y - m, a.w + 2 * m, a.h + 2 * m};
}

bool contains(Rect r, PixelPoint p) { return r.x <= p.x && p.x < r.right() && r.y <= p.y && p.y < r.bottom(); }

const plat::Font& font_nav_map() {
  static const plat::Font f = load_font(FONT_PATH, HEIGHT * 0.009 * 3);
  return f;
}

namespace {

// The symbols never change, so each is drawn once into a small transparent image and
// then copied to whole-pixel positions: the same pixels as drawing it in place, without
// stroking a few hundred circles every frame.
constexpr int SPRITE_C = 26;   // symbol centre inside its image; the largest reaches 24 out

enum class Symbol { Vor, Ndb, Airport };

plat::Image draw_sprite(Symbol kind, bool smooth) {
  plat::Image img(2 * SPRITE_C, 2 * SPRITE_C);
  img.set_antialias(smooth);
  const double c = SPRITE_C;
  switch (kind) {
    case Symbol::Vor: {
      std::array<PointF, 6> hex;
      for (int i = 0; i < 6; ++i) {
        const double a = 60.0 * i * M_PI / 180.0;
        hex[i] = {c + 20 * std::sin(a), c - 20 * std::cos(a)};
      }
      img.polygon_outline(hex, MAP_SYMBOL, 1);
      img.circle({c, c}, 2, MAP_SYMBOL);
      break;
    }
    case Symbol::Ndb:
      img.circle({c, c}, 20, MAP_SYMBOL, 1);
      img.circle({c, c}, 2, MAP_SYMBOL);
      break;
    case Symbol::Airport:
      img.circle({c, c}, 24, MAP_SYMBOL, 1);
      img.line({c - 24, c}, {c + 24, c}, MAP_SYMBOL, 1);
      img.line({c, c - 24}, {c, c + 24}, MAP_SYMBOL, 1);
      break;
  }
  return img;
}

// Plain and anti-aliased, as the frame draws its other shapes.
const SparseImage& sprite(Symbol kind, bool smooth) {
  static const auto drawn = [](bool aa) {
    return std::array<SparseImage, 3>{make_sparse(draw_sprite(Symbol::Vor, aa)),
                                      make_sparse(draw_sprite(Symbol::Ndb, aa)),
                                      make_sparse(draw_sprite(Symbol::Airport, aa))};
  };
  static const std::array<std::array<SparseImage, 3>, 2> sprites = {drawn(false), drawn(true)};
  return sprites[smooth][size_t(kind)];
}

// The text over a dark outline MAP_LABEL_HALO pixels wide (the text's coverage spread over
// a disc of that radius), so that a label reads over symbols, the route and needles. The
// image is larger than the text by the halo on every side.
plat::Image with_halo(const plat::Image& text) {
  constexpr int H = MAP_LABEL_HALO;
  if (text.empty()) return {};
  plat::Image out(text.width() + 2 * H, text.height() + 2 * H);
  if (out.empty()) return out;
  const int w = text.width(), h = text.height();
  std::vector<uint8_t> alpha(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(text.data() + size_t(y) * text.stride());
    for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = uint8_t(row[x] >> 24);
  }
  uint8_t* data = out.mutable_data();
  const uint32_t halo = pack_premultiplied(MAP_LABEL_HALO_COLOUR);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * out.stride());
    for (int x = 0; x < out.width(); ++x) {
      uint32_t a = 0;
      for (int dy = -H; dy <= H && a < 255; ++dy)
        for (int dx = -H; dx <= H; ++dx) {
          if (dx * dx + dy * dy > H * H + 1) continue;
          const int sx = x - H + dx, sy = y - H + dy;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          a = std::max<uint32_t>(a, alpha[size_t(sy) * w + sx]);
        }
      // Premultiplied: the halo's channels scale with its coverage.
      const uint32_t r = ((halo >> 16) & 0xFF) * a / 255, g = ((halo >> 8) & 0xFF) * a / 255, b = (halo & 0xFF) * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  out.mark_dirty();
  out.blit(text, H, H);
  return out;
}

// Rendered labels kept between frames per font (by file and size), bounded by bytes in two
// generations: when the newer one fills, the older is dropped and labels still in use move
// back on their next use. A region that follows the aircraft brings new idents for ever.
class Labels {
 public:
  explicit Labels(const plat::Font& font) : font_(font), cache_(cache_for(font)) {}
  const SparseImage& operator()(const std::string& name) {
    Cache& c = cache_;
    if (auto it = c.now.find(name); it != c.now.end()) return it->second;
    SparseImage img;
    if (auto it = c.old.find(name); it != c.old.end()) img = std::move(it->second);
    else img = make_sparse(with_halo(font_.render(name, MAP_SYMBOL)));
    const size_t bytes = cost(name, img);
    if (c.bytes + bytes > MAP_LABEL_CACHE_BYTES / 2) {
      c.old = std::move(c.now);
      c.now.clear();
      c.bytes = 0;
    }
    c.bytes += bytes;
    return c.now.emplace(name, std::move(img)).first->second;
  }
  static size_t cached_bytes(const plat::Font& font) {
    const Cache& c = cache_for(font);
    size_t old = 0;
    for (const auto& [name, img] : c.old) old += cost(name, img);
    return c.bytes + old;
  }

 private:
  struct Cache {
    std::unordered_map<std::string, SparseImage> now, old;
    size_t bytes = 0;   // of now
  };
  static size_t cost(const std::string& name, const SparseImage& img) {
    return name.capacity() + img.px.capacity() * sizeof(uint32_t) + img.runs.capacity() * sizeof(SparseImage::Run) +
           128;
  }
  static Cache& cache_for(const plat::Font& font) {
    static std::map<std::pair<std::string, int>, Cache> caches;
    return caches[{font.source(), font.pixel_size()}];
  }
  const plat::Font& font_;
  Cache& cache_;
};

Symbol symbol_of(WaypointKind k) {
  switch (k) {
    case WaypointKind::Airport: return Symbol::Airport;
    case WaypointKind::Vor: return Symbol::Vor;
    case WaypointKind::Ndb: return Symbol::Ndb;
  }
  return Symbol::Ndb;
}

WaypointKind kind_of(Symbol k) {
  switch (k) {
    case Symbol::Airport: return WaypointKind::Airport;
    case Symbol::Vor: return WaypointKind::Vor;
    case Symbol::Ndb: return WaypointKind::Ndb;
  }
  return WaypointKind::Ndb;
}

int symbol_radius(WaypointKind k) { return k == WaypointKind::Airport ? 24 : 20; }

Rect grown(Rect r, int by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// One symbol and its label, placed as the table of symbols gives them.
void place_symbol(Compositor& out, Labels& labels, Symbol kind, int x, int y, const std::string& name) {
  out.over(sprite(kind, out.smooth()), x - SPRITE_C, y - SPRITE_C);
  const SparseImage& label = labels(name);
  const int H = MAP_LABEL_HALO;
  const Rect box = *map_label_slot(kind_of(kind), 0, x, y, label.width - 2 * H, label.height - 2 * H);
  out.over(label, box.x - H, box.y - H);
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool overlaps_any(const Rect& r, const std::vector<Rect>& list) {
  for (const Rect& o : list)
    if (overlaps(r, o)) return true;
  return false;
}

}  // namespace

void draw_vor_symbol(plat::Image& screen, int x, int y, const std::string& name, const plat::Font& font) {
  Compositor out(screen, screen.rect());
  Labels labels(font);
  place_symbol(out, labels, Symbol::Vor, x, y, name);
}

void draw_ndb_symbol(plat::Image& screen, int x, int y, const std::string& name, const plat::Font& font) {
  Compositor out(screen, screen.rect());
  Labels labels(font);
  place_symbol(out, labels, Symbol::Ndb, x, y, name);
}

void draw_airport_symbol(plat::Image& screen, int x, int y, const std::string& name, const plat::Font& font) {
  Compositor out(screen, screen.rect());
  Labels labels(font);
  place_symbol(out, labels, Symbol::Airport, x, y, name);
}

int map_importance(WaypointKind kind, uint8_t rank) {
  switch (kind) {
    case WaypointKind::Airport: return rank == 0 ? 0 : rank == 1 ? 2 : 3;
    case WaypointKind::Vor: return rank == 0 ? 1 : 2;
    case WaypointKind::Ndb: return rank <= 1 ? 3 : 4;
  }
  return 4;
}

Rect map_symbol_box(WaypointKind kind, int x, int y) {
  const int r = symbol_radius(kind);
  return {x - r, y - r, 2 * r + 1, 2 * r + 1};
}

std::optional<Rect> map_label_slot(WaypointKind kind, int slot, int x, int y, int w, int h) {
  // The usual place first (the table of symbols), then its mirror image (the same columns
  // reflected about the centre), then the sides left free; each as close to the symbol as
  // the usual one.
  switch (kind) {
    case WaypointKind::Vor: {
      const Rect slots[] = {{x + 24, y - 24 - h, w, h},
                            {x - 23 - w, y - 24 - h, w, h},
                            {x + 22, y - h / 2, w, h},
                            {x - 21 - w, y - h / 2, w, h},
                            {x - w / 2, y + 22, w, h}};
      if (slot >= 0 && slot < MAP_LABEL_SLOTS) return slots[slot];
      break;
    }
    case WaypointKind::Ndb: {
      const Rect slots[] = {{x - 20 - w - 2, y - h / 2, w, h},
                            {x + 23, y - h / 2, w, h},
                            {x - w / 2, y - 22 - h, w, h},
                            {x - w / 2, y + 22, w, h}};
      if (slot >= 0 && slot < int(std::size(slots))) return slots[slot];
      break;
    }
    case WaypointKind::Airport: {
      const Rect slots[] = {{x + 26, y - h / 2, w, h},
                            {x - 25 - w, y - h / 2, w, h},
                            {x - w / 2, y - 26 - h, w, h},
                            {x - w / 2, y + 26, w, h}};
      if (slot >= 0 && slot < int(std::size(slots))) return slots[slot];
      break;
    }
  }
  return std::nullopt;
}

namespace {

// The same waypoint from one frame to the next, whichever list it came from.
uint64_t waypoint_key(const Waypoint& w, WaypointKind kind) {
  uint64_t h = std::hash<std::string>{}(w.name);
  const auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  const float lat = float(w.lat), lon = float(w.lon);
  uint32_t a = 0, b = 0;
  std::memcpy(&a, &lat, sizeof a);
  std::memcpy(&b, &lon, sizeof b);
  mix(uint64_t(kind));
  mix(a);
  mix(b);
  return h;
}

// Rectangles sorted into square cells, so that a box is tested only against those near it.
// Boxes beyond the area fall into its edge cells, which keeps every test exact.
class BoxGrid {
 public:
  BoxGrid(Rect area, int cell)
      : area_(area), cell_(cell), cols_(std::max(1, (area.w + cell - 1) / cell)),
        rows_(std::max(1, (area.h + cell - 1) / cell)), cells_(size_t(cols_) * rows_) {}
  void add(const Rect& r) {
    const auto idx = uint32_t(boxes_.size());
    boxes_.push_back(r);
    visit(r, [&](std::vector<uint32_t>& c) {
      c.push_back(idx);
      return false;
    });
  }
  bool hits(const Rect& r) {
    return any(r, [](const Rect&) { return true; });
  }
  // Whether a box that overlaps r passes the test.
  template <class Test>
  bool any(const Rect& r, Test&& test) {
    return visit(r, [&](std::vector<uint32_t>& c) {
      for (uint32_t i : c)
        if (overlaps(r, boxes_[i]) && test(boxes_[i])) return true;
      return false;
    });
  }

 private:
  template <class F>
  bool visit(const Rect& r, F&& f) {
    const auto col = [&](int x) { return std::clamp((x - area_.x) / cell_, 0, cols_ - 1); };
    const auto row = [&](int y) { return std::clamp((y - area_.y) / cell_, 0, rows_ - 1); };
    const int c0 = col(std::max(r.x, area_.x)), c1 = col(std::max(r.right() - 1, area_.x));
    const int r0 = row(std::max(r.y, area_.y)), r1 = row(std::max(r.bottom() - 1, area_.y));
    for (int y = r0; y <= r1; ++y)
      for (int x = c0; x <= c1; ++x)
        if (f(cells_[size_t(y) * cols_ + x])) return true;
    return false;
  }
  Rect area_;
  int cell_, cols_, rows_;
  std::vector<std::vector<uint32_t>> cells_;
  std::vector<Rect> boxes_;
};

bool inside(const Rect& outer, const Rect& r) {
  return r.x >= outer.x && r.y >= outer.y && r.right() <= outer.right() && r.bottom() <= outer.bottom();
}

// The part of a symbol a label must leave free: its centre, by which it is read.
constexpr int CORE = 6;
Rect symbol_core(PixelPoint p) { return {p.x - CORE, p.y - CORE, 2 * CORE + 1, 2 * CORE + 1}; }

// Distance from a point to the nearest pixel of a box.
double distance_to(const Rect& r, PixelPoint p) {
  const int dx = std::max({r.x - p.x, 0, p.x - (r.right() - 1)});
  const int dy = std::max({r.y - p.y, 0, p.y - (r.bottom() - 1)});
  return std::hypot(dx, dy);
}

// A label is read as naming the symbol nearest to it: another symbol (not one standing on
// the same spot) must be clearly farther from the label than its own.
constexpr int SAME_SPOT = 12, CLEARLY = 4;

}  // namespace

std::vector<MapItem> plan_nav_map(Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                                  double aircraft_lon, double range_nm, const Waypoints& waypoints,
                                  const plat::Font& font, Rect screen_rect, bool vor_filter, bool ndb_filter,
                                  bool airport_filter, const MapKeepOut& keep_out, const MapMemory* last) {
  std::vector<MapItem> shown;
  if (!(range_nm > 0) || roseradius <= 0) return shown;
  const Rect test = map_test_area(screen_rect), area = map_area(screen_rect);
  // The farthest a shown symbol can be, from the rose centre to the test area's far corner:
  // anything farther in latitude alone is passed over before the costly projection.
  const double far_x = std::max(std::abs(test.x - rose_rect.centerx()), std::abs(test.right() - rose_rect.centerx()));
  const double far_y =
      std::max(std::abs(test.y - rose_rect.centery()), std::abs(test.bottom() - rose_rect.centery()));
  const double far_deg = std::hypot(far_x, far_y) / roseradius * range_nm / (EARTH_RADIUS_NM * M_PI / 180) + 0.01;

  struct Candidate {
    MapItem item;
    int importance;
    bool held;
    long long d2;
  };
  std::vector<Candidate> found;
  const int cx = rose_rect.centerx(), cy = rose_rect.centery();
  for (const Waypoint& w : waypoints) {
    if (!(std::abs(w.lat - aircraft_lat) <= far_deg)) continue;
    WaypointKind kind;
    if (w.type == "VOR" && vor_filter) kind = WaypointKind::Vor;
    else if (w.type == "NDB" && ndb_filter) kind = WaypointKind::Ndb;
    else if (w.type == "AIRPORT" && airport_filter) kind = WaypointKind::Airport;
    else continue;
    const PixelPoint p =
        latlon_to_hsi_xy(aircraft_lat, aircraft_lon, w.lat, w.lon, heading_deg, rose_rect, roseradius, range_nm);
    if (!contains(test, p)) continue;
    if (overlaps_any(map_symbol_box(kind, p.x, p.y), keep_out.no_draw)) continue;
    const uint64_t key = waypoint_key(w, kind);
    const long long dx = p.x - cx, dy = p.y - cy;
    found.push_back({{kind, p, &w.name, false, {}, key, 0, w.rank},
                     map_importance(kind, w.rank),
                     last && last->symbols.count(key) > 0,
                     dx * dx + dy * dy});
  }
  // What matters first: by importance, then the kinds' order, then what was shown last
  // frame, nearer before farther; beyond the bound of each kind the rest are not drawn.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.importance != b.importance) return a.importance < b.importance;
    if (a.item.kind != b.item.kind) return a.item.kind < b.item.kind;
    if (a.held != b.held) return a.held;
    return a.d2 < b.d2;
  });
  size_t per_kind[3] = {0, 0, 0};
  const bool thin = range_nm >= MAP_THIN_FROM_NM;
  shown.reserve(found.size());
  for (const Candidate& c : found) {
    if (++per_kind[size_t(c.item.kind)] > MAX_MAP_SYMBOLS) continue;
    if (thin) {
      // At long ranges a symbol that would touch a more important one is left out.
      const int r = symbol_radius(c.item.kind);
      const bool crowded = std::any_of(shown.begin(), shown.end(), [&](const MapItem& k) {
        const long long dx = k.p.x - c.item.p.x, dy = k.p.y - c.item.p.y, d = r + symbol_radius(k.kind);
        return dx * dx + dy * dy < d * d;
      });
      if (crowded) continue;
    }
    shown.push_back(c.item);
  }

  // Labels: those kept last frame first, then in the symbols' order; each at the first
  // position beside its symbol that is free and wholly on the map. Only widths are
  // measured here: nothing is rendered yet.
  BoxGrid taken(grown(test, 64), 64), cores(grown(test, 64), 64);
  for (const Rect& r : keep_out.no_draw) taken.add(r);
  for (const Rect& r : keep_out.labels) taken.add(r);
  for (const MapItem& m : shown) {
    taken.add(symbol_core(m.p));
    cores.add(symbol_core(m.p));
  }
  std::vector<size_t> order;
  order.reserve(shown.size());
  const auto held_slot = [&](const MapItem& m) -> int {
    if (!last) return -1;
    const auto it = last->labels.find(m.key);
    return it == last->labels.end() ? -1 : it->second;
  };
  for (size_t i = 0; i < shown.size(); ++i)
    if (contains(area, shown[i].p) && held_slot(shown[i]) >= 0) order.push_back(i);
  for (size_t i = 0; i < shown.size(); ++i)
    if (contains(area, shown[i].p) && held_slot(shown[i]) < 0) order.push_back(i);
  const int label_h = font.height();
  for (size_t i : order) {
    MapItem& m = shown[i];
    const int w = std::min(font.text_width(*m.name), screen_rect.w);
    const int first = held_slot(m);
    for (int k = -1; k < MAP_LABEL_SLOTS; ++k) {
      const int slot = k < 0 ? first : k;
      if (slot < 0 || (k >= 0 && k == first)) continue;
      const std::optional<Rect> box = map_label_slot(m.kind, slot, m.p.x, m.p.y, w, label_h);
      if (!box) continue;
      const Rect drawn = grown(*box, MAP_LABEL_HALO);
      if (!inside(area, drawn) || taken.hits(drawn)) continue;
      // A label kept last frame stays (in its place or another) up to where another
      // symbol is as near: what moves a pixel back and forth does not switch it on and off.
      const double own = distance_to(*box, m.p), margin = first >= 0 ? 0 : CLEARLY;
      const int reach = int(std::ceil(own + margin)) + CORE;
      const bool nearer_other = cores.any(grown(*box, reach), [&](const Rect& core) {
        const PixelPoint o{core.x + CORE, core.y + CORE};
        return std::hypot(o.x - m.p.x, o.y - m.p.y) > SAME_SPOT && distance_to(*box, o) < own + margin;
      });
      if (nearer_other) continue;
      taken.add(drawn);
      m.label = *box;
      m.slot = uint8_t(slot);
      m.labelled = true;
      break;
    }
  }
  return shown;
}

void remember(MapMemory& memory, const std::vector<MapItem>& plan) {
  memory.labels.clear();
  memory.symbols.clear();
  for (const MapItem& m : plan) {
    memory.symbols.insert(m.key);
    if (m.labelled) memory.labels[m.key] = m.slot;
  }
}

void draw_nav_map(plat::Image& screen, Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                  double aircraft_lon, double range_nm, const Waypoints& waypoints, const plat::Font& font,
                  Rect screen_rect, bool vor_filter, bool ndb_filter, bool airport_filter, const MapKeepOut& keep_out,
                  MapMemory* memory) {
  const std::vector<MapItem> plan =
      plan_nav_map(rose_rect, roseradius, heading_deg, aircraft_lat, aircraft_lon, range_nm, waypoints, font,
                   screen_rect, vor_filter, ndb_filter, airport_filter, keep_out, memory);
  if (memory) remember(*memory, plan);
  Compositor out(screen, map_area(screen_rect));   // the clip to the map area
  Labels labels(font);
  // The least important first, so that what matters lies on top; the labels over all
  // symbols, their halos cutting the outlines under them.
  for (size_t i = plan.size(); i-- > 0;)
    out.over(sprite(symbol_of(plan[i].kind), out.smooth()), plan[i].p.x - SPRITE_C, plan[i].p.y - SPRITE_C);
  for (const MapItem& m : plan)
    if (m.labelled) out.over(labels(*m.name), m.label.x - MAP_LABEL_HALO, m.label.y - MAP_LABEL_HALO);
}

size_t map_label_cache_bytes(const plat::Font& font) { return Labels::cached_bytes(font); }

std::vector<Rect> route_label_boxes(Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                                    double aircraft_lon, double range_nm, const Route& route,
                                    const plat::Font& font, Rect screen_rect) {
  std::vector<Rect> out;
  const Rect clip = route_clip(rose_rect, roseradius, screen_rect);
  for (const RoutePoint& rp : route) {
    const PixelPoint p =
        latlon_to_hsi_xy(aircraft_lat, aircraft_lon, rp.lat, rp.lon, heading_deg, rose_rect, roseradius, range_nm);
    const int w = std::min(font.text_width(rp.ident), plat::Font::MAX_TEXT_WIDTH), h = font.height();
    const Rect box{p.x + 7, p.y - h / 2, w, h};
    if (overlaps(box, clip)) out.push_back(box);
  }
  return out;
}

bool beyond_region(const RegionBounds& r, double aircraft_lat, double aircraft_lon) {
  return haversine_nm(r.lat, r.lon, aircraft_lat, aircraft_lon) > r.radius_nm;
}

RangeLabelGeometry range_label_geometry(Rect s, int radius, int text_w, int text_h) {
  const int left = s.x + trunc_int(s.w * 0.02);
  const int bezel_top = s.bottom() - trunc_int(s.w * 0.08);
  const int h = text_h + 8;
  return {trunc_int(radius * 0.16), trunc_int(radius * 0.5), {left, bezel_top - 6 - h, text_w + 8, h}};
}

std::string range_text(double range_nm) { return std::to_string(trunc_int(range_nm)) + "nm"; }

// The system's "arialbold" at a size, or the default sans font when there is none.
const plat::Font& range_font(int px) {
  static std::map<int, plat::Font> fonts;
  auto it = fonts.find(px);
  if (it == fonts.end()) it = fonts.emplace(px, plat::open_font({}, {}, px, "Arial", true)).first;
  return it->second;
}

void draw_range_labels(plat::Image& screen, Rect rose_rect, int radius, double range_nm, Rect screen_rect) {
  draw_range_ring(screen, rose_rect, radius);
  draw_range_box(screen, radius, range_nm, screen_rect);
}

void draw_range_ring(plat::Image& screen, Rect rose_rect, int radius) {
  const int ring_radius = range_label_geometry(rose_rect, radius, 0, 0).ring_radius;
  screen.circle({double(rose_rect.centerx()), double(rose_rect.centery())}, ring_radius, RANGE_RING, 1);
}

void draw_range_box(plat::Image& screen, int radius, double range_nm, Rect screen_rect) {
  const plat::Font& font = range_font(trunc_int(radius * 0.16));
  const plat::Image& text = font.render(range_text(range_nm), RANGE_LABEL);
  const RangeLabelGeometry g = range_label_geometry(screen_rect, radius, text.width(), text.height());
  // Filled, so that map labels under the box (many at the long ranges) do not show
  // through the reading.
  screen.rounded_rect(g.box, 4, {0, 0, 0});
  screen.rounded_rect(g.box, 4, RANGE_LABEL, 1);
  screen.blit(text, g.box.x + 4, g.box.y + 4);
}

Rect range_label_box(int radius, double range_nm, Rect screen_rect) {
  const plat::Font& font = range_font(trunc_int(radius * 0.16));
  const plat::Image& text = font.render(range_text(range_nm), RANGE_LABEL);
  return range_label_geometry(screen_rect, radius, text.width(), text.height()).box;
}

Rect no_navdata_box(Rect, int radius, Rect screen_rect) {
  const plat::Font& font = range_font(trunc_int(radius * 0.16));
  const Rect range = range_label_box(radius, 160, screen_rect);
  return {range.x, range.y - 6 - range.h, font.text_width(NO_NAVDATA_TEXT) + 8, range.h};
}

void draw_no_navdata(plat::Image& screen, Rect rose_rect, int radius, Rect screen_rect) {
  const plat::Font& font = range_font(trunc_int(radius * 0.16));
  const Rect box = no_navdata_box(rose_rect, radius, screen_rect);
  screen.rounded_rect(box, 4, {0, 0, 0});
  screen.rounded_rect(box, 4, RANGE_LABEL, 1);
  screen.blit(font.render(NO_NAVDATA_TEXT, RANGE_LABEL), box.x + 4, box.y + 4);
}

Color leg_colour(long long i, long long active) { return i < active - 1 ? ROUTE_BEHIND : ROUTE_AHEAD; }
Color point_colour(long long i, long long active) { return i < active ? ROUTE_BEHIND : ROUTE_AHEAD; }
bool point_filled(long long i, long long active) { return i == active; }

Rect route_clip(Rect rose_rect, int roseradius, Rect s) {
  return {s.x, rose_rect.centery() - roseradius, s.w, s.h};
}

void draw_fms_route(plat::Image& screen, Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                    double aircraft_lon, double range_nm, const Route& route, long long active,
                    const plat::Font& font, Rect screen_rect) {
  if (route.empty()) return;
  screen.push_clip(route_clip(rose_rect, roseradius, screen_rect));
  std::vector<PixelPoint> pts;
  pts.reserve(route.size());
  for (const RoutePoint& p : route)
    pts.push_back(latlon_to_hsi_xy(aircraft_lat, aircraft_lon, p.lat, p.lon, heading_deg, rose_rect, roseradius,
                                   range_nm));
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    screen.line({double(pts[i].x), double(pts[i].y)}, {double(pts[i + 1].x), double(pts[i + 1].y)},
                leg_colour((long long)i, active), 6);
  for (size_t i = 0; i < pts.size(); ++i) {
    const long long n = (long long)i;
    const Color c = point_colour(n, active);
    const Rect sq{pts[i].x - 5, pts[i].y - 5, 10, 10};
    if (point_filled(n, active)) screen.fill_rect(sq, c);
    else screen.rect_outline(sq, c, 1);
    const plat::Image& label = font.render(route[i].ident, c);
    screen.blit(label, pts[i].x + 7, pts[i].y - label.height() / 2);
  }
  screen.pop_clip();
}

}  // namespace pelion
