// The xp log: the one-line logging entry that every function of the AV
// network layer writes its diagnostics through.
//
// A line is formed only when a sink is installed and the level is at most
// the threshold (4 at start); the sink receives the finished line and the
// offset at which the caller's message starts. Nothing installs a sink by
// default. The log has no lock of its own: it formats on the caller's stack
// and leaves serialisation to the sink.
#pragma once

#include <cstdarg>
#include <cstdint>

// Levels of the xp log.
enum : int {
  XPLOG_IMPORTANT = 0,
  XPLOG_ERROR = 1,
  XPLOG_WARNING = 2,
  XPLOG_NOTICE = 3,
  XPLOG_DEBUG = 4,
};

// Receives one finished, NUL-terminated line.
using xplog_sink = void (*)(int level, const char* module, int line, const char* text,
                            int messageOffset);
// A second time stamp for the line (seconds since 1970, the server's time
// for example).
using xplog_clock = int64_t (*)();

// The room for one line (the message is cut to fit, see xplog_vprint).
inline constexpr int kXPLogLineSize = 10240;

void xplog_setsink(xplog_sink sink);
void xplog_setclock(xplog_clock clock);
void xplog_setthreshold(int level);
int xplog_getthreshold();

void xplog_print(int level, const char* module, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void xplog_vprint(int level, const char* module, int line, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
