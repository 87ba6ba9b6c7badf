/*
 * Builds each log line in a fixed stack buffer, a prefix with level and base name first and the
 * caller's text after it, and passes it to a CExtLog made for that call.
 */
#include "avkit/comp/libKAVO/KAVOLogPrint.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "avkit/comp/libKAVO/CExtLog.h"

namespace kavo_log_print {

constexpr const char* kLevelNames[] = {"DEBUG", "INFO", "WARNING", "ERROR"};
constexpr int kLineChars = 512;

}  // namespace kavo_log_print

void KavoBaseName(const char* path, const char** start, int* length) {
  if (path == nullptr || path[0] == '\0') {
    *start = ".";
    *length = 1;
    return;
  }
  int end = static_cast<int>(std::strlen(path));
  while (end > 1 && path[end - 1] == '/') --end;  // trailing slashes
  if (end == 1 && path[0] == '/') {
    *start = path;
    *length = 1;
    return;
  }
  // The result points into `path` and is not terminated at `length`, so it needs a "%.*s" style
  // print: "/a/b//" gives end 4, begin 3, hence "b".
  int begin = end;
  while (begin > 0 && path[begin - 1] != '/') --begin;
  *start = path + begin;
  *length = end - begin;
}

void KAVOLogPrint(int level, const char* sourcePath, int line, const char* format, ...) {
  if (level < 1 || format == nullptr) return;
  const char* levelName = level <= 3 ? kavo_log_print::kLevelNames[level] : "";
  const char* base = nullptr;
  int baseLength = 0;
  KavoBaseName(sourcePath, &base, &baseLength);
  char text[kavo_log_print::kLineChars + 1] = {};
  int used = std::snprintf(text, sizeof(text), "[%s] [%s] [%.*s:%d] $ ", "KAVO", levelName, baseLength, base, line);
  if (used < 0) return;
  // snprintf returns the untruncated length, so a prefix of 512 or more leaves no room and goes
  // out cut, without the message.
  if (used < kavo_log_print::kLineChars) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof(text) - static_cast<size_t>(used), format, args);
    va_end(args);
  }
  CExtLog sink;
  sink.Print(text);
}
