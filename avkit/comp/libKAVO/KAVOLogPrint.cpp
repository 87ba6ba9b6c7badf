#include "avkit/comp/libKAVO/KAVOLogPrint.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/ConsoleLog.h"

// Without the engine's log sink and its callback yet, every line goes to
// the platform log, as it does when no callback is installed.
void KAVOLogPrint(int level, const char* sourcePath, int line, const char* format, ...) {
  (void)sourcePath;
  (void)line;
  if (level < 1 || format == nullptr) return;
  char text[513] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::string_view message(text);
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  plat::ConsoleLog::log(message);
}
