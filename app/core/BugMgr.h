// BugMgr: short failure reports to the application server ("base/bug/gather"):
// the signed-in user, the class that met the failure and its text. Reports
// are fire-and-forget and sent with failure reporting off, so the failure
// of a report is never reported again. Process-wide, main thread.
#pragma once

#include <string>

#include "app/core/BaseMgr.h"

class BugMgr : public BaseMgr {
 public:
  static BugMgr& sharedInstance();

  // "【iOS】用户：<login uid>-页面：<class>-错误信息：<text>"
  static std::string reportText(const std::string& text, const std::string& className);
  RequestHandle bugInfo(const std::string& text, const std::string& className);

 private:
  BugMgr() = default;
};
