#include "avkit/XPlatform/xputil/xplog.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xpthread.h"

namespace xplog_detail {

struct Settings {
  std::atomic<xplog_sink> sink{nullptr};
  std::atomic<xplog_clock> clock{nullptr};
  std::atomic<int> threshold{XPLOG_DEBUG};
};

// Made once and never destroyed: task threads that are never joined may
// still log while the process's statics are destroyed.
Settings& settings() {
  static Settings* s = new Settings();
  return *s;
}

const char* const kLevelNames[] = {
    "[important   ]", "[error   ]", "[warning ]", "[notice  ]", "[debug   ]",
};

// The message and what precedes it must fit here; "..." and the terminator
// go into the slack after it.
constexpr int kMessageEnd = kXPLogLineSize - 3;
constexpr int kSlack = 8;

// Appends a formatted piece at `pos`, never past kMessageEnd - 1.
__attribute__((format(printf, 3, 4))) void put(char* buf, int& pos, const char* format, ...) {
  if (pos >= kMessageEnd - 1) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(buf + pos, kMessageEnd - pos, format, args);
  va_end(args);
  if (n > 0) pos += n < kMessageEnd - pos ? n : kMessageEnd - pos - 1;
}

void putTime(char* buf, int& pos, int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  localtime_r(&t, &parts);
  char text[64];
  if (strftime(text, sizeof text, "[%Y-%m-%d %H:%M:%S]", &parts) == 0) text[0] = '\0';
  put(buf, pos, "%s", text);
}

// Length of the text once a cut at `end` has stepped back over the bytes of a
// multi-byte character that no longer fits whole.
int keepWholeCharacters(const char* text, int end) {
  int lead = end;
  int trail = 0;
  while (lead > 0 && trail < 3 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) {
    --lead;
    ++trail;
  }
  if (lead == 0) return end;
  const unsigned char c = static_cast<unsigned char>(text[lead - 1]);
  int need = 0;
  if ((c & 0xE0) == 0xC0) need = 1;
  else if ((c & 0xF0) == 0xE0) need = 2;
  else if ((c & 0xF8) == 0xF0) need = 3;
  else return end;  // an ASCII byte or stray trail bytes: nothing to step over
  return trail < need ? lead - 1 : end;
}

}  // namespace xplog_detail

void xplog_setsink(xplog_sink sink) { xplog_detail::settings().sink.store(sink); }
void xplog_setclock(xplog_clock clock) { xplog_detail::settings().clock.store(clock); }
void xplog_setthreshold(int level) { xplog_detail::settings().threshold.store(level); }
int xplog_getthreshold() { return xplog_detail::settings().threshold.load(); }

void xplog_print(int level, const char* module, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  xplog_vprint(level, module, line, format, args);
  va_end(args);
}

void xplog_vprint(int level, const char* module, int line, const char* format, va_list args) {
  namespace d = xplog_detail;
  d::Settings& s = d::settings();
  const xplog_sink sink = s.sink.load();
  if (!sink || level > s.threshold.load()) return;

  char buf[kXPLogLineSize + d::kSlack];
  int pos = 0;
  d::putTime(buf, pos, static_cast<int64_t>(xp_time()));
  if (const xplog_clock clock = s.clock.load()) d::putTime(buf, pos, clock());
  d::put(buf, pos, "[%llu]", static_cast<unsigned long long>(xp_gettickcount()));
  // Levels past the table (a raised threshold) print as debug lines.
  d::put(buf, pos, "%s", d::kLevelNames[level < 0 ? 0 : level > XPLOG_DEBUG ? XPLOG_DEBUG : level]);
  const char* name = xpthread_getname();
  d::put(buf, pos, "[%s:%llu]", name ? name : "unnamed thread",
         static_cast<unsigned long long>(xpthread_selfid()));
  d::put(buf, pos, "[%s:%d]", module ? module : "", line);
  d::put(buf, pos, ": ");

  const int offset = pos;
  const int room = d::kMessageEnd - pos;
  int n = format ? vsnprintf(buf + pos, room, format, args) : 0;
  if (n < 0) n = 0;
  if (n < room) {
    pos += n;
  } else {
    pos += d::keepWholeCharacters(buf + pos, room - 1);
    memcpy(buf + pos, "...", 3);
    pos += 3;
  }
  buf[pos] = '\0';
  sink(level, module, line, buf, offset);
}
