// DrxLog: the transport framework's log. Each line carries a level, the tag
// of its area ("@XX" general, "@NC" connection and network type, "@ID"
// device identifier, "@PK" packets, ...), the source file below the
// framework root, the function and the line. Lines whose level is above the
// threshold (5 at start) are dropped; the others go to the installed hook,
// or to the system console as "<tag>-<file>:<function>:<line>-<text>".
//
// Levels in use: 1 normal events and most errors, 2 errors of the
// configuration module and the file utilities, 5 detail, 6 the timers'
// thread hops. Thread-safe; process-wide.
#pragma once

#include <functional>
#include <string>

using DrxLogHook = std::function<void(int level, const char* tag, const char* file,
                                      const char* function, int line, const std::string& text)>;

void DrxLog(int level, const char* tag, const char* file, const char* function, int line,
            const char* format, ...) __attribute__((format(printf, 6, 7)));
// Installs the hook (an empty one: the console again) and the threshold.
void DrxSetLogHook(DrxLogHook hook, int threshold);
int DrxLogThreshold();

// A scoped log: "METHOD BEGIN! <text>" at its start and "METHOD END!" at its
// end, under the tag "METHOD", when the level passes the threshold.
class DrxMethodScope {
 public:
  DrxMethodScope(int level, const char* file, const char* function, int line, std::string text);
  ~DrxMethodScope();
  DrxMethodScope(const DrxMethodScope&) = delete;
  DrxMethodScope& operator=(const DrxMethodScope&) = delete;

 private:
  int level_;
  const char* file_;
  const char* function_;
  int line_;
};

// The areas' tags that several files share.
inline constexpr const char* kDrxTagGeneral = "@XX";
inline constexpr const char* kDrxTagNetwork = "@NN";
inline constexpr const char* kDrxTagServerList = "@SL";
inline constexpr const char* kDrxTagHttpConnect = "@TT";
inline constexpr const char* kDrxTagHttp = "@NH";
inline constexpr const char* kDrxTagPacketHttp = "@PKH";
inline constexpr const char* kDrxTagDevice = "@ID";

#define DRX_LOG(level, tag, ...) DrxLog((level), (tag), __FILE__, __func__, __LINE__, __VA_ARGS__)
