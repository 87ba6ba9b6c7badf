// The friendship manager's relation changes: adding ("Sns.FriendAdd_PB"),
// deleting ("Sns.FriendDelete_PB") and answering ("Sns.FriendResponse_PB")
// friends, and the black list ("Sns.BlackListAdd_PB",
// "Sns.BlackListDelete_PB", "Sns.BlackListGet_PB"). The identifier forms
// convert and call the tiny-id forms with a FriendshipActionTinyIdImpl,
// which turns the results' tiny ids back into identifiers.
#include <map>
#include <memory>
#include <utility>

#include "CirrelSnsBlackListAdd.pb.h"
#include "CirrelSnsBlackListDelete.pb.h"
#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "CirrelSnsFriendDelete.pb.h"
#include "CirrelSnsFriendResponse.pb.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/friendship_manager/FriendshipAdapters.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/pbgen/commands/RelationPaging.h"

namespace imcore {

namespace friend_relations {

namespace friend_add = Corvane::Cirrel::Sns::FriendAdd;
namespace friend_delete = Corvane::Cirrel::Sns::FriendDelete;
namespace friend_response = Corvane::Cirrel::Sns::FriendResponse;
namespace black_add = Corvane::Cirrel::Sns::BlackListAdd;
namespace black_delete = Corvane::Cirrel::Sns::BlackListDelete;
namespace black_get = Corvane::Cirrel::Sns::BlackListGet;

constexpr const char* kCmdFriendAdd = "Sns.FriendAdd_PB";
constexpr const char* kCmdFriendDelete = "Sns.FriendDelete_PB";
constexpr const char* kCmdFriendResponse = "Sns.FriendResponse_PB";
constexpr const char* kCmdBlackListAdd = "Sns.BlackListAdd_PB";
constexpr const char* kCmdBlackListDelete = "Sns.BlackListDelete_PB";
constexpr const char* kCmdBlackListGet = "Sns.BlackListGet_PB";
constexpr const char* kAddSourceUnknown = "AddSource_Type_Unknow";
constexpr const char* kDeleteSingle = "Delete_Type_Single";
constexpr const char* kDeleteBoth = "Delete_Type_Both";
constexpr FriendDeleteType kDeleteKindSingle = 1;
constexpr FriendDeleteType kDeleteKindBoth = 2;
constexpr int kErrUserNotExist = 6011;
constexpr const char* kTextUserNotExist = "user not exist";
// The result of an add for a user without a tiny id.
constexpr uint64_t kResultNoTinyId = 10000;
constexpr uint64_t kBlackListPageSize = 1000;

std::vector<std::string> IdentifiersOf(const std::vector<FriendProfile>& profiles) {
  std::vector<std::string> ids;
  for (const FriendProfile& profile : profiles) ids.push_back(profile.identifier);
  return ids;
}

// A private copy of the records with the tiny ids that were resolved (0
// for the others).
std::vector<FriendProfile> WithTinyIds(const std::vector<FriendProfile>& profiles,
                                       const std::vector<ZELUser>& found) {
  std::map<std::string, uint64_t> byIdentifier;
  for (const ZELUser& account : found) byIdentifier.emplace(account.identifier, account.tinyid);
  std::vector<FriendProfile> copy = profiles;
  for (FriendProfile& profile : copy) {
    auto it = byIdentifier.find(profile.identifier);
    profile.tinyId = it == byIdentifier.end() ? 0 : it->second;
  }
  return copy;
}

// The reply of the commands that answer one result per user: the entries
// go to the adapter's list (after `each` saw them), then to its OnSuccess.
template <class Rsp>
void SendWithResults(const std::string& owner, const char* command, const std::string& body,
                     IFriendshipActionCallback* adapter,
                     std::function<void(const FriendProfile&)> each = {}) {
  friendship_frame::Send<Rsp>(
      owner, command, body, false,
      friendship_frame::AnswerTo<Rsp>(command, adapter, [adapter, each](Rsp& rsp) {
        for (const auto& item : rsp.rpt_msg_result_item()) {
          FriendProfile entry;
          entry.tinyId = item.uint64_tinyid();
          entry.resultCode = item.uint64_result_code();
          if (each) each(entry);
          adapter->profiles.push_back(std::move(entry));
        }
        adapter->OnSuccess(adapter->profiles);
      }));
}

}  // namespace friend_relations

bool FriendshipManager::AddFriend(const Profiles& requests, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace fr = friend_relations;
  const std::string owner = identifier_;
  friendship_frame::Convert(owner, fr::IdentifiersOf(requests), "AddFriend", cb,
              [this, owner, requests, cb](const std::vector<ZELUser>& found) {
                if (found.empty()) {
                  IMCORE_LOGI("AddFriend user not exist");
                  cb->OnError(fr::kErrUserNotExist, fr::kTextUserNotExist);
                  return;
                }
                AddFriendByTinyId(fr::WithTinyIds(requests, found),
                                  new FriendshipActionTinyIdImpl(owner, cb));
              });
  return true;
}

bool FriendshipManager::AddFriendByTinyId(const Profiles& requests,
                                          IFriendshipActionCallback* cb) {
  namespace ff = friendship_frame;
  namespace fr = friend_relations;
  fr::friend_add::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (const FriendProfile& request : requests) {
    if (request.tinyId == 0) {
      FriendProfile unresolved;
      unresolved.identifier = request.identifier;
      unresolved.resultCode = fr::kResultNoTinyId;
      cb->profiles.push_back(std::move(unresolved));
      continue;
    }
    auto* item = req.add_rpt_msg_add_friend_item();
    item->set_uint64_tinyid(request.tinyId);
    if (!request.remark.empty()) item->set_str_remark(request.remark);
    if (!request.friendGroups.empty()) item->set_str_group_name(request.friendGroups.front());
    item->set_str_add_source(request.addSource.empty() ? fr::kAddSourceUnknown
                                                       : request.addSource);
    if (!request.addWording.empty()) item->set_str_add_wording(request.addWording);
  }
  std::string body;
  if (!ff::Serialise(req, "AddFriendByTinyId", cb, &body)) return false;
  fr::SendWithResults<fr::friend_add::RspBody>(
      identifier_, fr::kCmdFriendAdd, body, cb, [this](const FriendProfile& entry) {
        if (entry.resultCode == 0) MergeIntoFriendList(entry);
      });
  return true;
}

bool FriendshipManager::DelFriend(FriendDeleteType type, const Profiles& users,
                                  IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace fr = friend_relations;
  if (FriendshipProxy* proxy = EnabledProxy()) {
    cb = proxy->GetDelFriendCB(type, users, cb);
  }
  const std::string owner = identifier_;
  friendship_frame::Convert(owner, fr::IdentifiersOf(users), "DelFriend", cb,
              [this, owner, type, users, cb](const std::vector<ZELUser>& found) {
                DelFriendByTinyId(type, fr::WithTinyIds(users, found),
                                  new FriendshipActionTinyIdImpl(owner, cb));
              });
  return true;
}

bool FriendshipManager::DelFriendByTinyId(FriendDeleteType type, const Profiles& users,
                                          IFriendshipActionCallback* cb) {
  namespace ff = friendship_frame;
  namespace fr = friend_relations;
  fr::friend_delete::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (const FriendProfile& user : users) req.add_rpt_uint64_to_tinyid(user.tinyId);
  if (type == fr::kDeleteKindSingle) req.set_str_delete_type(fr::kDeleteSingle);
  if (type == fr::kDeleteKindBoth) req.set_str_delete_type(fr::kDeleteBoth);
  std::string body;
  if (!ff::Serialise(req, "DelFriendByTinyId", cb, &body)) return false;
  fr::SendWithResults<fr::friend_delete::RspBody>(
      identifier_, fr::kCmdFriendDelete, body, cb, [this](const FriendProfile& entry) {
        if (entry.resultCode == 0) RemoveFromFriendList(entry);
      });
  return true;
}

bool FriendshipManager::DoResponse(const Profiles& responses, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace fr = friend_relations;
  if (FriendshipProxy* proxy = EnabledProxy()) {
    cb = proxy->GetDoResponseCB(responses, cb);
  }
  const std::string owner = identifier_;
  friendship_frame::Convert(owner, fr::IdentifiersOf(responses), "DoResponse", cb,
              [this, owner, responses, cb](const std::vector<ZELUser>& found) {
                DoResponseByTinyId(fr::WithTinyIds(responses, found),
                                   new FriendshipActionTinyIdImpl(owner, cb));
              });
  return true;
}

bool FriendshipManager::DoResponseByTinyId(const Profiles& responses,
                                           IFriendshipActionCallback* cb) {
  namespace ff = friendship_frame;
  namespace fr = friend_relations;
  fr::friend_response::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (const FriendProfile& response : responses) {
    auto* item = req.add_rpt_msg_response_friend_item();
    item->set_uint64_tinyid(response.tinyId);
    if (!response.remark.empty()) item->set_str_remark(response.remark);
    item->set_str_response_action(response.responseAction);
  }
  std::string body;
  if (!ff::Serialise(req, "DoResponseByTinyId", cb, &body)) return false;
  fr::SendWithResults<fr::friend_response::RspBody>(identifier_, fr::kCmdFriendResponse, body,
                                                    cb);
  return true;
}

bool FriendshipManager::AddBlackList(const Ids& users, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace fr = friend_relations;
  if (FriendshipProxy* proxy = EnabledProxy()) {
    cb = proxy->GetAddBlackList(users, cb);
  }
  const std::string owner = identifier_;
  friendship_frame::Convert(owner, users, "AddBlackList", cb,
              [this, owner, cb](const std::vector<ZELUser>& found) {
                std::vector<uint64_t> tinyids;
                for (const ZELUser& account : found) tinyids.push_back(account.tinyid);
                AddBlackListByTinyId(tinyids, new FriendshipActionTinyIdImpl(owner, cb));
              });
  return true;
}

bool FriendshipManager::AddBlackListByTinyId(const std::vector<uint64_t>& tinyids,
                                             IFriendshipActionCallback* cb) {
  namespace ff = friendship_frame;
  namespace fr = friend_relations;
  fr::black_add::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (uint64_t tinyid : tinyids) req.add_rpt_uint64_to_tinyid(tinyid);
  std::string body;
  if (!ff::Serialise(req, "AddBlackListByTinyId", cb, &body)) return false;
  fr::SendWithResults<fr::black_add::RspBody>(identifier_, fr::kCmdBlackListAdd, body, cb);
  return true;
}

bool FriendshipManager::DelBlackList(const Ids& users, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace fr = friend_relations;
  const std::string owner = identifier_;
  friendship_frame::Convert(owner, users, "DelBlackList", cb,
              [this, owner, cb](const std::vector<ZELUser>& found) {
                std::vector<uint64_t> tinyids;
                for (const ZELUser& account : found) tinyids.push_back(account.tinyid);
                DelBlackListByTinyId(tinyids, new FriendshipActionTinyIdImpl(owner, cb));
              });
  return true;
}

bool FriendshipManager::DelBlackListByTinyId(const std::vector<uint64_t>& tinyids,
                                             IFriendshipActionCallback* cb) {
  namespace ff = friendship_frame;
  namespace fr = friend_relations;
  fr::black_delete::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (uint64_t tinyid : tinyids) req.add_rpt_uint64_to_tinyid(tinyid);
  std::string body;
  if (!ff::Serialise(req, "DelBlackListByTinyId", cb, &body)) return false;
  fr::SendWithResults<fr::black_delete::RspBody>(identifier_, fr::kCmdBlackListDelete, body, cb);
  return true;
}

bool FriendshipManager::GetBlackList(IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  return GetBlackListByTinyId(new FriendshipActionTinyIdImpl(identifier_, cb), 0);
}

bool FriendshipManager::GetBlackListByTinyId(IFriendshipActionCallback* cb, uint64_t start) {
  return SendBlackListPage(cb, std::make_shared<BlackListPager>(), start);
}

bool FriendshipManager::SendBlackListPage(IFriendshipActionCallback* cb,
                                          std::shared_ptr<BlackListPager> pager, uint64_t start) {
  namespace ff = friendship_frame;
  namespace fr = friend_relations;
  fr::black_get::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  req.set_uint64_start_index(start);
  req.set_uint64_num_per_page(fr::kBlackListPageSize);
  std::string body;
  if (!ff::Serialise(req, "GetBlackListByTinyId", cb, &body)) return false;
  ff::Send<fr::black_get::RspBody>(
      identifier_, fr::kCmdBlackListGet, body, false,
      ff::AnswerTo<fr::black_get::RspBody>(
          fr::kCmdBlackListGet, cb, [this, cb, pager](fr::black_get::RspBody& rsp) {
            for (const auto& item : rsp.rpt_msg_black_list_item()) {
              FriendProfile entry;
              entry.tinyId = item.uint64_tinyid();
              cb->profiles.push_back(std::move(entry));
            }
            switch (pager->onReply(rsp.uint64_next_start_index())) {
              case PageStep::Next:
                SendBlackListPage(cb, pager, pager->startIndex());
                return;
              case PageStep::Stalled:
                cb->OnError(kErrPagingStalled, kTextPagingStalled);
                return;
              default:
                cb->OnSuccess(cb->profiles);
                return;
            }
          }));
  return true;
}

}  // namespace imcore
