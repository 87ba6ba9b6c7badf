// The room request, accept and quit handlers and their base, not built
// yet: they keep their kind, their room context and room logic holder, and
// refuse every request (nothing is sent). The protobuf accept body coder
// (Cs0x10D_0x10E) refuses likewise.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGPendingCommand.h"

class CAVGRoomLogic;
class CBIBuffer;
struct tagAVGAbilityOption;
struct tagRoomInfo;

class IAVGRoomRequestCallback : public CRefCountSafe {};
class IAVGRoomAcceptCallback : public CRefCountSafe {};
class IAVGRoomQuitCallback : public CRefCountSafe {};

inline constexpr uint32_t kRoomHandlerState = 0;
inline constexpr uint32_t kRoomHandlerRequest = 1;
inline constexpr uint32_t kRoomHandlerAccept = 2;
inline constexpr uint32_t kRoomHandlerQuit = 4;

class CRoomStateHandler : public CAVGPendingCommand {
 public:
  CRoomStateHandler() = default;
  ~CRoomStateHandler() override;

  uint32_t GetKind() const { return m_dwKind; }
  // Holds `info` (null drops it).
  void SetRoomInfo(tagRoomInfo* info);
  tagRoomInfo* GetRoomInfo() const { return m_pRoomInfo; }
  // False when either is null; the room logic's state record is not
  // readable yet, so false otherwise too.
  bool FillFromRoomState(CAVGRoomLogic* roomLogic, tagAVGAbilityOption* option);

 protected:
  explicit CRoomStateHandler(uint32_t kind) : m_dwKind(kind) {}

 private:
  uint32_t m_dwKind = kRoomHandlerState;
  tagRoomInfo* m_pRoomInfo = nullptr;
};

class CRoomPBRequestHandler : public CRoomStateHandler {
 public:
  CRoomPBRequestHandler() : CRoomStateHandler(kRoomHandlerRequest) {}
};

class CRoomPBAcceptHandler : public CRoomStateHandler {
 public:
  CRoomPBAcceptHandler() : CRoomStateHandler(kRoomHandlerAccept) {}
};

class CRoomQuitHandler : public CRoomStateHandler {
 public:
  CRoomQuitHandler() : CRoomStateHandler(kRoomHandlerQuit) {}
  // False: there is no room logic to quit from yet.
  bool Quit(tagRoomInfo* info, uint32_t quitFlag, IAVGRoomQuitCallback* callback);
};

namespace Cs0x10D_0x10E {
class CCmdCodec {
 public:
  // The get-in-room request body; false until the ability message is known.
  static bool EncodePBBody(CCmdCodec* codec, CBIBuffer& out);
  // The get-in-room reply body; false until its members are known.
  static bool DecodePBBody(CCmdCodec* codec, const unsigned char* bytes, uint32_t length);
};
}  // namespace Cs0x10D_0x10E
