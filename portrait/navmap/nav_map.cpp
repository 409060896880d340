#include "portrait/navmap/nav_map.hpp"

#include <array>
#include <cmath>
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
    else img = make_sparse(font_.render(name, MAP_SYMBOL));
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

// Where a label goes beside its symbol, as the table of symbols gives it, for a label of
// w x h.
Rect label_box(Symbol kind, int x, int y, int w, int h) {
  switch (kind) {
    case Symbol::Vor: return {x + 24, y - 24 - h, w, h};
    case Symbol::Ndb: return {x - 20 - w - 2, y - h / 2, w, h};
    case Symbol::Airport: return {x + 26, y - h / 2, w, h};
  }
  return {};
}

// The drawn part of a symbol around its centre.
Rect symbol_box(Symbol kind, int x, int y) {
  const int r = kind == Symbol::Airport ? 24 : 20;
  return {x - r, y - r, 2 * r + 1, 2 * r + 1};
}

// One symbol and its label, placed as the table of symbols gives them.
void place_symbol(Compositor& out, Labels& labels, Symbol kind, int x, int y, const std::string& name) {
  out.over(sprite(kind, out.smooth()), x - SPRITE_C, y - SPRITE_C);
  const SparseImage& label = labels(name);
  const Rect box = label_box(kind, x, y, label.width, label.height);
  out.over(label, box.x, box.y);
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

namespace {

Symbol symbol_of(WaypointKind k) {
  switch (k) {
    case WaypointKind::Airport: return Symbol::Airport;
    case WaypointKind::Vor: return Symbol::Vor;
    case WaypointKind::Ndb: return Symbol::Ndb;
  }
  return Symbol::Ndb;
}

}  // namespace

std::vector<MapItem> plan_nav_map(Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                                  double aircraft_lon, double range_nm, const Waypoints& waypoints,
                                  const plat::Font& font, Rect screen_rect, bool vor_filter, bool ndb_filter,
                                  bool airport_filter, const MapKeepOut& keep_out) {
  std::vector<MapItem> shown;
  if (!(range_nm > 0) || roseradius <= 0) return shown;
  const Rect test = map_test_area(screen_rect);
  // The farthest a shown symbol can be, from the rose centre to the test area's far corner:
  // anything farther in latitude alone is passed over before the costly projection.
  const double far_x = std::max(std::abs(test.x - rose_rect.centerx()), std::abs(test.right() - rose_rect.centerx()));
  const double far_y =
      std::max(std::abs(test.y - rose_rect.centery()), std::abs(test.bottom() - rose_rect.centery()));
  const double far_deg = std::hypot(far_x, far_y) / roseradius * range_nm / (EARTH_RADIUS_NM * M_PI / 180) + 0.01;

  std::vector<double> dist;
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
    if (overlaps_any(symbol_box(symbol_of(kind), p.x, p.y), keep_out.no_draw)) continue;
    shown.push_back({kind, p, &w.name, false, {}});
  }
  // What matters first: airports, VORs, NDBs (the kinds' order), nearer before farther;
  // beyond the bound of each kind the farther ones are not drawn at all.
  const int cx = rose_rect.centerx(), cy = rose_rect.centery();
  const auto d2 = [&](const MapItem& m) {
    const long long dx = m.p.x - cx, dy = m.p.y - cy;
    return dx * dx + dy * dy;
  };
  const auto first = [&](const MapItem& a, const MapItem& b) {
    return a.kind != b.kind ? a.kind < b.kind : d2(a) < d2(b);
  };
  std::stable_sort(shown.begin(), shown.end(), first);
  size_t per_kind[3] = {0, 0, 0};
  std::erase_if(shown, [&](const MapItem& m) { return ++per_kind[size_t(m.kind)] > MAX_MAP_SYMBOLS; });
  // Labels placed in that order; one touching a placed label or a keep-out rectangle is
  // left out. Only widths are measured here: nothing is rendered yet.
  std::vector<Rect> placed = keep_out.labels;
  const int label_h = font.height();
  for (MapItem& m : shown) {
    const int w = std::min(font.text_width(*m.name), screen_rect.w);
    m.label = label_box(symbol_of(m.kind), m.p.x, m.p.y, w, label_h);
    if (overlaps_any(m.label, placed) || overlaps_any(m.label, keep_out.no_draw)) continue;
    placed.push_back(m.label);
    m.labelled = true;
  }
  return shown;
}

void draw_nav_map(plat::Image& screen, Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                  double aircraft_lon, double range_nm, const Waypoints& waypoints, const plat::Font& font,
                  Rect screen_rect, bool vor_filter, bool ndb_filter, bool airport_filter, const MapKeepOut& keep_out) {
  const std::vector<MapItem> plan =
      plan_nav_map(rose_rect, roseradius, heading_deg, aircraft_lat, aircraft_lon, range_nm, waypoints, font,
                   screen_rect, vor_filter, ndb_filter, airport_filter, keep_out);
  Compositor out(screen, map_area(screen_rect));   // the clip to the map area
  Labels labels(font);
  // The least important first, so that what matters lies on top.
  for (size_t i = plan.size(); i-- > 0;)
    out.over(sprite(symbol_of(plan[i].kind), out.smooth()), plan[i].p.x - SPRITE_C, plan[i].p.y - SPRITE_C);
  for (size_t i = plan.size(); i-- > 0;) {
    const MapItem& m = plan[i];
    if (!m.labelled) continue;
    const SparseImage& label = labels(*m.name);
    const Rect box = label_box(symbol_of(m.kind), m.p.x, m.p.y, label.width, label.height);
    out.over(label, box.x, box.y);
  }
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
  const plat::Font& font = range_font(trunc_int(radius * 0.16));
  const plat::Image& text = font.render(range_text(range_nm), RANGE_LABEL);
  const RangeLabelGeometry g = range_label_geometry(screen_rect, radius, text.width(), text.height());
  screen.circle({double(rose_rect.centerx()), double(rose_rect.centery())}, g.ring_radius, RANGE_RING, 1);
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
