#include "standby/model/value.hpp"

namespace ostra {

Value parse_json_bounded(std::string_view text, int max_depth) {
  // Brackets inside strings do not nest; anything else the parser itself judges.
  int depth = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return Value(Value::value_t::discarded);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return Value::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace ostra
