#include "portrait/navmap/navdata.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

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
std::optional<double> read_real(std::string_view s) {
  s = trim(s);
  const bool plus = s.starts_with('+');   // from_chars takes a minus sign only
  if (plus) s.remove_prefix(1);
  if (s.empty() || (plus && s.front() == '-')) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Kind of a row from its type field, or empty text to drop it.
using Classifier = std::string (*)(std::string_view type);

std::string airport_kind(std::string_view type) {
  type = trim(type);   // compared as written: Small_Airport is not an airport here
  if (type == "large_airport" || type == "medium_airport" || type == "small_airport") return "AIRPORT";
  return {};
}

std::string navaid_kind(std::string_view type) {
  const std::string t = upper(trim(type));
  if (t.find("VOR") != std::string::npos) return "VOR";
  if (t == "NDB" || t == "NDB-DME" || t == "MARINE_NDB") return "NDB";
  return {};
}

// Appends the kept rows of one file, read a block at a time.
void read_rows(std::istream& in, Classifier kind_of, Waypoints& out) {
  CsvStreamReader reader(in);
  const auto names = reader.next();
  if (!names) return;
  const CsvHeader header(*names);
  const auto c_type = header.find("type"), c_ident = header.find("ident");
  const auto c_lat = header.find("latitude_deg"), c_lon = header.find("longitude_deg");
  if (!c_type || !c_ident || !c_lat || !c_lon) return;   // every row lacks a column
  const size_t needed = std::max({*c_type, *c_ident, *c_lat, *c_lon}) + 1;
  while (auto row = reader.next()) {
    if (row->size() < needed) continue;
    std::string kind = kind_of((*row)[*c_type]);
    if (kind.empty()) continue;
    const std::string_view ident = trim((*row)[*c_ident]);
    if (ident.empty() || upper(ident.substr(0, 3)) == "GB-") continue;
    const auto lat = read_real((*row)[*c_lat]), lon = read_real((*row)[*c_lon]);
    // Out-of-range positions are bad rows, and would only fold round the globe in the map.
    if (!lat || !lon || !(std::abs(*lat) <= 90) || !(std::abs(*lon) <= 180)) continue;
    out.push_back({std::move(kind), std::string(ident), *lat, *lon});
  }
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
    std::cout << "[NavData] " << path.filename().string() << " is missing or unreadable at " << path.string()
              << "; the map starts without its " << what
              << ". Restart with network access to fetch it, or copy it there from the OurAirports data."
              << std::endl;
    return std::nullopt;
  }
  if (size > MAX_NAVDATA_FILE_BYTES) {
    std::cout << "[NavData] " << path.filename().string() << " is " << size / (1024 * 1024)
              << " MB, far larger than any real nav data file; the map starts without its " << what << "."
              << std::endl;
    return std::nullopt;
  }
  return in;
}

}  // namespace

Waypoints load_waypoints(const fs::path& airports_path, const fs::path& navaids_path) {
  Waypoints out;
  if (auto in = open_or_explain(airports_path, "airports")) read_rows(*in, airport_kind, out);
  std::cout << "[NavData] Airports loaded: " << out.size() << std::endl;
  if (auto in = open_or_explain(navaids_path, "VORs and NDBs")) read_rows(*in, navaid_kind, out);
  std::cout << "[NavData] Total waypoints loaded: " << out.size() << std::endl;
  return out;
}

Waypoints filter_waypoints_to_region(const Waypoints& waypoints, double centre_lat, double centre_lon,
                                     double radius_nm) {
  Waypoints out;
  for (const Waypoint& w : waypoints)
    if (haversine_nm(centre_lat, centre_lon, w.lat, w.lon) <= radius_nm) out.push_back(w);
  return out;
}

Waypoints load_regional_waypoints() {
  std::cout << "Loading navdata..." << std::endl;
  const Waypoints all = load_waypoints(get_navdata_path("airports.csv"), get_navdata_path("navaids.csv"));
  std::cout << "Loaded " << all.size() << " waypoints" << std::endl;
  Waypoints region = filter_waypoints_to_region(all, REGION_LAT, REGION_LON, REGION_RADIUS_NM);
  std::cout << "[NavData] Regional waypoints: " << region.size() << std::endl;
  return region;
}

Waypoints& regional_waypoints() {
  static Waypoints list;
  return list;
}

}  // namespace pelion
