#include "imkit/imcore/src/msg_send_task/MsgSendTask.h"

#include <vector>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/MainThreadCall.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/group_manager_task/StepTasks.h"
#include "imkit/imcore/src/msg/MsgBuilder.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_send_task/SendErrors.h"
#include "imkit/imcore/src/msg_send_task/SendMsgCallbacks.h"
#include "imkit/imcore/src/msg_send_task/UploadTask.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "svccmd_group_open_svc_group_msg_send.pb.h"
#include "svccmd_im_msg_msg_send.pb.h"

namespace imcore {

namespace {

namespace c2c_send = corvane::im::im_service::msg_send;
namespace group_send = corvane::im::im_service::group_msg_send;

constexpr int kStatusSending = 1;
constexpr int kStatusSent = 2;
constexpr int kStatusFailed = 3;

// Element kinds that are uploaded before the send, and how.
bool UploadKindOf(int elemType, TransFileType* kind) {
  switch (elemType) {
    case kElemImage:
      *kind = kTransFilePic;
      return true;
    case kElemSound:
      *kind = kTransFileSound;
      return true;
    case kElemFile:
      *kind = kTransFileFile;
      return true;
    case kElemVideo:
      *kind = kTransFileVideo;
      return true;
    default:
      return false;
  }
}

// The reply's error pair, when it carries one other than 0.
template <class Rsp>
bool ReplyError(const Rsp& rsp, int32_t* code, std::string* text) {
  if (!rsp.has_msg_cmd_error_code() || rsp.msg_cmd_error_code().uint32_code() == 0) return false;
  *code = static_cast<int32_t>(rsp.msg_cmd_error_code().uint32_code());
  *text = rsp.msg_cmd_error_code().bytes_msg();
  return true;
}

}  // namespace

MsgSendTask::MsgSendTask(std::string owner)
    : IMCoreTask(owner), store_task(owner), u2t_task(owner), sso_task(owner) {}

MsgSendTask::~MsgSendTask() {
  for (UploadTask* task : upload_tasks) delete task;
}

MsgManager* MsgSendTask::Manager() const {
  return IMCoreCtx::GetInstance().GetUserImp(identifier)->GetMsgManager();
}

void MsgSendTask::SetStatus(int status) {
  if (MsgNode* node = msg.GetMsgNode()) {
    node->Write([status](pb::Msg& record) { record.set_status(status); });
  }
}

bool MsgSendTask::IsGroup() const { return session && session->type() == kGroupSession; }

void MsgSendTask::PostFail(int code, const std::string& text) {
  std::shared_ptr<ISendMsg> cb = callback;
  CallOnMainThread([cb, code, text] {
    if (cb != nullptr) cb->OnFail(code, text);
  });
}

bool MsgSendTask::CheckFailedWithCB(IMCoreTask* task) {
  if (task->error_code == 0) return false;
  if (task != this) {
    error_code = task->error_code;
    error_text = task->error_text;
  }
  SetStatus(kStatusFailed);
  if (MsgManager* manager = Manager()) manager->SaveMsg(msg);
  PostFail(error_code, error_text);
  return true;
}

bool MsgSendTask::Begin() {
  MsgNode* node = msg.GetMsgNode();
  if (session && session->type() != kGroupSession && is_online && online_value == 0) {
    need_store = false;
  }
  if (node != nullptr) {
    node->SetSession(session);
    node->Write([this](pb::Msg& record) {
      record.set_is_read(true);
      record.set_is_self(true);
      record.set_status(kStatusSending);
      record.set_sender(identifier);
    });
  }
  if (!session || node == nullptr) {
    SetStatus(kStatusFailed);
    error_code = kErrSendConversation;
    error_text = kTextInvalidConversation;
    PostFail(error_code, error_text);
    return false;
  }
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  MsgManager* manager = user->GetMsgManager();
  if (IsGroup()) {
    GroupSeqTable* seqs = GetGroupSeqCache(manager);
    const GroupSeqTable::SeqPair pair = seqs != nullptr ? seqs->Get(session->sid())
                                                        : GroupSeqTable::SeqPair{0, 0};
    // A resent group message is first deleted under its old seq.
    session->DeleteMsg(msg);
    node->Write([&pair](pb::Msg& record) { record.set_seq(pair.first); });
  }
  ZELUser* self = user->GetSelfUser();
  const bool signedIn = self != nullptr && self->tinyid != 0 && !user->a2().empty();
  if (!signedIn) {
    SetStatus(kStatusFailed);
    session->AddMsg(msg, kAddMsgNoCount);
    if (need_store && manager != nullptr) manager->SaveMsg(msg);
    error_code = kErrSendConversation;
    error_text = kTextUserNotLoggedIn;
    PostFail(error_code, error_text);
    return false;
  }
  session->AddMsg(msg, kAddMsgNoCount);
  node->Write([](pb::Msg& record) {
    record.set_status(kStatusSending);
    record.set_is_self(true);
  });
  const std::vector<int> types = node->Read([](const pb::Msg& record) {
    std::vector<int> kinds;
    for (const pb::Msg_Elem& elem : record.elems()) kinds.push_back(elem.type());
    return kinds;
  });
  for (size_t i = 0; i < types.size(); ++i) {
    TransFileType kind;
    if (!UploadKindOf(types[i], &kind)) continue;
    auto* upload = new UploadTask(identifier, msg, static_cast<int>(i), kind);
    upload->parent = this;
    upload_tasks.push_back(upload);
  }
  if (need_store && manager != nullptr) {
    // Stored before anything goes out; the step below waits for the store.
    store_task.Reset();
    store_task.msg = msg;
    store_task.parent = this;
    step = kSendStepStore;
    return true;
  }
  step = kSendStepUploads;
  return true;
}

bool MsgSendTask::EncodeReqPackage() {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier);
  MsgBuilder* builder = user->GetMsgBuilder();
  std::string body;
  bool serialised = false;
  const char* command = nullptr;
  if (IsGroup()) {
    group_send::ReqBody req;
    if (builder != nullptr) {
      builder->BuildServerPbMsg(*msg.GetMsgNode(), req.mutable_msg_msg(), is_online,
                                online_value, 0, msg_class);
    }
    serialised = req.SerializeToString(&body);
    command = kCmdGroupMsgSend;
  } else {
    if (u2t_task.tinyids.empty()) {
      error_code = kErrSendToUser;
      error_text = kTextToUserInvalid;
      return false;
    }
    c2c_send::ReqBody req;
    if (builder != nullptr) {
      builder->BuildServerPbMsg(*msg.GetMsgNode(), req.mutable_msg_msg(), is_online,
                                online_value, u2t_task.tinyids.begin()->second, msg_class);
    }
    serialised = req.SerializeToString(&body);
    command = kCmdC2CMsgSend;
  }
  if (!serialised) {
    error_code = kErrSendSerialize;
    error_text = kTextSerializeReqFailed;
    return false;
  }
  sso_task.Reset();
  sso_task.command = command;
  sso_task.request_body = std::move(body);
  sso_task.timeout = 0;
  IMCORE_LOGD("cmd: %s|req: %s", sso_task.command.c_str(),
              BytesToHexString(sso_task.request_body).c_str());
  return true;
}

