// The friend-group tasks: each carries one friend-group operation of the
// friendship manager to the service ("Sns.GroupAdd_PB", "Sns.GroupDelete_PB",
// "Sns.GroupGet_PB", "Sns.GroupUpdate_PB") on the user's "Task" queue,
// converting member identifiers to tiny ids and back through embedded
// conversion tasks, and reports exactly once on the main thread. The
// manager makes them with new; they delete themselves when they finish and
// do not own their callback.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CirrelSnsGroupAdd.pb.h"
#include "CirrelSnsGroupDelete.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/SSOTask.h"
#include "imkit/imcore/src/T2UTask.h"
#include "imkit/imcore/src/Task.h"
#include "imkit/imcore/src/U2TTask.h"
#include "imkit/imcore/src/friendship_manager/FriendshipCallbacks.h"
#include "imkit/imcore/src/pbgen/commands/RelationReply.h"

namespace google::protobuf {
class MessageLite;
}

namespace imcore {

inline constexpr const char* kCmdFriendGroupAdd = "Sns.GroupAdd_PB";
inline constexpr const char* kCmdFriendGroupDelete = "Sns.GroupDelete_PB";
inline constexpr const char* kCmdFriendGroupGet = "Sns.GroupGet_PB";
inline constexpr const char* kCmdFriendGroupUpdate = "Sns.GroupUpdate_PB";
inline constexpr const char* kNeedFriendTypeYes = "Need_Friend_Type_Yes";
inline constexpr const char* kNeedFriendTypeNo = "Need_Friend_Type_No";
inline constexpr const char* kUpdateTypeAdd = "Update_Type_Add";
inline constexpr const char* kUpdateTypeDelete = "Update_Type_Delete";

// What the friendship tasks share (the four friend-group tasks, the
// nickname search and the own-profile fetch): the request and reply steps
// and the report on the main thread.
class FriendGroupTask : public IMCoreTask {
 public:
  FriendGroupTask(std::string owner, const char* command)
      : IMCoreTask(owner), sso_task(owner), command_(command) {}

  SSOTask sso_task;

 protected:
  static constexpr uint16_t kStepMembers = 1;
  static constexpr uint16_t kStepReply = 2;
  static constexpr uint16_t kStepIdentifiers = 3;
  // ReadReply's answer when `rsp` holds a reply with status "OK".
  static constexpr int kReplyReady = -1;

  // The signed-in user's tiny id, field 1 of every request.
  uint64_t OwnTinyId() const;
  // Serialises the request and starts the SSO child (step kStepReply);
  // false after reporting 6002 when the body does not serialise.
  bool SendRequest(const google::protobuf::MessageLite& req);
  // kTaskWaiting while the reply is out; the finished result after a
  // reported failure; kReplyReady when `rsp` holds an "OK" reply.
  template <class Rsp>
  int ReadReply(Rsp& rsp);
  // Posts `report` to the main thread (through the user object, else the
  // core context) and finishes; the task is gone afterwards.
  int Report(std::function<void()> report);
  // Reports the failure to the callback and finishes with it.
  int Failed(int code, const std::string& text);
  // The call of the callback's failure, or an empty function without one.
  virtual std::function<void()> FailureCall(int code, const std::string& text) = 0;
  // Creation and update, after their reply's result items became the
  // callback's profiles: starts the conversion of their tiny ids (step
  // kStepIdentifiers) and, once it answered, names the profiles and
  // reports them.
  int NameResults(T2UTask& t2u, IFriendshipActionCallback* cb);
  // The same over any profile list: `done` gets a copy of the named list
  // on the main thread.
  int NameProfiles(T2UTask& t2u, std::vector<FriendProfile>& profiles,
                   std::function<void(std::vector<FriendProfile>&)> done);
  // The steps of a creation or update after step 0 filled `req`: converts
  // the members (`addMembers` puts the identifier-to-tiny-id map, in
  // ascending identifier order, into `req`), sends, appends one profile per
  // result item (tiny id, then `readItem`) to the callback's profiles and
  // names them. An "OK" reply without result items reports the callback's
  // profiles unchanged.
  template <class Req, class Rsp, class AddMembers, class ReadItem>
  int RunMemberChange(const std::vector<std::string>& members, U2TTask& u2t, T2UTask& t2u, Req& req,
                      Rsp& rsp, IFriendshipActionCallback* cb, AddMembers addMembers,
                      ReadItem readItem);

