// OCInvoker: the framework's platform helper, through which its modules
// reach the WiFi-name store, the stored server-list records, the event
// reporter, the bundle version and the wall clock. Stateless; the facade
// creates one at start-up. Used on "drxthread".
#pragma once

#include <cstdint>
#include <string>

class OCInvoker {
 public:
  // The name stored for the access point `bssid` (at most 32 bytes).
  static std::string GetWifiNameOfBssid(const std::string& bssid);
  static void SaveWifiName(const std::string& bssid, const std::string& name);
  // Drops the stored server-list records of every network, empties the
  // server-list info table and sets the stored connection mode back to TCP.
  static void RemoveServerListInfos();
  // The result of a server-list fetch: 0 success, 1 failure.
  static void ReportHttpRequestResult(int32_t result);
  static std::string GetBundleVersion();
  // Milliseconds since 1970.
  static int64_t GetCurrentTimeMs();
};
