// IAVGSessionSink: what the AV session tells the AV context about its room.
// The context implements it; every operation is a no-op by default, which
// is what a context that does not care about an event hears. Room, audio
// and video events arrive on the main thread, except the QoS push and the
// stream types 6 and 9, which come on the room's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"

class bi_array;
class ICoreRoomLogic;
class tag_bi_buf;
struct tagScPushDataReply;
namespace Sc0x11B_0x11C {
struct tagAudioControl;
struct tagVideoControl;
}  // namespace Sc0x11B_0x11C
namespace Sc0x4F_0x50 {
struct tagDataRecv;
}

class IAVGSessionSink : public CRefCountSafe {
 public:
  virtual void RoomLogic_OnStateChanged(uint32_t /*oldState*/, uint32_t /*newState*/) {}
  virtual void RoomLogic_OnUserDelete(bi_array* /*users*/) {}
  virtual void RoomLogic_OnUserInfoUpdate(bi_array* /*users*/) {}
  virtual void RoomLogic_OnUserJoin(bi_array* /*users*/) {}
  virtual void RoomLogic_OnUserPosChanged(bi_array* /*users*/) {}
  virtual void RoomLogic_OnUserVideoStateChanged(Sc0x4F_0x50::tagDataRecv* /*states*/) {}
  // A push the room logic does not handle itself. A reply handed out in
  // `reply` (with a reference for the session) is sent back to the server.
  virtual void RoomLogic_OnRecvOtherScPush(uint16_t /*subCmd*/, uint8_t /*channelMark*/,
                                           const uint8_t* /*body*/, uint32_t /*length*/,
                                           tagScPushDataReply** /*reply*/) {}
  // Wall clock (ms), process CPU usage and total CPU usage (percent x 100).
  virtual void RoomLogic_OnHelloBegin(uint32_t* /*clock*/, uint16_t* /*processCpu*/,
                                      uint16_t* /*totalCpu*/) {}
  virtual void RoomLogic_OnServerRefused(uint16_t /*subCmd*/, int32_t /*code*/) {}
  virtual void RoomLogic_OnConnectBreakup() {}
  virtual void RoomLogic_OnServerKickOut(uint8_t /*clientType*/) {}
  virtual void RoomLogic_OnSelfAudioBeSelected(bool /*selected*/) {}
  virtual void RoomLogic_OnRecvStream6(uint64_t /*sender*/, uint32_t /*seq*/, const uint8_t* /*body*/,
                                       uint32_t /*length*/) {}
  virtual void RoomLogic_OnRecvStream9(uint64_t /*sender*/, uint32_t /*seq*/, const uint8_t* /*body*/,
                                       uint32_t /*length*/) {}
  virtual void RoomLogic_OnUserNetStateNotify(bi_array* /*states*/) {}
  // The group-video security setting: on (non-zero) or off.
  virtual void RoomLogic_OnGroupVideoSecuritySet(uint8_t /*value*/) {}
  virtual void RoomLogic_OnIpRedirect(const tag_bi_buf* /*addresses*/, uint32_t /*value*/, uint32_t /*reserved*/) {}
  virtual void RoomLogic_OnIpRedirectStatus(uint32_t /*error*/, uint32_t /*status*/) {}
  virtual void AudioLogic_OnDeviceStart(const char* /*deviceId*/, int32_t /*retCode*/) {}
  virtual void AudioLogic_OnDeviceStop(const char* /*deviceId*/, int32_t /*retCode*/) {}
  virtual void AudioLogic_OnUserSwitch(const std::vector<uint64_t>& /*started*/,
                                       const std::vector<uint64_t>& /*stopped*/,
                                       const std::vector<uint64_t>& /*blacklisted*/,
                                       const std::vector<uint64_t>& /*unblacklisted*/) {}
  virtual void AudioLogic_OnDetectAudioDataIssue(int32_t /*kind*/) {}
  virtual void VideoLogic_OnDeviceStart(uint32_t /*value*/) {}
  // The QoS push's audio and video controls, on the room's thread.
  virtual void RoomLogic_OnRecvQosPush(ICoreRoomLogic* /*room*/, const Sc0x11B_0x11C::tagAudioControl* /*audio*/,
                                       const Sc0x11B_0x11C::tagVideoControl* /*video*/) {}
};
