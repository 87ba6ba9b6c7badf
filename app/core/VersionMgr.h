// VersionMgr: the application's own version text, and the update check
// against a store-lookup address. The check comes with the version-check
// screens; until then it looks nothing up.
#pragma once

#include <string>

class VersionMgr {
 public:
  static VersionMgr& sharedInstance();

  // The main bundle's "CFBundleShortVersionString".
  std::string getAppCurrentVersion() const;
  void checkUpdateWithUrl(const std::string& url);

 private:
  VersionMgr() = default;
};
