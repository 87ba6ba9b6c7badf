// ZELIMCoreLogger: the public layer's way into the IM core's log. Lines of
// the public logger are written into the core's log files; when the
// application installed a log function, the core's own lines come back
// through ZELInnerLogMsgCallback to that function. Any thread; process-wide.
#pragma once

#include <cstdint>
#include <string>

#include "imkit/imcore/src/Logger.h"

class ZELIMCoreLogger {
 public:
  static ZELIMCoreLogger& sharedInstance();

  void log(int level, const std::string& tag, const std::string& file,
           const std::string& function, uint64_t line, const std::string& msg);
  void initLogger(const std::string& path, const std::string& level, const std::string& cbLevel,
                  bool isPrint);

 private:
  ZELIMCoreLogger();
};

class ZELInnerLogMsgCallback final : public imcore::ILogMsgCallback {
 public:
  void OnLogMsg(const std::string& line, int level, const std::string& tag) override;
};
