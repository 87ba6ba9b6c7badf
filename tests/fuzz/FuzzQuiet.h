// Quiets the protobuf library's own error lines during a fuzz run: a message
// that does not parse is the normal case there, and a line on standard error
// for each one would slow the run many times over.
#pragma once

#include <google/protobuf/stubs/logging.h>

inline void FuzzQuietProtobuf() { google::protobuf::SetLogHandler(nullptr); }
