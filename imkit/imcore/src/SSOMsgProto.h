// SSOMsgProto: one signed-in user's message-level server requests: read
// reports (one command for one-to-one, one for groups), deletion of a
// conversation from the server's recent contacts, and the turning of a
// pushed group message into a sync result. The message manager makes one
// at Init and owns it. Every step reaches the user's objects again through
// the owner identifier, so a reply after sign-out meets the stand-by user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imsvc_msg_common.pb.h"
#include "msg.pb.h"

namespace imcore {

class MsgNode;

inline constexpr const char* kCmdGroupMsgReport = "group_open_svc.group_msg_report";
inline constexpr const char* kCmdC2CMsgReport = "im_open_msg.msg_report";
inline constexpr const char* kCmdRecentContactDelete = "Recentcontact.Delete_PB";

class MsgProto {
 public:
  using SuccFn = std::function<void()>;
  using ErrorFn = std::function<void(int code, const std::string& text)>;
  using SyncResultFn = std::function<void(const pb::SyncMsgsResult& result, bool store)>;
  using ServerMsg = corvane::im::im_service::msg_common::Msg;

  virtual ~MsgProto() = default;
  // 1 when a read report was started, 0 otherwise.
  virtual int ReportReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess,
                           ErrorFn onError) = 0;
  // Always 1; the outcome comes through the callbacks.
  virtual int ProcGroupMsgPush(const ServerMsg& msg, SyncResultFn onSuccess, ErrorFn onError) = 0;
  // A serialised push request body; 0 when it does not parse.
  virtual int ProcGroupMsgPushData(const std::string& body, SyncResultFn onSuccess,
                                   ErrorFn onError) = 0;
  virtual void DeleteRecentContact(int type, const std::string& sid) = 0;
};

class SSOMsgProto final : public MsgProto {
 public:
  explicit SSOMsgProto(std::string identifier) : identifier_(std::move(identifier)) {}

  int ReportReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess,
                   ErrorFn onError) override;
  int ProcGroupMsgPush(const ServerMsg& msg, SyncResultFn onSuccess, ErrorFn onError) override;
  int ProcGroupMsgPushData(const std::string& body, SyncResultFn onSuccess,
                           ErrorFn onError) override;
  void DeleteRecentContact(int type, const std::string& sid) override;

  bool ReportC2CReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess, ErrorFn onError);
  bool ReportGroupReaded(const std::shared_ptr<MsgNode>& msg, SuccFn onSuccess, ErrorFn onError);
  void DeleteRecentContactImpl(int type, const std::string& sid, uint64_t peerTinyId);

 private:
  std::string identifier_;
};

}  // namespace imcore
