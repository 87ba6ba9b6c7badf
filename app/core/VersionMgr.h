// VersionMgr: the application's own version text, and the update check
// against a store-lookup address: when the newest published version's text
// differs from the running one, the user is offered the store page. Main
// thread.
#pragma once

#include <string>

class VersionMgr {
 public:
  static VersionMgr& sharedInstance();

  // The main bundle's "CFBundleShortVersionString".
  std::string getAppCurrentVersion() const;
  // Fetches the lookup answer (an array of records) and, when the first
  // record's "version" is not the running version's text, asks with the
  // "版本更新" alert whether to open its "trackViewUrl".
  void checkUpdateWithUrl(const std::string& url);

 private:
  VersionMgr() = default;
};
