// The parameters of a room to enter: HVXRoomParam, the base the context's
// enterRoom takes (its room type stays 0: the context sets type 2 itself),
// and HVXMultiParam, a multi-user room's (the only kind the context
// enters). Defaults: every authority bit set, the room made when missing,
// everything else zero or none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

class HVXContext;

// A member of the room as the application sees it.
//
// Until the public endpoint is built it only keeps its identifier.
class HVXEndpointImpl {
 public:
  explicit HVXEndpointImpl(HVXContext* context) : context_(context) {}
  void setId(const std::string& identifier) { identifier_ = identifier; }
  const std::string& identifier() const { return identifier_; }
  HVXContext* context() const { return context_; }

 private:
  HVXContext* context_;
  std::string identifier_;
};