 private:
  int ReadReplyBytes(google::protobuf::MessageLite& rsp);
  int CheckStatus(const RelationReply& reply);
  const char* command_;
};

class CreateFriendGroupTask final : public FriendGroupTask {
 public:
  explicit CreateFriendGroupTask(std::string owner)
      : FriendGroupTask(owner, kCmdFriendGroupAdd), t2u_task(owner), u2t_task(owner) {}
  int run() override;

  std::vector<std::string> group_names;
  std::vector<std::string> identifiers;
  IFriendshipActionCallback* callback = nullptr;
  T2UTask t2u_task;
  U2TTask u2t_task;
  Corvane::Cirrel::Sns::GroupAdd::ReqBody req;
  Corvane::Cirrel::Sns::GroupAdd::RspBody rsp;

 private:
  std::function<void()> FailureCall(int code, const std::string& text) override;
};

class DeleteFriendGroupTask final : public FriendGroupTask {
 public:
  explicit DeleteFriendGroupTask(std::string owner)
      : FriendGroupTask(owner, kCmdFriendGroupDelete) {}
  int run() override;

  std::vector<std::string> group_names;
  IFriendshipCallback* callback = nullptr;
  Corvane::Cirrel::Sns::GroupDelete::ReqBody req;
  Corvane::Cirrel::Sns::GroupDelete::RspBody rsp;

 private:
  std::function<void()> FailureCall(int code, const std::string& text) override;
};

class GetFriendGroupTask final : public FriendGroupTask {
 public:
  explicit GetFriendGroupTask(std::string owner)
      : FriendGroupTask(owner, kCmdFriendGroupGet), t2u_task(owner) {}
  int run() override;

  IFriendGroupCallback* callback = nullptr;
  std::vector<std::string> group_names;
  std::string need_friend_type;
  T2UTask t2u_task;
  Corvane::Cirrel::Sns::GroupGet::ReqBody req;
  Corvane::Cirrel::Sns::GroupGet::RspBody rsp;
  std::vector<FriendGroup> groups;
  std::vector<uint64_t> member_tinyids;

 private:
  std::function<void()> FailureCall(int code, const std::string& text) override;
};

class UpdateFriendGroupTask final : public FriendGroupTask {
 public:
  explicit UpdateFriendGroupTask(std::string owner)
      : FriendGroupTask(owner, kCmdFriendGroupUpdate), t2u_task(owner), u2t_task(owner) {}
  int run() override;

  std::vector<std::string> update_types;
  std::string group_name;
  std::string new_group_name;
  std::vector<std::string> identifiers;
  IFriendshipActionCallback* callback = nullptr;
  T2UTask t2u_task;
  U2TTask u2t_task;
  Corvane::Cirrel::Sns::GroupUpdate::ReqBody req;
  Corvane::Cirrel::Sns::GroupUpdate::RspBody rsp;

 private:
  std::function<void()> FailureCall(int code, const std::string& text) override;
};

template <class Rsp>
int FriendGroupTask::ReadReply(Rsp& rsp) {
  const int read = ReadReplyBytes(rsp);
  if (read != kReplyReady) return read;
  return CheckStatus(CheckRelationTrailer(rsp, TrailerText::ErrorInfo));
}

template <class Req, class Rsp, class AddMembers, class ReadItem>
int FriendGroupTask::RunMemberChange(const std::vector<std::string>& members, U2TTask& u2t,
                                     T2UTask& t2u, Req& req, Rsp& rsp,
                                     IFriendshipActionCallback* cb, AddMembers addMembers,
                                     ReadItem readItem) {
  if (step == 0) {
    if (members.empty()) {
      if (!SendRequest(req)) return kTaskFinished;
    } else {
      u2t.Reset();
      u2t.identifiers = std::set<std::string>(members.begin(), members.end());
      u2t.tinyids.clear();
      u2t.parent = this;
      step = kStepMembers;
    }
  }
  if (step == kStepMembers) {
    if (!u2t.call()) return kTaskWaiting;
    if (u2t.error_code != 0) return Failed(u2t.error_code, u2t.error_text);
    addMembers(u2t.tinyids);
    if (!SendRequest(req)) return kTaskFinished;
  }
  if (step == kStepReply) {
    const int read = ReadReply(rsp);
    if (read != kReplyReady) return read;
    if (rsp.rpt_msg_result_item_size() == 0) {
      return Report([cb, result = cb->profiles]() mutable { cb->OnSuccess(result); });
    }
    for (const auto& item : rsp.rpt_msg_result_item()) {
      FriendProfile profile;
      profile.tinyId = item.uint64_tinyid();
      readItem(item, profile);
      cb->profiles.push_back(std::move(profile));
    }
  }
  return NameResults(t2u, cb);
}

}  // namespace imcore
