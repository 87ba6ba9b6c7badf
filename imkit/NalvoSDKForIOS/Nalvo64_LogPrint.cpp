#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"

#include <atomic>
#include <cstring>

#include "imkit/YORSDK/YorSDKProxy.h"
#include "platform/ConsoleLog.h"

namespace {
constexpr const char* kTag = "SGN";
std::atomic<int32_t> consoleLevel{0};
}  // namespace

void Nalvo64_SetConsoleLogLevel(int32_t level) { consoleLevel = level; }

void Nalvo64_LogPrint(int32_t level, const char* file, uint32_t line, const char* function,
                      const std::string& message) {
  const char* base = file ? std::strrchr(file, '/') : nullptr;
  base = base ? base + 1 : (file ? file : "");
  const std::string text = "[" + std::string(base) + "][" + std::to_string(line) + "]" +
                           (function ? function : "") + " " + message;
  YorSDKProxy::sharedInstance().log(level, kTag, text);
  if (level <= consoleLevel.load()) plat::ConsoleLog::log(text);
}
