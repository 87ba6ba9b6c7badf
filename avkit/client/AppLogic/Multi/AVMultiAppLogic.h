// The AV context's application commands: entering a room (and entering it
// again after the room moved to another server) and changing the
// member's authority, each sent through the IM channel and answered on
// the main thread. One per context, made with the context's room
// application record; main thread only.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppCallbacks.h"
#include "avkit/client/AppLogic/Multi/AVMultiAppNetwork.h"
#include "avkit/client/IMChannel/IMChannel.h"

class CAVMultiAppInfo;

namespace AVMulti::App::CsCmd0x01_0x02 {
class CCsCmdJob;
}

class IAVMultiAppLogic : public CRefCountSafe {
 public:
  virtual bool EnterRoom(uint64_t authBits, const tag_bi_buf& authBuffer,
                         const tag_bi_buf& extraData, bool autoCreate,
                         AVMulti::App::IEnterRoomCallback* callback) = 0;
  virtual bool ReEnterRoom(const tag_bi_buf& authBuffer,
                           AVMulti::App::IEnterRoomCallback* callback) = 0;
  virtual bool ChangeAuthority(uint64_t authBits, const tag_bi_buf& authBuffer,
                               AVMulti::App::IChangeAuthorityCallback* callback) = 0;
};

class CAVMultiAppLogic : public IAVMultiAppLogic {
 public:
  explicit CAVMultiAppLogic(CAVMultiAppInfo* appInfo);
  ~CAVMultiAppLogic() override;

  // False while an enter-room command is in flight. The job stays the
  // current one after its answer, for ReEnterRoom.
  bool EnterRoom(uint64_t authBits, const tag_bi_buf& authBuffer, const tag_bi_buf& extraData,
                 bool autoCreate, AVMulti::App::IEnterRoomCallback* callback) override;
  // False without an earlier EnterRoom.
  bool ReEnterRoom(const tag_bi_buf& authBuffer,
                   AVMulti::App::IEnterRoomCallback* callback) override;
  bool ChangeAuthority(uint64_t authBits, const tag_bi_buf& authBuffer,
                       AVMulti::App::IChangeAuthorityCallback* callback) override;

 private:
  AVMulti::App::CNetworkHolder* m_pNetworkHolder;
  CAVMultiAppInfo* m_pAppInfo;
  IMChannelHelp m_channel;
  AVMulti::App::CsCmd0x01_0x02::CCsCmdJob* m_pEnterRoomJob = nullptr;
};
