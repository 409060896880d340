#pragma once
// The moving map under the HSI: waypoint symbols, the flight plan and the range ring with
// its label. Heading-up, centred on the rose, scaled so that the range lies on roseradius.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/text.hpp"
#include "portrait/layout/layout.hpp"
#include "portrait/model/state.hpp"
#include "portrait/navmap/navdata.hpp"
#include "portrait/navmap/projection.hpp"

namespace pelion {

inline constexpr Color MAP_SYMBOL{0, 200, 220};
inline constexpr Color ROUTE_AHEAD{255, 0, 220};
inline constexpr Color ROUTE_BEHIND{120, 0, 110};
inline constexpr Color RANGE_RING{60, 60, 60};
inline constexpr Color RANGE_LABEL{240, 240, 240};

// Symbols are drawn when they fall within this many pixels outside the map area, so a
// symbol just beyond the edge still shows its clipped part.
inline constexpr int MAP_TEST_MARGIN = 30;

// The lower half of the screen, and that area grown by MAP_TEST_MARGIN on every side.
Rect map_area(Rect screen_rect);
Rect map_test_area(Rect screen_rect);
// left <= x < right and top <= y < bottom.
bool contains(Rect r, PixelPoint p);

// The font of the symbol labels, opened on first use (34 px).
const plat::Font& font_nav_map();

void draw_vor_symbol(plat::Image& screen, int x, int y, const std::string& name, const plat::Font& font);
void draw_ndb_symbol(plat::Image& screen, int x, int y, const std::string& name, const plat::Font& font);
void draw_airport_symbol(plat::Image& screen, int x, int y, const std::string& name, const plat::Font& font);

// Where the map may not draw: the boxes and texts drawn over it, and what map labels must
// keep clear of (the active route's labels, the aircraft symbol).
struct MapKeepOut {
  std::vector<Rect> no_draw;   // neither a symbol nor a label touches these
  std::vector<Rect> labels;    // a map label touching one of these is left out
};

// At most this many symbols of each kind in a frame, the nearest, however dense the data.
inline constexpr size_t MAX_MAP_SYMBOLS = 300;
// Bytes of rendered labels kept between frames (per font).
inline constexpr size_t MAP_LABEL_CACHE_BYTES = 4u << 20;
// From this range on, a symbol that would overlap a more important one is left out, so
// that busy areas stay readable.
inline constexpr double MAP_THIN_FROM_NM = 80;
// The dark outline around every label, in pixels.
inline constexpr int MAP_LABEL_HALO = 2;
inline constexpr Color MAP_LABEL_HALO_COLOUR{0, 0, 0};

// What one frame of the map placed, for the next frame: labels keep their place while
// their symbol stays in view, and a symbol kept at a long range stays before a newcomer
// of the same importance. The frame loop owns one per map; nothing else keeps it.
struct MapMemory {
  std::unordered_map<uint64_t, uint8_t> labels;   // waypoint key -> label position
  std::unordered_set<uint64_t> symbols;           // waypoint keys of the symbols drawn
};

// Importance of a waypoint, 0 the most important: large airports; VORs with DME; plain
// VORs and medium airports; NDBs and small airports; marine NDBs.
int map_importance(WaypointKind kind, uint8_t rank);

// What a frame of the map shows, decided before anything is rendered: the symbols, most
// important first, each with the box of its label (text only, without the halo) when the
// label is kept.
struct MapItem {
  WaypointKind kind;
  PixelPoint p;
  const std::string* name;   // into the waypoint list
  bool labelled;
  Rect label;                // where the label's text goes when it is kept
  uint64_t key = 0;          // the waypoint from frame to frame
  uint8_t slot = 0;          // which of the label positions beside the symbol (0 the usual one)
  uint8_t rank = 0;
};
std::vector<MapItem> plan_nav_map(Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                                  double aircraft_lon, double range_nm, const Waypoints& waypoints,
                                  const plat::Font& font, Rect screen_rect, bool vor_filter, bool ndb_filter,
                                  bool airport_filter, const MapKeepOut& keep_out = {},
                                  const MapMemory* last = nullptr);
// Keeps what a plan placed for the next frame.
void remember(MapMemory& memory, const std::vector<MapItem>& plan);

// The positions a label may take beside its symbol, the usual one (as the table of
// symbols gives it) first: the mirror image of it, then the other sides.
inline constexpr int MAP_LABEL_SLOTS = 5;
std::optional<Rect> map_label_slot(WaypointKind kind, int slot, int x, int y, int w, int h);
// The drawn part of a symbol around its centre.
Rect map_symbol_box(WaypointKind kind, int x, int y);

// Symbols where the projection puts them, thinned by importance from MAP_THIN_FROM_NM on.
// Labels decluttered: in the order of importance, nearer before farther, labels kept last
// frame first, each at the first free position beside its symbol; one that would overlap
// a label already placed, a keep-out rectangle, another symbol's centre or the edge of
// the map, or stand nearer another symbol than its own, is left out. Only a symbol whose
// centre is on the map gets a label. Labels have
// a dark halo. What is drawn is decided before any label is rendered. With memory, the
// plan starts from last frame's and is kept for the next.
void draw_nav_map(plat::Image& screen, Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                  double aircraft_lon, double range_nm, const Waypoints& waypoints, const plat::Font& font,
                  Rect screen_rect, bool vor_filter, bool ndb_filter, bool airport_filter,
                  const MapKeepOut& keep_out = {}, MapMemory* memory = nullptr);

// Bytes the map's rendered labels hold for a font.
size_t map_label_cache_bytes(const plat::Font& font);

// The rectangles the route's labels take, as draw_fms_route places them.
std::vector<Rect> route_label_boxes(Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                                    double aircraft_lon, double range_nm, const Route& route,
                                    const plat::Font& font, Rect screen_rect);

// "NO NAVDATA HERE" in the range label's style, shown while the aircraft is farther than
// the region's radius from its centre (the map then has nothing to show).
inline constexpr const char* NO_NAVDATA_TEXT = "NO NAVDATA HERE";
bool beyond_region(const RegionBounds& region, double aircraft_lat, double aircraft_lon);
Rect no_navdata_box(Rect rose_rect, int radius, Rect screen_rect);   // above the range label
void draw_no_navdata(plat::Image& screen, Rect rose_rect, int radius, Rect screen_rect);

// The range label's face (the system's Arial bold) at a size, kept for the program's life.
const plat::Font& range_font(int px);

// Range ring and label. radius is the full-rose radius in both HSI presentations.
struct RangeLabelGeometry {
  int font_px, ring_radius;
  Rect box;          // outline; the text's top-left is the box's top-left + (4, 4)
};
RangeLabelGeometry range_label_geometry(Rect screen_rect, int radius, int text_w, int text_h);
std::string range_text(double range_nm);   // "40nm"
Rect range_label_box(int radius, double range_nm, Rect screen_rect);
void draw_range_labels(plat::Image& screen, Rect rose_rect, int radius, double range_nm, Rect screen_rect);
// Its two parts: the ring belongs to the map (under the needles), the box to the readouts.
void draw_range_ring(plat::Image& screen, Rect rose_rect, int radius);
void draw_range_box(plat::Image& screen, int radius, double range_nm, Rect screen_rect);

// Flight plan colours and fills by position relative to the active point.
Color leg_colour(long long i, long long active);     // leg from point i to point i + 1
Color point_colour(long long i, long long active);
bool point_filled(long long i, long long active);
// The route is cut off only above the top of the rose.
Rect route_clip(Rect rose_rect, int roseradius, Rect screen_rect);
void draw_fms_route(plat::Image& screen, Rect rose_rect, int roseradius, double heading_deg, double aircraft_lat,
                    double aircraft_lon, double range_nm, const Route& fms_waypoints, long long fms_active_wp,
                    const plat::Font& font, Rect screen_rect);

}  // namespace pelion
