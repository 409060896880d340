#include "portrait/navmap/region.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace pelion {

namespace {

std::string_view trim_part(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A plain decimal: optional sign, digits, optional fraction. No exponent, hex, nan or inf.
std::optional<double> plain_decimal(std::string_view s) {
  s = trim_part(s);
  std::string_view body = s;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (body.empty() || body.size() > 32) return std::nullopt;
  bool digit = false, dot = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !dot) dot = true;
    else return std::nullopt;
  }
  if (!digit) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);   // from_chars takes a minus sign only
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t comma = s.find(',');
    parts.push_back(s.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    s.remove_prefix(comma + 1);
  }
}

bool read_radius(std::string_view text, double& radius, std::string& error) {
  const auto r = plain_decimal(text);
  if (!r || *r < MIN_REGION_RADIUS_NM || *r > MAX_REGION_RADIUS_NM) {
    error = "the radius must be a number of nautical miles from " + std::to_string(int(MIN_REGION_RADIUS_NM)) +
            " to " + std::to_string(int(MAX_REGION_RADIUS_NM));
    return false;
  }
  radius = *r;
  return true;
}

}  // namespace

std::optional<MapRegionSetting> parse_map_region(std::string_view text, std::string& error) {
  const auto parts = split(text);
  MapRegionSetting s;
  if (trim_part(parts[0]) == "follow") {
    if (parts.size() > 2) {
      error = "expected follow or follow,NM";
      return std::nullopt;
    }
    s.mode = MapRegionSetting::Mode::Follow;
    s.lat = REGION_LAT;
    s.lon = REGION_LON;
    if (parts.size() == 2 && !read_radius(parts[1], s.radius_nm, error)) return std::nullopt;
    return s;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    error = "expected follow or LAT,LON[,NM] in decimal degrees";
    return std::nullopt;
  }
  const auto lat = plain_decimal(parts[0]), lon = plain_decimal(parts[1]);
  if (!lat || !(std::abs(*lat) <= 90)) {
    error = "the latitude must be a decimal number from -90 to 90";
    return std::nullopt;
  }
  if (!lon || !(std::abs(*lon) <= 180)) {
    error = "the longitude must be a decimal number from -180 to 180";
    return std::nullopt;
  }
  s.mode = MapRegionSetting::Mode::Fixed;
  s.lat = *lat;
  s.lon = *lon;
  if (parts.size() == 3 && !read_radius(parts[2], s.radius_nm, error)) return std::nullopt;
  return s;
}

bool needs_new_region(const std::optional<RegionBounds>& current, double lat, double lon) {
  if (!current) return true;
  return haversine_nm(current->lat, current->lon, lat, lon) > current->radius_nm / 3;
}

RegionFollower::RegionFollower(double radius_nm, Loader load)
    : radius_(radius_nm), worker_([this, load = std::move(load)]() mutable { run(std::move(load)); }) {}

RegionFollower::RegionFollower(double radius_nm, std::function<WorldNavData()> load)
    : RegionFollower(radius_nm, [load = std::move(load)](const LoadStop&) { return load(); }) {}

RegionFollower::~RegionFollower() {
  abort_ = true;
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  cv_.notify_all();
  worker_.join();
}

bool RegionFollower::loaded() const {
  std::lock_guard lock(m_);
  return loaded_;
}

std::optional<Region> RegionFollower::poll(double lat, double lon) {
  std::lock_guard lock(m_);
  if (!loaded_) return std::nullopt;
  if (std::isfinite(lat) && std::isfinite(lon)) {
    lat = std::clamp(lat, -90.0, 90.0);
    lon = std::remainder(lon, 360.0);
    if (needs_new_region(asked_, lat, lon)) {
      asked_ = RegionBounds{lat, lon, radius_};
      request_ = asked_;   // a cut still waiting is replaced: only the newest matters
      cv_.notify_all();
    }
  }
  std::optional<Region> out = std::move(ready_);
  ready_.reset();
  return out;
}

void RegionFollower::wait_idle() {
  std::unique_lock lock(m_);
  cv_.wait(lock, [this] { return stop_ || (loaded_ && !request_ && !busy_); });
}

void RegionFollower::run(Loader load) {
  const WorldNavData world = load([this] { return abort_.load(); });
  std::unique_lock lock(m_);
  loaded_ = true;
  busy_ = false;
  cv_.notify_all();
  for (;;) {
    cv_.wait(lock, [this] { return stop_ || request_; });
    if (stop_) return;
    const RegionBounds want = *request_;
    request_.reset();
    busy_ = true;
    lock.unlock();
    Region region{want, world.cut(want.lat, want.lon, want.radius_nm)};
    lock.lock();
    ready_ = std::move(region);   // the frame thread takes it whole
    busy_ = false;
    cv_.notify_all();
  }
}

}  // namespace pelion
