// SSIDMgr: the WiFi-name manager. It tells the current WiFi network's name
// and access-point address, keeps the name the transport gave each access
// point (so that the server lists of one network survive a restart), and
// the keys of every network whose server-list records were stored, so that
// they can all be dropped at once. Kept in the property list
// ".DRXSSIDLst.plist" of the transport's data folder (a JSON dictionary:
// "bssids" access point -> name, "networks" the stored network keys).
// One process-wide instance, used on "drxthread".
#pragma once

#include <map>
#include <set>
#include <string>

class SSIDMgr {
 public:
  static SSIDMgr& instance();

  // Fills the WiFi name and, when `bssid` is given, the access point's
  // address, zero-terminated and cut to the buffer; false (and empty texts)
  // when not on WiFi.
  bool getSSID(char* ssid, int maxBufLen, char* bssid, int maxBSSIDBufLen);
  // Fills the name stored for the access point; false (and an empty text)
  // when not on WiFi or none is stored.
  bool getNameStringOfBSSID(const char* bssid, bool isWifi, char* nameString,
                            int maxNameStringLen);
  void saveSSID(const char* bssid, const char* nameString);
  // Notes a network whose server-list records are stored under `key`.
  void noteNetworkKey(const std::string& key);
  // Deletes the server-list table and connection-mode files of every known
  // network.
  void removeServerListInfos();

  // The name the transport gives a WiFi network: the MD5 of its SSID as 32
  // lowercase hexadecimal digits.
  static std::string NetworkNameOfSsid(const std::string& ssid);

  // Forgets what was loaded, so that the next use reads the file again.
  void resetForTesting();

 private:
  SSIDMgr() = default;
  void load();
  void save();

  bool loaded_ = false;
  std::map<std::string, std::string> names_;
  std::set<std::string> networks_;
};
