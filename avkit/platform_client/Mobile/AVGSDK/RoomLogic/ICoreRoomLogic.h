// What the room's state handlers (request, accept, quit) ask of the room
// logic that owns them: its room state, its current handler, the next room
// server, its member table and the relays that carry each outcome to the
// caller on the main thread. The room logic implements it and hands its
// handlers a locked holder of itself (CRefObjectProxy<ICoreRoomLogic>),
// whose host it clears when it closes.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"

class bi_array;
class CRoomStateHandler;
struct tagAbilityOptionRes;
struct tagCsCmdDataReply;
namespace Cs0x0B_0x0C {
struct tagUserItem;
}
namespace Cs0x109_0x10A {
struct tagUserEntry;
}

class IAVGRoomRequestCallback : public CRefCountSafe {};
class IAVGRoomAcceptCallback : public CRefCountSafe {};
class IAVGRoomQuitCallback : public CRefCountSafe {};

// Room states.
inline constexpr uint32_t kRoomStateIdle = 0;
inline constexpr uint32_t kRoomStateRequesting = 1;
inline constexpr uint32_t kRoomStateAccepting = 2;
inline constexpr uint32_t kRoomStateInRoom = 3;
inline constexpr uint32_t kRoomStateQuitting = 4;

class ICoreRoomLogic : public CRefCountSafe {
 public:
  virtual uint32_t GetRoomState() = 0;
  virtual void SetRoomState(uint32_t state) = 0;
  // Copies the current room server's entry; false without one.
  virtual bool GetCurServer(tagAVGServerAddr* out) = 0;
  // Replaces the current state handler (null clears it).
  virtual void SetStateHandler(CRoomStateHandler* handler) = 0;
  // Moves to the next room server with a new, not yet connected processor
  // (handed out with a reference when `out` is given); false when the list
  // is used up.
  virtual bool ConnectNextServer(ICoreCsProcessor** out) = 0;
  // The member table: replaced by a reply's list, read back as an array of
  // member records (the caller releases it).
  virtual bool ResetUserList(const std::vector<Cs0x0B_0x0C::tagUserItem>& members) = 0;
  virtual bool GetUserList(bi_array** out) = 0;

  // The outcome relays: each runs the callback on the main thread.
  virtual void Request_AsynCallback(IAVGRoomRequestCallback* callback, int32_t result,
                                    tagCsCmdDataReply* reply, uint32_t roomId, bool newRoom,
                                    uint32_t extra, tagAbilityOptionRes* abilityRes,
                                    const std::vector<Cs0x109_0x10A::tagUserEntry>& entries) = 0;
  virtual void Accept_AsynCallback(IAVGRoomAcceptCallback* callback, int32_t result,
                                   tagCsCmdDataReply* reply, uint32_t roomId, bi_array* members,
                                   uint32_t secondWord, tagAbilityOptionRes* abilityRes) = 0;
  virtual void Quit_AsynCallback(IAVGRoomQuitCallback* callback, int32_t result,
                                 tagCsCmdDataReply* reply, uint32_t roomId) = 0;
};
