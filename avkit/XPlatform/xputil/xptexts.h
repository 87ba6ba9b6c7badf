// The log texts that several files of the AV network layer write, spelled
// once.
#pragma once

namespace xptext {

inline constexpr const char* kIllegalArgument = "illegal argument!";
inline constexpr const char* kMutexInitFailed = "faile to init mutex object!";
inline constexpr const char* kOutOfMemory = "out of memory!";
inline constexpr const char* kEventCondFailed = "failed to create cond for new event!";

}  // namespace xptext
