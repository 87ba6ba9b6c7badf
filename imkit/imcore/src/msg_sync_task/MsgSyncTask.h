// MsgSyncTask: one exchange of the offline sync ("im_open_msg.msg_sync"):
// the request with the cookie and sync flag of the exchange before, the
// reply, the conversion of the tiny ids it names, the turning of the reply
// into result items (build_result_from_pb) and the removal of delivered
// notices. After the last exchange its driver has it fix the one-to-one
// read marks (rebuild_last_read). A request with flag 2 (the end) is sent
// without waiting for a reply.
//
// Runs only inside MsgSyncDoResultTask; cookie, flag, result, read times
// and removal keys survive Reset, so they cover the whole sync.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "msg.pb.h"
#include "svccmd_im_msg_msg_remove.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"

namespace imcore {

inline constexpr uint16_t kSyncStepReply = 148;
inline constexpr uint16_t kSyncStepNames = 175;
inline constexpr const char* kCmdMsgSync = "im_open_msg.msg_sync";

// Sub types the sync acts on.
inline constexpr uint32_t kSubTypeLogUpload = 0x22;
inline constexpr uint32_t kSubTypeVideoInvite = 0x32;

class MsgSyncTask final : public IMCoreTask {
 public:
  explicit MsgSyncTask(std::string owner) : IMCoreTask(owner), t2u_task(owner), sso_task(owner) {}
  int run() override;

  void build_result_from_pb();
  void rebuild_last_read();

  std::string cookie;
  uint32_t sync_flag = 0;
  uint8_t from_push = 0;
  uint8_t end_sent = 0;
  // The flag of the exchange was none of 0, 1 and 2: nothing was sent.
  bool flag_refused = false;
  pb::SyncMsgsResult result;
  std::map<std::string, uint32_t> peer_read_times;
  corvane::im::im_service::msg_sync::ReqBody request;
  corvane::im::im_service::msg_sync::RspBody response;
  corvane::im::im_service::msg_remove::ReqBody remove_req;
  T2UTask t2u_task;
  SSOTask sso_task;

 private:
  // A log-upload notice (0x22).
  void UploadLogs(const std::string& content);
};

}  // namespace imcore