bool MsgSendTask::DecodeRspPackage() {
  if (IsGroup()) {
    group_send::RspBody rsp;
    if (!rsp.ParseFromString(sso_task.reply_body)) {
      error_code = kErrSendParse;
      error_text = kTextParseResponseFailed;
      return false;
    }
    if (ReplyError(rsp, &error_code, &error_text)) return false;
    rsp_seq = rsp.uint32_msg_seq();
    rsp_time = rsp.uint32_server_time();
    return true;
  }
  c2c_send::RspBody rsp;
  if (!rsp.ParseFromString(sso_task.reply_body)) {
    error_code = kErrSendParse;
    error_text = kTextParseResponseFailed;
    return false;
  }
  if (ReplyError(rsp, &error_code, &error_text)) return false;
  rsp_seq = msg.seq();
  rsp_time = rsp.uint32_server_time();
  IMCORE_LOGD("cmd: %s|rsp: %s", sso_task.command.c_str(),
              BytesToHexString(sso_task.reply_body).c_str());
  return true;
}

bool MsgSendTask::StartRequest() {
  if (!EncodeReqPackage()) {
    CheckFailedWithCB(this);
    return false;
  }
  sso_task.parent = this;
  step = kSendStepReply;
  return true;
}

void MsgSendTask::ApplyReply() {
  MsgManager* manager = Manager();
  MsgNode* node = msg.GetMsgNode();
  if (need_store) {
    session->UpdateMsg(msg, rsp_seq, rsp_time);
    if (manager != nullptr) manager->CheckDupMsg(*node);
  }
  if (!IsGroup()) return;
  // An own group message is read by definition.
  const auto seq = static_cast<uint32_t>(msg.seq());
  bool raiseRead = false;
  bool raiseLatest = false;
  if (GroupSeqTable* seqs = GetGroupSeqCache(manager)) {
    seqs->GetOrAdd(session->sid(), [&](GroupSeqTable::SeqPair& pair) {
      if (seq > pair.second) {
        pair.second = seq;
        raiseRead = true;
      }
      if (seq > pair.first) {
        pair.first = seq;
        raiseLatest = true;
      }
    });
  }
  if (raiseRead) manager->StoreGroupMsgReadedSeq(session->sid(), seq);
  if (raiseLatest) manager->StoreGroupMsgLatestSeq(session->sid(), seq);
}

