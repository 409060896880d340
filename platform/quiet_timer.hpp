#pragma once
// How long the flight data has been quiet, for the optional "NO DATA" flag: a bridge that
// stops sending leaves the last picture up, which a pilot could take for a live one.
#include <algorithm>
#include <cmath>
#include <optional>

namespace plat {

// The range --stale-after and the settings files' "stale_after" key accept, in seconds.
inline constexpr double STALE_AFTER_MIN_S = 0.5, STALE_AFTER_MAX_S = 3600.0;

inline bool stale_after_ok(double s) { return std::isfinite(s) && s >= STALE_AFTER_MIN_S && s <= STALE_AFTER_MAX_S; }

class QuietTimer {
 public:
  // Without a limit (the default) the data is never stale.
  void set_limit(std::optional<double> after_s) { limit_ = after_s; }
  std::optional<double> limit() const { return limit_; }
  // One frame: dt seconds have passed, and data arrived in them or not.
  void advance(double dt, bool data) {
    if (data) quiet_s_ = 0;
    else if (std::isfinite(dt) && dt > 0) quiet_s_ = std::min(quiet_s_ + dt, 1e9);
  }
  bool stale() const { return limit_ && quiet_s_ >= *limit_; }

 private:
  std::optional<double> limit_;
  double quiet_s_ = 0;
};

}  // namespace plat
