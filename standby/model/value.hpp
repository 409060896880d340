#pragma once
// Values that reach the model by field name: whatever a JSON datagram can carry (null,
// true/false, integer, real, text, array, object). Objects keep their members in arrival
// order, which is the order the model applies them in.
#include <nlohmann/json.hpp>

namespace ostra {

using Value = nlohmann::ordered_json;

}  // namespace ostra
