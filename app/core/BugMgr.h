// BugMgr: short failure reports to the application server ("base/bug/gather"),
// fire-and-forget. Sending comes with the feature-manager base; until then
// a report is dropped.
#pragma once

#include <string>

class BugMgr {
 public:
  static BugMgr& sharedInstance();

  void bugInfo(const std::string& text, const std::string& className);

 private:
  BugMgr() = default;
};
