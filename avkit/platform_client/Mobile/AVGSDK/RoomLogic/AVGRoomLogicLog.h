// The room logic's log line: the AV log writer, module "CAVGRoomLogic",
// the room logic's source path. Included by the room logic's sources only.
#pragma once

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace avgroomlogic {
inline constexpr const char* kLogModule = "CAVGRoomLogic";
inline constexpr const char* kLogSource = "platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomLogic";
inline constexpr int kLogLevel = 4;
}  // namespace avgroomlogic

#define AVGROOMLOGIC_LOG(function, ...)                                                          \
  LogWriter::Print(LogWriter::Instance(), avgroomlogic::kLogLevel, avgroomlogic::kLogModule,   \
                   avgroomlogic::kLogSource, __LINE__, function, __VA_ARGS__)
