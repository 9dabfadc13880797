#pragma once

// Row forms, queue payloads and cloud conversions keep key order and the integer/real
// distinction, so they use nlohmann's ordered_json. Only the forward declaration here;
// sources that build or read JSON include <nlohmann/json.hpp>.
#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::ordered_json;
