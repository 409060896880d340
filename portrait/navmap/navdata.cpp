#include "portrait/navmap/navdata.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "platform/console.hpp"
#include "platform/text.hpp"
#include "portrait/navmap/csv.hpp"

namespace pelion {

namespace fs = std::filesystem;

fs::path ourairports_dir() { return plat::program_folders("PelionPFD").navdata; }

fs::path get_navdata_path(std::string_view file_name) { return ourairports_dir() / fs::path(file_name); }

double haversine_nm(double lat1, double lon1, double lat2, double lon2) {
  constexpr double RAD = M_PI / 180.0;
  const double dphi = (lat2 - lat1) * RAD, dlam = (lon2 - lon1) * RAD;
  const double s1 = std::sin(dphi / 2), s2 = std::sin(dlam / 2);
  const double a = s1 * s1 + std::cos(lat1 * RAD) * std::cos(lat2 * RAD) * s2 * s2;
  // Rounding can lift a just above 1 for antipodal points; asin would give NaN.
  return 2 * std::asin(std::sqrt(std::min(a, 1.0))) * EARTH_RADIUS_NM;
}

namespace {

std::string_view trim(std::string_view s) {
  const auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A real number with optional surrounding white space and sign, as a whole field.
std::optional<double> read_csv_real(std::string_view s) {
  s = trim(s);
  const bool plus = s.starts_with('+');   // from_chars takes a minus sign only
  if (plus) s.remove_prefix(1);
  if (s.empty() || (plus && s.front() == '-')) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Kind and rank of a row from its type field, or nothing to drop it.
struct RowClass {
  WaypointKind kind;
  uint8_t rank;
};
using Classifier = std::optional<RowClass> (*)(std::string_view type);

std::optional<RowClass> airport_kind(std::string_view type) {
  type = trim(type);   // compared as written: Small_Airport is not an airport here
  if (type == "large_airport") return RowClass{WaypointKind::Airport, 0};
  if (type == "medium_airport") return RowClass{WaypointKind::Airport, 1};
  if (type == "small_airport") return RowClass{WaypointKind::Airport, 2};
  return std::nullopt;
}

std::optional<RowClass> navaid_kind(std::string_view type) {
  const std::string t = upper(trim(type));
  if (t.find("VOR") != std::string::npos) return RowClass{WaypointKind::Vor, uint8_t(t == "VOR" ? 1 : 0)};
  if (t == "NDB-DME") return RowClass{WaypointKind::Ndb, 0};
  if (t == "NDB") return RowClass{WaypointKind::Ndb, 1};
  if (t == "MARINE_NDB") return RowClass{WaypointKind::Ndb, 2};
  return std::nullopt;
}

// Hands the kept rows of one file to add (which returns false when the list is full), read
// a block at a time. Returns false when the list filled up before the end of the file.
template <class Add>
bool read_rows(std::istream& in, const fs::path& path, Classifier kind_of, Add&& add, const LoadStop& stop) {
  CsvStreamReader reader(in);
  // The size checked at opening says nothing of a file that grows while it is read.
  reader.set_limits(MAX_NAVDATA_FILE_BYTES, stop);
  bool full = false;
  [&] {
    const auto names = reader.next();
    if (!names) return;
    const CsvHeader header(*names);
    const auto c_type = header.find("type"), c_ident = header.find("ident");
    const auto c_lat = header.find("latitude_deg"), c_lon = header.find("longitude_deg");
    if (!c_type || !c_ident || !c_lat || !c_lon) return;   // every row lacks a column
    const size_t needed = std::max({*c_type, *c_ident, *c_lat, *c_lon}) + 1;
    while (auto row = reader.next()) {
      if (row->size() < needed) continue;
      const auto cls = kind_of((*row)[*c_type]);
      if (!cls) continue;
      const std::string_view ident = trim((*row)[*c_ident]);
      if (ident.empty() || ident.size() > MAX_IDENT_BYTES || upper(ident.substr(0, 3)) == "GB-") continue;
      const auto lat = read_csv_real((*row)[*c_lat]), lon = read_csv_real((*row)[*c_lon]);
      // Out-of-range positions are bad rows, and would only fold round the globe in the map.
      if (!lat || !lon || !(std::abs(*lat) <= 90) || !(std::abs(*lon) <= 180)) continue;
      if (!add(*cls, ident, *lat, *lon)) {
        full = true;
        return;
      }
    }
  }();
  if (reader.skipped() > 0)
    plat::console_line("[NavData] " + path.filename().string() + ": " + std::to_string(reader.skipped()) +
                       " records longer than any real row were skipped.");
  if (full)
    plat::console_line("[NavData] " + path.filename().string() + " holds more than " +
                       std::to_string(MAX_LOADED_WAYPOINTS) + " waypoints in all; the rest are left out.");
  if (reader.over_limit())
    plat::console_line("[NavData] " + path.filename().string() + " grew past " +
                       std::to_string(MAX_NAVDATA_FILE_BYTES / (1024 * 1024)) +
                       " MB while it was read, far larger than any real nav data file; the rest is left out.");
  return !full && !reader.stopped();
}

// The open file, or nothing after one line that says why: missing or unreadable (with how
// to get it back), or far larger than any real nav data file. The map then simply starts
// without that file's waypoints.
std::optional<std::ifstream> open_or_explain(const fs::path& path, std::string_view what) {
  // Only regular files: a FIFO or device there would block the start or never end.
  std::error_code ec;
  std::uintmax_t size = 0;
  std::ifstream in;
  if (fs::is_regular_file(path, ec) && (size = fs::file_size(path, ec), !ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    plat::console_line("[NavData] " + path.filename().string() + " is missing or unreadable at " + path.string() +
                       "; the map starts without its " + std::string(what) +
                       ". Copy it there from the OurAirports data (https://ourairports.com/data/), or start "
                       "PelionPFD with network access and it is fetched.");
    return std::nullopt;
  }
  if (size > MAX_NAVDATA_FILE_BYTES) {
    plat::console_line("[NavData] " + path.filename().string() + " is " + std::to_string(size / (1024 * 1024)) +
                       " MB, far larger than any real nav data file; the map starts without its " +
                       std::string(what) + ".");
    return std::nullopt;
  }
  return in;
}

}  // namespace

std::string_view kind_name(WaypointKind k) {
  switch (k) {
    case WaypointKind::Airport: return "AIRPORT";
    case WaypointKind::Vor: return "VOR";
    case WaypointKind::Ndb: return "NDB";
  }
  return {};
}

namespace {

// Loads both files through add, with the loader's console lines; size() gives the count.
template <class Add, class Size>
void load_files(const fs::path& airports_path, const fs::path& navaids_path, Add&& add, Size&& size,
                const LoadStop& stop) {
  const auto stopped = [&] { return stop && stop(); };
  bool room = true;
  if (auto in = open_or_explain(airports_path, "airports"))
    room = read_rows(*in, airports_path, airport_kind, add, stop);
  if (stopped()) return;   // closing: no more lines, no second file
  plat::console_line("[NavData] Airports loaded: " + std::to_string(size()));
  if (room)
    if (auto in = open_or_explain(navaids_path, "VORs and NDBs")) read_rows(*in, navaids_path, navaid_kind, add, stop);
  if (stopped()) return;
  plat::console_line("[NavData] Total waypoints loaded: " + std::to_string(size()));
}

}  // namespace

Waypoints load_waypoints(const fs::path& airports_path, const fs::path& navaids_path, const LoadStop& stop) {
  Waypoints out;
  load_files(
      airports_path, navaids_path,
      [&](RowClass c, std::string_view ident, double lat, double lon) {
        if (out.size() >= MAX_LOADED_WAYPOINTS) return false;
        out.push_back({std::string(kind_name(c.kind)), std::string(ident), lat, lon, c.rank});
        return true;
      },
      [&] { return out.size(); }, stop);
  return out;
}

Waypoints filter_waypoints_to_region(const Waypoints& waypoints, double centre_lat, double centre_lon,
                                     double radius_nm, size_t max_points) {
  std::vector<std::pair<double, size_t>> within;
  for (size_t i = 0; i < waypoints.size(); ++i) {
    const Waypoint& w = waypoints[i];
    const double d = haversine_nm(centre_lat, centre_lon, w.lat, w.lon);
    if (d <= radius_nm) within.emplace_back(d, i);
  }
  if (within.size() > max_points) {   // the nearest, then back into list order
    std::nth_element(within.begin(), within.begin() + std::ptrdiff_t(max_points), within.end());
    within.resize(max_points);
    std::sort(within.begin(), within.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  }
  Waypoints out;
  out.reserve(within.size());
  for (const auto& [d, i] : within) out.push_back(waypoints[i]);
  return out;
}

namespace {

constexpr int GRID_ROWS = 180, GRID_COLS = 360;
constexpr size_t GRID_CELLS = size_t(GRID_ROWS) * GRID_COLS;
constexpr double RAD = M_PI / 180.0;

int grid_row(double lat) { return std::clamp(int(std::floor(lat + 90)), 0, GRID_ROWS - 1); }
int grid_col(double lon) { return std::clamp(int(std::floor(lon + 180)), 0, GRID_COLS - 1); }

}  // namespace

class WorldNavData::Builder {
 public:
  bool add(WaypointKind kind, uint8_t rank, std::string_view ident, double lat, double lon) {
    if (points_.size() >= MAX_LOADED_WAYPOINTS) return false;
    auto [it, fresh] = interned_.try_emplace(std::string(ident), uint32_t(names_.size()));
    if (fresh) {
      names_.append(ident);
      names_.push_back('\0');
    }
    points_.push_back({float(lat), float(lon), it->second, kind, rank});
    return true;
  }
  size_t size() const { return points_.size(); }

  // Points grouped by cell (a counting sort, keeping their order within a cell).
  WorldNavData finish() {
    WorldNavData w;
    w.cell_start_.assign(GRID_CELLS + 1, 0);
    for (const Point& p : points_) ++w.cell_start_[cell(p) + 1];
    for (size_t i = 0; i < GRID_CELLS; ++i) w.cell_start_[i + 1] += w.cell_start_[i];
    std::vector<uint32_t> next(w.cell_start_.begin(), w.cell_start_.end() - 1);
    w.points_.resize(points_.size());
    for (const Point& p : points_) w.points_[next[cell(p)]++] = p;
    w.names_ = std::move(names_);
    w.names_.shrink_to_fit();
    return w;
  }

 private:
  static size_t cell(const Point& p) { return size_t(grid_row(p.lat)) * GRID_COLS + size_t(grid_col(p.lon)); }
  std::vector<Point> points_;
  std::string names_;
  std::unordered_map<std::string, uint32_t> interned_;
};

WorldNavData WorldNavData::load(const fs::path& airports_path, const fs::path& navaids_path, const LoadStop& stop) {
  Builder b;
  load_files(
      airports_path, navaids_path,
      [&](RowClass c, std::string_view ident, double lat, double lon) { return b.add(c.kind, c.rank, ident, lat, lon); },
      [&] { return b.size(); }, stop);
  return b.finish();
}

WorldNavData WorldNavData::from(const Waypoints& list) {
  Builder b;
  for (const Waypoint& w : list) {
    const WaypointKind k = w.type == "AIRPORT" ? WaypointKind::Airport
                           : w.type == "VOR"   ? WaypointKind::Vor
                                               : WaypointKind::Ndb;
    if (!b.add(k, w.rank, w.name, w.lat, w.lon)) break;
  }
  return b.finish();
}

size_t WorldNavData::bytes() const {
  return points_.capacity() * sizeof(Point) + cell_start_.capacity() * sizeof(uint32_t) + names_.capacity();
}

Waypoints WorldNavData::cut(double lat0, double lon0, double radius_nm, size_t max_points) const {
  if (points_.empty() || !std::isfinite(lat0) || !std::isfinite(lon0)) return {};
  lat0 = std::clamp(lat0, -90.0, 90.0);
  lon0 = std::remainder(lon0, 360.0);   // -180..180
  radius_nm = std::isfinite(radius_nm) ? std::clamp(radius_nm, 1.0, EARTH_HALF_CIRCUMFERENCE_NM) : 1.0;
  // The cap's extent in degrees, with a margin for the float positions and cell edges.
  const double ang = radius_nm / EARTH_RADIUS_NM;   // radians
  const double dlat = ang / RAD + 0.01;
  const double lat_lo = lat0 - dlat, lat_hi = lat0 + dlat;
  bool all_cols = lat_lo <= -90 || lat_hi >= 90;   // a pole inside: every longitude
  double dlon = 180;
  if (!all_cols) {
    const double s = std::sin(ang) / std::cos(lat0 * RAD);
    if (s >= 1) all_cols = true;
    else dlon = std::asin(s) / RAD + 0.01;
  }
  int c0 = 0, ncols = GRID_COLS;
  if (!all_cols) {
    c0 = int(std::floor(lon0 - dlon + 180));
    ncols = std::min(GRID_COLS, int(std::floor(lon0 + dlon + 180)) - c0 + 1);
  }
  std::vector<std::pair<double, uint32_t>> within;   // distance, point
  for (int r = grid_row(lat_lo); r <= grid_row(lat_hi); ++r) {
    for (int k = 0; k < ncols; ++k) {
      const int c = ((c0 + k) % GRID_COLS + GRID_COLS) % GRID_COLS;   // across the antimeridian
      const size_t cell = size_t(r) * GRID_COLS + size_t(c);
      for (uint32_t i = cell_start_[cell]; i < cell_start_[cell + 1]; ++i) {
        const double d = haversine_nm(lat0, lon0, points_[i].lat, points_[i].lon);
        if (d <= radius_nm) within.emplace_back(d, i);
      }
    }
  }
  if (within.size() > max_points) {
    std::nth_element(within.begin(), within.begin() + std::ptrdiff_t(max_points), within.end());
    within.resize(max_points);
  }
  // Airports, VORs, NDBs, each in the world list's order.
  std::sort(within.begin(), within.end(), [&](const auto& a, const auto& b) {
    const auto ka = points_[a.second].kind, kb = points_[b.second].kind;
    return ka != kb ? ka < kb : a.second < b.second;
  });
  Waypoints out;
  out.reserve(within.size());
  for (const auto& [d, i] : within) {
    const Point& p = points_[i];
    out.push_back({std::string(kind_name(p.kind)), std::string(name(p)), p.lat, p.lon, p.rank});
  }
  return out;
}

Waypoints load_regional_waypoints(double centre_lat, double centre_lon, double radius_nm, const LoadStop& stop) {
  plat::console_line("Loading navdata...");
  const Waypoints all = load_waypoints(get_navdata_path("airports.csv"), get_navdata_path("navaids.csv"), stop);
  if (stop && stop()) return {};
  plat::console_line("Loaded " + std::to_string(all.size()) + " waypoints");
  Waypoints region = filter_waypoints_to_region(all, centre_lat, centre_lon, radius_nm);
  plat::console_line("[NavData] Regional waypoints: " + std::to_string(region.size()));
  return region;
}

Waypoints& regional_waypoints() {
  static Waypoints list;
  return list;
}

RegionBounds& regional_bounds() {
  static RegionBounds bounds;
  return bounds;
}

}  // namespace pelion
