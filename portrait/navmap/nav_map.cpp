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

// Labels are the waypoints' idents, a set bounded by the regional list, so their sparse
// copies are kept for the whole run, per font (by file and size).
class Labels {
 public:
  explicit Labels(const plat::Font& font) : font_(font), cache_(cache_for(font)) {}
  const SparseImage& operator()(const std::string& name) {
    auto it = cache_.find(name);
    if (it == cache_.end()) it = cache_.emplace(name, make_sparse(font_.render(name, MAP_SYMBOL))).first;
    return it->second;
  }

 private:
  using Cache = std::unordered_map<std::string, SparseImage>;
  static Cache& cache_for(const plat::Font& font) {
    static std::map<std::pair<std::string, int>, Cache> caches;
    return caches[{font.source(), font.pixel_size()}];
  }
  const plat::Font& font_;
  Cache& cache_;
};

// One symbol and its label, placed as the table of symbols gives them.
void place_symbol(Compositor& out, Labels& labels, Symbol kind, int x, int y, const std::string& name) {
  out.over(sprite(kind, out.smooth()), x - SPRITE_C, y - SPRITE_C);
  const SparseImage& label = labels(name);
  switch (kind) {
    case Symbol::Vor: out.over(label, x + 24, y - 24 - label.height); break;
    case Symbol::Ndb: out.over(label, x - 20 - label.width - 2, y - label.height / 2); break;
    case Symbol::Airport: out.over(label, x + 26, y - label.height / 2); break;
  }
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

void draw_nav_map(plat::Image& screen, Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                  double aircraft_lon, double range_nm, const Waypoints& waypoints, const plat::Font& font,
                  Rect screen_rect, bool vor_filter, bool ndb_filter, bool airport_filter) {
  const Rect test = map_test_area(screen_rect);
  Compositor out(screen, map_area(screen_rect));   // the clip to the map area
  Labels labels(font);
  for (const Waypoint& w : waypoints) {
    const PixelPoint p =
        latlon_to_hsi_xy(aircraft_lat, aircraft_lon, w.lat, w.lon, heading_deg, rose_rect, roseradius, range_nm);
    if (!contains(test, p)) continue;
    if (w.type == "VOR" && vor_filter) place_symbol(out, labels, Symbol::Vor, p.x, p.y, w.name);
    else if (w.type == "NDB" && ndb_filter) place_symbol(out, labels, Symbol::Ndb, p.x, p.y, w.name);
    else if (w.type == "AIRPORT" && airport_filter) place_symbol(out, labels, Symbol::Airport, p.x, p.y, w.name);
  }
}

RangeLabelGeometry range_label_geometry(Rect s, int radius, int text_w, int text_h) {
  const int left = s.x + trunc_int(s.w * 0.02);
  const int bezel_top = s.bottom() - trunc_int(s.w * 0.08);
  const int h = text_h + 8;
  return {trunc_int(radius * 0.16), trunc_int(radius * 0.5), {left, bezel_top - 6 - h, text_w + 8, h}};
}

std::string range_text(double range_nm) { return std::to_string(trunc_int(range_nm)) + "nm"; }

namespace {

// The system's "arialbold" at a size, or the default sans font when there is none.
const plat::Font& range_font(int px) {
  static std::map<int, plat::Font> fonts;
  auto it = fonts.find(px);
  if (it == fonts.end()) it = fonts.emplace(px, plat::open_font({}, {}, px, "Arial", true)).first;
  return it->second;
}

}  // namespace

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

Rect range_label_box(Rect screen_rect, int radius, double range_nm) {
  const plat::Font& font = range_font(trunc_int(radius * 0.16));
  const std::string text = range_text(range_nm);
  return range_label_geometry(screen_rect, radius, font.text_width(text), font.height()).box;
}

}  // namespace pelion
