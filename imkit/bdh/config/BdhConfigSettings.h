// Where the transfer's built-in servers and client text live in the build
// settings: under the current server set ("imServerSets.<set>.<key>").
#pragma once

#include <json/value.h>

namespace openbdh {

inline constexpr const char* kBdhBuiltInServersKey = "bdhBuiltInServers";
inline constexpr const char* kBdhFallbackServerKey = "bdhFallbackServer";
inline constexpr const char* kBdhClientCodeKey = "bdhClientCode";
// How the connections tell IPv4 from IPv6 networks: the interface whose
// IPv4 default route counts, the upload service's host name and the two
// addresses probed, and an answer that fixes the network type (1 IPv4,
// 2 IPv6, 3 both; absent or 0: detected).
inline constexpr const char* kBdhRouteInterfaceKey = "bdhRouteInterface";
inline constexpr const char* kBdhUploadHostKey = "bdhUploadHost";
inline constexpr const char* kBdhProbeIPv4Key = "bdhProbeIPv4";
inline constexpr const char* kBdhProbeIPv6Key = "bdhProbeIPv6";
inline constexpr const char* kBdhIpStackKey = "bdhIpStack";
// The port that download-form addresses name (absent or 0: 80, as the
// production servers listen).
inline constexpr const char* kBdhFormPortKey = "bdhFormPort";

// The value of `key` in the current server set; null when missing.
Json::Value bdhServerSetValue(const char* key);

}  // namespace openbdh
