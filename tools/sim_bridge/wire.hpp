#pragma once
// The datagrams: KEY=VALUE pairs or a JSON object for the standby instrument, "|"-separated
// key=value pairs for the portrait display.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sim_bridge/scenario.hpp"

namespace simbridge {

// The KEY=VALUE key of a standby model field, or nullptr for a field that only the JSON
// form reaches (by its own name).
const char* standby_key(std::string_view field);
// The portrait keys whose values the display reads as whole numbers.
bool portrait_int_key(std::string_view key);

// What the portrait display reads as "hide it": a vor_distance of 12345 hides the bearing
// and distance line, 99 the glideslope scale and the flight director.
inline constexpr double PORTRAIT_NO_DISTANCE = 12345.0;
inline constexpr double PORTRAIT_HIDDEN = 99.0;
inline constexpr double HPA_PER_INHG = 33.863886;

// x rounded to so many decimals, which keeps the datagrams short.
double rounded(double x, int decimals = 2);

// A feedback datagram "KEY=VALUE" (followed by ";UNIT=A" from the standby instrument,
// whichever unit sent it) whose value reads whole as a finite number.
struct FeedbackNumber {
  std::string_view key;
  double value;
};
std::optional<FeedbackNumber> feedback_number(std::string_view text);

// A real number in its shortest plain form: 3000, 118.5, -0.25 (never an exponent).
std::string format_number(double x);

// "KEY=VALUE;..." of the fields that have a key, in order; the others are left out.
std::string standby_kv(const Values& v);
// A JSON object of the given fields by their own names.
std::string standby_json(const Values& v);
// The bank fields ("roll", "roll_cmd") carry positive as right wing down, as every source
// and the standby instrument have it. The portrait display turns its picture clockwise for a
// positive roll, which is a left bank, so its form sends the bank negated (a hidden director,
// PORTRAIT_HIDDEN, stays as it is).
Field portrait_bank(std::string_view key, const Field& value);
// "key=value|..." for the portrait display, with the bank in the display's own sense.
std::string portrait_form(const Values& v);

// Turns each tick's values into the standby datagrams. In the KEY=VALUE form the fields
// that have no key travel in a small JSON datagram beside it, sent when it changes, when
// it carries an event, and once a second for an instrument that starts late.
class StandbyEncoder {
 public:
  explicit StandbyEncoder(bool json) : json_(json) {}
  std::vector<std::string> encode(const Values& values, const Values& events, double now_s);

 private:
  bool json_;
  Values last_extra_;
  double extra_at_ = -1e9;
};

}  // namespace simbridge
