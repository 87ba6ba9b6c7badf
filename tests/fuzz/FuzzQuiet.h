// Quiets the error lines of the readers' logs during a fuzz run: refused
// input is the normal case there, and a line on standard error for each one
// would slow the run many times over.
#pragma once

#include <google/protobuf/stubs/logging.h>

#include <string>

#include "imkit/DrxSDK/source/DrxLog.h"
#include "platform/ConsoleLog.h"

// The protobuf library's lines (a message that does not parse).
inline void FuzzQuietProtobuf() { google::protobuf::SetLogHandler(nullptr); }

// The transport's log: every line still formatted, then dropped.
inline void FuzzQuietDrxLog() {
  DrxSetLogHook([](int, const char*, const char*, const char*, int, const std::string&) {}, 9);
}

// The platform's console log (the loopback servers' lines): dropped.
inline void FuzzQuietConsole() {
  plat::ConsoleLog::setSink([](std::string_view, std::string_view) {});
}
