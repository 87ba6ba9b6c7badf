// The transfer engine's log call sites. Every engine line goes to the IM
// core's logger with the engine's own source-file text (not the compiler's
// path) and the operation's name as function name; arguments are evaluated
// only when the core would keep the line.
#pragma once

#include "imkit/imcore/src/Logger.h"

#define BDH_LOG(level, sourceFile, function, ...)                                     \
  do {                                                                                \
    if (::imcore::LogGateOpen(level))                                                 \
      ::imcore::LOGGER_FORMAT((level), (sourceFile), (function), __LINE__, __VA_ARGS__); \
  } while (0)
#define BDH_LOGE(sourceFile, function, ...) \
  BDH_LOG(::imcore::kLogError, sourceFile, function, __VA_ARGS__)
