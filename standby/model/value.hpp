#pragma once
// Values that reach the model by field name: whatever a JSON datagram can carry (null,
// true/false, integer, real, text, array, object). Objects keep their members in arrival
// order, which is the order the model applies them in.
#include <string_view>

#include <nlohmann/json.hpp>

namespace ostra {

using Value = nlohmann::ordered_json;

// Deepest nesting of arrays and objects accepted from outside. The instrument's own
// documents are at most three deep; copying or comparing a value recurses once per level,
// so a document of a hundred thousand levels would overflow the stack.
inline constexpr int MAX_JSON_DEPTH = 32;

// Parses text as JSON; a discarded value when it is not valid JSON or nests deeper than
// max_depth.
Value parse_json_bounded(std::string_view text, int max_depth = MAX_JSON_DEPTH);

}  // namespace ostra
