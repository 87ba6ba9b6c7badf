// MsgSendTask: sends one message of one conversation. It marks the message
// sending, caches and stores it (and fails it, unsent, when the store
// refuses it: a message is never shown sent while the store lacks it),
// uploads its file-bearing elements, has a
// one-to-one receiver's identifier converted to its tiny id, sends
// "im_open_msg.msg_send" or "group_open_svc.group_msg_send", applies the
// reply's seq and time and reports once to the callback on the main
// thread. Created by the conversation handle (and by the batch send for
// each receiver) and started with Task::work.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/U2TTask.h"
#include "imkit/imcore/src/msg/Msg.h"
#include "imkit/imcore/src/msg_send_task/MsgStoreTask.h"

namespace imcore {

class ISendMsg;
class MsgManager;
class SessionNode;
class UploadTask;

inline constexpr uint16_t kSendStepStore = 214;
inline constexpr uint16_t kSendStepUploads = 221;
inline constexpr uint16_t kSendStepConvert = 235;
inline constexpr uint16_t kSendStepReply = 247;

class MsgSendTask : public IMCoreTask {
 public:
  explicit MsgSendTask(std::string owner);
  // Deletes the upload tasks.
  ~MsgSendTask() override;
  int run() override;

  // True when `task` (a child or this task) failed, after marking the
  // message failed, saving it and posting the callback's OnFail.
  bool CheckFailedWithCB(IMCoreTask* task);
  bool EncodeReqPackage();
  bool DecodeRspPackage();

  Msg msg;
  std::shared_ptr<SessionNode> session;
  std::shared_ptr<ISendMsg> callback;
  bool is_online = false;
  bool need_store = true;
  uint32_t online_value = 0;
  uint32_t msg_class = 2;
  std::vector<UploadTask*> upload_tasks;
  MsgStoreTask store_task;
  U2TTask u2t_task;
  SSOTask sso_task;
  uint64_t rsp_seq = 0;
  uint64_t rsp_time = 0;

 private:
  // Step 0; false when the send ended there.
  bool Begin();
  // Encodes and hands the request over; false when the send ended.
  bool StartRequest();
  void ApplyReply();
  bool IsGroup() const;
  // The message's status, in one locked write; nothing for an empty handle.
  void SetStatus(int status);
  void PostFail(int code, const std::string& text);
  MsgManager* Manager() const;
};

}  // namespace imcore
