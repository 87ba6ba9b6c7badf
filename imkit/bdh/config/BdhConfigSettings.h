// Where the transfer's built-in servers and client text live in the build
// settings: under the current server set ("imServerSets.<set>.<key>").
#pragma once

#include <json/value.h>

namespace openbdh {

inline constexpr const char* kBdhBuiltInServersKey = "bdhBuiltInServers";
inline constexpr const char* kBdhFallbackServerKey = "bdhFallbackServer";
inline constexpr const char* kBdhClientCodeKey = "bdhClientCode";

// The value of `key` in the current server set; null when missing.
Json::Value bdhServerSetValue(const char* key);

}  // namespace openbdh
