#pragma once
// The process-wide state table: every value the display shows arrives here by name, from
// the datagram listener or from an embedding host, and the frame loop copies it once per
// frame.
//
// Values of the wrong kind. The typing rule can leave text in any numeric key (a number
// that did not read) and a datagram can never carry a route, so every reader below
// accepts every kind and none of them can fail:
//  - number (`num`, `whole`): integers and reals as they are, booleans as 1 and 0. Text,
//    a route, or a real that is not finite reads as the key's own default, so a frame
//    with a bad value looks as it did before any data arrived for that key.
//    Reals are held to +-NUM_LIMIT; `whole` truncates toward zero and saturates there too.
//  - flag (`flag`): zero, false, empty text and an empty route are clear; anything else
//    is set (so the text "0.0x" counts as set).
//  - text (`text`): text as it is; numbers in their text form (integers plain, reals as
//    the shortest decimal that reads back, whole reals with ".0"); booleans as "True" and
//    "False"; a route as empty text.
//  - route (`route`): a route as it is; anything else is an empty route.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pelion {

// One point of the flight plan: position in degrees (north and east positive).
struct RoutePoint {
  double lat = 0, lon = 0;
  std::string ident;
  friend bool operator==(const RoutePoint&, const RoutePoint&) = default;
};
using Route = std::vector<RoutePoint>;

// A stored value: integer, real, boolean, text or route, in that order of alternatives.
using StateValue = std::variant<long long, double, bool, std::string, Route>;

struct StateKey {
  std::string_view name;
  StateValue def;
};

inline constexpr size_t STATE_KEY_COUNT = 62;
// The table's keys in their order, each with its default.
extern const std::array<StateKey, STATE_KEY_COUNT> STATE_KEYS;
// Position of a key in STATE_KEYS (case-sensitive), or nothing for a key not in the table.
std::optional<size_t> key_index(std::string_view name);

// Keys whose datagram values are read as integers; every other key is read as a real.
inline constexpr std::array<std::string_view, 17> INT_FIELDS = {
    "arc_mode",        "baro_mode",        "menu_state",         "power_mode",
    "LeftKnobMode",    "MINS_enabled",     "decltr_level",       "hotkey_index",
    "RightKnobMode",   "fms_active_wp",    "menu_selected",      "to_from_state",
    "map_range_index", "vspeeds_enabled",  "centre_needle_mode", "Left_Needle_Selected",
    "Right_Needle_Selected"};
bool is_int_field(std::string_view key);

// The shortest decimal form of a real that reads back to the same number, with ".0" on
// whole numbers and an exponent only for very large or small magnitudes (112.8, 113.0,
// 1e+16, 1e-05).
std::string number_text(double v);

// Bound of every number a reader gets: no flight value comes near it.
inline constexpr double NUM_LIMIT = 1e9;

// A consistent copy of the whole table, owned by the frame that reads it.
class State {
 public:
  State();   // every key at its default
  const StateValue& value(std::string_view key) const;
  StateValue& value(std::string_view key);

  double num(std::string_view key) const;
  // Whether a number key holds a usable number: false for text (a number that did not
  // read, or one out of range), NaN or an infinity. Keys of other kinds are always valid.
  bool valid(std::string_view key) const;
  // num, or NaN when the key is not valid: for the drawing steps whose failure
  // presentation is chosen by a value that is not finite.
  double reading(std::string_view key) const;
  long long whole(std::string_view key) const;
  bool flag(std::string_view key) const;
  std::string text(std::string_view key) const;
  Route route(std::string_view key) const;

  const std::array<StateValue, STATE_KEY_COUNT>& values() const { return values_; }
  // How many batches have reached the table: a frame that sees it unchanged for a while
  // knows the bridge has gone quiet.
  unsigned long long batches() const { return batches_; }

 private:
  friend class StateStore;
  std::array<StateValue, STATE_KEY_COUNT> values_;
  unsigned long long batches_ = 0;
};

// A batch of named values applied together (later pairs of a name win).
using StateBatch = std::vector<std::pair<std::string, StateValue>>;

// The table and the one lock that guards it.
class StateStore {
 public:
  // Under the lock, replaces every value whose key is in the table; drops the others
  // silently. All values of one call become visible together.
  void set_state(const StateBatch& batch);
  // Under the lock, a copy of all entries.
  State get_state() const;

 private:
  State _state;
  mutable std::mutex _lock;
};

// The process-wide table that the listener writes and the frame loop reads.
StateStore& state_store();
void set_state(const StateBatch& batch);
State get_state();

// Truncation toward zero into an int, saturating at +-1e9 (and 0 for NaN), for the places
// where a value from the table becomes a pixel or a digit.
int trunc_int(double v);

}  // namespace pelion
