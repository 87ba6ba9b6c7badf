// The user's dispatch of "im_open_push.msg_push" pushes.
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "svccmd_im_push_msg_push.pb.h"

namespace imcore {

namespace {

namespace push = corvane::im::im_service::msg_push;

// Message types and the group sub-types of 564.
constexpr uint32_t kTypeSelfSync = 565;
// The types are written in decimal here, while the log text for 565 below uses hexadecimal: 0x235
// = 2*256 + 3*16 + 5 = 565.
constexpr uint32_t kTypeGroup = 564;
constexpr uint32_t kTypeC2CSync = 561;
constexpr uint32_t kGroupSubNotify = 6;
constexpr uint32_t kGroupSubNotifyOnline = 20;
constexpr uint32_t kGroupSubC2C = 23;
constexpr uint32_t kGroupSubOnline = 56;
// Field 4 of the push: 1 means no acknowledgement is wanted.
constexpr uint32_t kNoAck = 1;

}  // namespace

// Returns true only for a message type without a case below. A body that cannot be parsed and an
// unknown group sub-type both return false, so false does not prove that the message was
// delivered.
bool UserImp::ManualPush(const std::string& body) {
  push::ReqBody request;
  if (!request.ParseFromString(body)) {
    IMCORE_LOGE("Parse pushreq failed! buf:%s", BytesToHexString(body).c_str());
    return false;
  }
  // The acknowledgement goes out before the dispatch and whatever the type, so unhandled messages
  // are acknowledged too. It echoes the push's cookie and passes no closure, so its outcome is not
  // reported here.
  if (request.uint32_no_ack() != kNoAck) {
    push::RspBody ack;
    ack.set_bytes_ack_cookie(request.bytes_ack_cookie());
    std::string bytes;
    ack.SerializeToString(&bytes);
    SSORequest(kCmdMsgPush, bytes, nullptr, 0);
  }
  // A reference into request, valid only until this method returns.
  const auto& msg = request.msg_msg();
  const uint32_t type = msg.msg_head().content_head().message_type();
  const uint32_t subType = msg.msg_head().content_head().sub_type();
  IMCORE_LOGI("msgtype: %u subtype: %u", type, subType);

  MsgManager* manager = GetMsgManager();
  switch (type) {
    case kTypeSelfSync:
      IMCORE_LOGI("recv online push 0x235");
      manager->OnPushSelfSyncNotify(msg);
      return false;
    case kTypeGroup:
      IMCORE_LOGD("msgtype: %u subtype: %u", type, subType);
      switch (subType) {
        case kGroupSubNotify:
          manager->OnPushNotify(msg);
          break;
        case kGroupSubNotifyOnline:
          // Sub-type 20 goes through both handlers, the notify one first; 6 and 56 each take just
          // one of them.
          manager->OnPushNotify(msg);
          manager->OnPushOnlineMsg(msg);
          break;
        case kGroupSubC2C:
          manager->OnPushC2CNotify(msg);
          break;
        case kGroupSubOnline:
          manager->OnPushOnlineMsg(msg);
          break;
        default:
          IMCORE_LOGE("unkonw group msg subtype! subtype: %u", subType);
          break;
      }
      return false;
    case kTypeC2CSync:
      manager->OnPushC2CMsgSync(msg);
      return false;
    default:
      IMCORE_LOGD("imcore unkown push! msg type :%u", type);
      return true;
  }
}

}  // namespace imcore
