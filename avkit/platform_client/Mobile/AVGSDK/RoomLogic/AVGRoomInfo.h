// The room context that the room logic owns and its command coders read:
// room id, room word (the second room number, carried in every command
// head), the room ticket and the tick of the last frame decoded from the
// server. Counted: the coders hold a reference.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/XPlatform/xputil/CBIBuffer.h"
#include "avkit/XPlatform/xputil/tag_st_obj.h"

struct tagRoomInfo : public tag_st_obj {
  // Set from the room request's reply, read by the command processor's
  // thread as it checks the pushes it decodes.
  std::atomic<uint32_t> dwRoomID{0};
  std::atomic<uint32_t> dwRoomWord{0};
  CBIBuffer bufKey;
  // Monotonic milliseconds, cut to 32 bits. Written by the command
  // processor's thread as frames arrive, read by the hello timer on the work
  // task.
  std::atomic<uint32_t> dwLastActiveTick{0};
};