int MsgSendTask::run() {
  if (step == 0 && !Begin()) return Finish();
  if (step == kSendStepStore) {
    if (!store_task.call()) return kTaskWaiting;
    if (!store_task.stored) {
      // The disk refused it: failed, unsent, so that the chat's resend
      // sends it once there is room; the store keeps the failed row for
      // when the disk has room again.
      SetStatus(kStatusFailed);
      if (MsgManager* manager = Manager()) manager->SaveMsg(msg);
      error_code = kErrLocalDb;
      error_text = kTextLocalDb;
      PostFail(error_code, error_text);
      return Finish();
    }
    step = kSendStepUploads;
  }
  if (step == kSendStepUploads) {
    if (!StepTasks(upload_tasks)) return kTaskWaiting;
    for (UploadTask* upload : upload_tasks) {
      if (CheckFailedWithCB(upload)) return Finish();
    }
    if (!upload_tasks.empty() && need_store) {
      if (MsgManager* manager = Manager()) manager->SaveMsg(msg);
    }
    if (IsGroup()) {
      if (!StartRequest()) return Finish();
    } else {
      u2t_task.Reset();
      u2t_task.identifiers.insert(session->sid());
      u2t_task.parent = this;
      step = kSendStepConvert;
    }
  }
  if (step == kSendStepConvert) {
    if (!u2t_task.call()) return kTaskWaiting;
    if (CheckFailedWithCB(&u2t_task)) return Finish();
    if (!StartRequest()) return Finish();
  }
  if (step == kSendStepReply) {
    if (!sso_task.call()) return kTaskWaiting;
    if (CheckFailedWithCB(&sso_task)) return Finish();
    if (!DecodeRspPackage()) {
      CheckFailedWithCB(this);
      return Finish();
    }
    SetStatus(kStatusSent);
    if (!msg.GetMsgNode()->GetSessionNode()) {
      error_code = kErrSendExpiredSession;
      error_text = kTextExpiredSession;
      PostFail(error_code, error_text);
      return Finish();
    }
    ApplyReply();
    std::shared_ptr<ISendMsg> cb = callback;
    CallOnMainThread([cb] {
      if (cb != nullptr) cb->OnSucc();
    });
    return Finish();
  }
  return Finish();
}

}  // namespace imcore
