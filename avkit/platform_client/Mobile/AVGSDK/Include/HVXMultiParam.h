// The parameters of a room to enter: HVXRoomParam, the base the context's
// enterRoom takes (its room type stays 0: the context sets type 2 itself),
// and HVXMultiParam, a multi-user room's (the only kind the context
// enters). Defaults: every authority bit set, the room made when missing,
// everything else zero or none. The room's members (HVXEndpoint.h) come
// with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "avkit/platform_client/Mobile/AVGSDK/Include/HVXEndpoint.h"

class HVXRoomParam {
 public:
  virtual ~HVXRoomParam() = default;
  int64_t roomtype = 0;
};

class HVXMultiParam : public HVXRoomParam {
 public:
  int64_t audioCategory = 0;
  uint32_t roomID = 0;
  uint64_t authBitMap = ~0ull;
  std::optional<std::string> authBuffer;
  std::optional<std::string> controlRole;
  bool autoCreateRoom = true;
  int64_t videoRecvMode = 0;
};
