// The friendship manager's request frame and its profile operations:
// "Profile.PortraitSet_PB", "Profile.PortraitGet_PB", "Sns.FriendGetList_PB"
// and "Sns.FriendUpdate_PB".
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsFriendUpdate.pb.h"
#include "imkit/imcore/src/Closure.h"
#include "imkit/imcore/src/CoreErrors.h"
#include "imkit/imcore/src/ErrorConverter.h"
#include "imkit/imcore/src/IMCoreCtx.h"
#include "imkit/imcore/src/IdCvt.h"
#include "imkit/imcore/src/Logger.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "imkit/imcore/src/friendship_manager/FriendshipAdapters.h"
#include "imkit/imcore/src/friendship_manager/FriendshipManager.h"
#include "imkit/imcore/src/friendship_manager_task/FriendGroupTasks.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_proxy/FriendshipProxy.h"
#include "imkit/imcore/src/pbgen/commands/RelationReply.h"

namespace imcore {

namespace friendship_frame {

namespace portrait_set = Corvane::Cirrel::Profile::PortraitSet;
namespace portrait_get = Corvane::Cirrel::Profile::PortraitGet;
namespace friend_get_list = Corvane::Cirrel::Sns::FriendGetList;
namespace friend_update = Corvane::Cirrel::Sns::FriendUpdate;

constexpr const char* kCmdPortraitSet = "Profile.PortraitSet_PB";
constexpr const char* kCmdPortraitGet = "Profile.PortraitGet_PB";
constexpr const char* kCmdFriendGetList = "Sns.FriendGetList_PB";
constexpr const char* kCmdFriendUpdate = "Sns.FriendUpdate_PB";
constexpr int kErrUserNotExist = 6011;
constexpr const char* kTextUserNotExist = "user does not exist";
constexpr uint32_t kFieldNick = 1;
constexpr uint32_t kFieldAllowType = 2;

// The tags that the flag bits ask for, in request order; relation tags are
// asked for by friend reads only.
struct FlagTag {
  uint64_t flag;
  const char* tag;
  bool relation;
};
constexpr FlagTag kFlagTags[] = {
    {kProfileFlagNick, kTagProfileNick, false},
    {kProfileFlagAllowType, kTagProfileAllowType, false},
    {kProfileFlagFaceUrl, kTagProfileImage, false},
    {kProfileFlagSelfSignature, kTagProfileSelfSignature, false},
    {kProfileFlagGroup, kTagSnsGroup, true},
    {kProfileFlagRemark, kTagSnsRemark, true},
};


// The tags of a read: the flagged ones, then the custom keys in key order.
// A user read skips relation tags and relation custom keys and refuses a
// key of neither prefix (false); a friend read takes every key unchecked.
bool ReadTags(const GetProfileOption& option, bool friendRead,
              google::protobuf::RepeatedPtrField<std::string>* tags) {
  for (const FlagTag& entry : kFlagTags) {
    if ((option.flags & entry.flag) == 0 || (entry.relation && !friendRead)) continue;
    tags->Add(entry.tag);
  }
  for (const auto& [key, unused] : option.customTags) {
    if (friendRead || IsProfileCustomTag(key)) {
      tags->Add(std::string(key));
    } else if (!IsSNSCustomTag(key)) {
      return false;
    }
  }
  return true;
}

}  // namespace friendship_frame

bool IsProfileCustomTag(const std::string& key) {
  return friendship_frame::StartsWith(key, kTagProfileCustomPrefix);
}

bool IsSNSCustomTag(const std::string& key) {
  return friendship_frame::StartsWith(key, kTagSnsCustomPrefix);
}

bool FriendshipManager::ReportServerError(const std::string& command, uint32_t code,
                                          const std::string& text, IFriendshipCallback* cb) {
  return friendship_frame::ReportTo(command, code, text, cb);
}
bool FriendshipManager::ReportServerError(const std::string& command, uint32_t code,
                                          const std::string& text, IFriendshipActionCallback* cb) {
  return friendship_frame::ReportTo(command, code, text, cb);
}
bool FriendshipManager::ReportServerError(const std::string& command, uint32_t code,
                                          const std::string& text,
                                          IFriendshipProxyActionCallback* cb) {
  return friendship_frame::ReportTo(command, code, text, cb);
}
bool FriendshipManager::ReportServerError(const std::string& command, uint32_t code,
                                          const std::string& text,
                                          IFriendshipGetFriendV2Callback* cb) {
  return friendship_frame::ReportTo(command, code, text, cb);
}
bool FriendshipManager::ReportServerError(const std::string& command, uint32_t code,
                                          const std::string& text,
                                          IFriendshipPendencyCallback* cb) {
  return friendship_frame::ReportTo(command, code, text, cb);
}
bool FriendshipManager::ReportServerError(const std::string& command, uint32_t code,
                                          const std::string& text,
                                          IFriendshipGetFutureCallback* cb) {
  return friendship_frame::ReportTo(command, code, text, cb);
}

bool FriendshipManager::SetProfile(uint32_t field, const std::string& value, uint32_t,
                                   IFriendshipCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  const char* tag = field == ff::kFieldNick        ? kTagProfileNick
                    : field == ff::kFieldAllowType ? kTagProfileAllowType
                                                   : nullptr;
  if (tag == nullptr) return false;
  ff::portrait_set::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  auto* item = req.add_rpt_msg_profile_item();
  item->set_str_tag(tag);
  item->set_bytes_value(value);
  std::string body;
  if (!ff::Serialise(req, "SetProfile", cb, &body)) return true;
  ff::Send<ff::portrait_set::RspBody>(
      identifier_, ff::kCmdPortraitSet, body, false,
      ff::AnswerTo<ff::portrait_set::RspBody>(
          ff::kCmdPortraitSet, cb, [cb](ff::portrait_set::RspBody&) { cb->OnSuccess(); }));
  return true;
}

bool FriendshipManager::SetProfile(const SetProfileOption& option, IFriendshipCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  ff::portrait_set::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  auto add = [&req](const std::string& tag, const std::string& value) {
    auto* item = req.add_rpt_msg_profile_item();
    item->set_str_tag(tag);
    item->set_bytes_value(value);
  };
  if (option.flags & kProfileFlagNick) add(kTagProfileNick, option.nickname);
  if (option.flags & kProfileFlagAllowType) add(kTagProfileAllowType, option.allowType);
  if (option.flags & kProfileFlagFaceUrl) add(kTagProfileImage, option.faceURL);
  if (option.flags & kProfileFlagSelfSignature) {
    add(kTagProfileSelfSignature, option.selfSignature);
  }
  for (const auto& [key, value] : option.customInfo) add(key, value);
  std::string body;
  if (!ff::Serialise(req, "SetProfile", cb, &body)) return true;
  IMCORE_LOGD("cmd: Profile.PortraitSet_PB|req: %s", BytesToHexString(body).c_str());
  return SetProfileReq(body, cb);
}

bool FriendshipManager::SetProfileReq(const std::string& body, IFriendshipCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  ff::Send<ff::portrait_set::RspBody>(
      identifier_, ff::kCmdPortraitSet, body, true,
      ff::AnswerTo<ff::portrait_set::RspBody>(
          ff::kCmdPortraitSet, cb, [cb](ff::portrait_set::RspBody&) { cb->OnSuccess(); }));
  return true;
}

bool FriendshipManager::SetSnsProfile(const std::vector<SNSProfileItem>& items,
                                      IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  if (FriendshipProxy* proxy = EnabledProxy()) cb = proxy->GetSetSnsProfileCB(items, cb);
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(identifier_);
  std::vector<ZELUser> users;
  for (const SNSProfileItem& item : items) {
    if (!item.identifier.empty())
      users.push_back(ff::AccountOf(user->GetSelfUser(), item.identifier));
  }
  const std::string owner = identifier_;
  user->GetIdCvt()->UserIdToTinyId(
      users,
      [owner, items, cb](const std::vector<ZELUser>& found) {
        std::map<std::string, uint64_t> tinyids;
        for (const ZELUser& account : found) tinyids.emplace(account.identifier, account.tinyid);
        ff::friend_update::ReqBody req;
        req.set_uint64_from_tinyid(ff::OwnTinyId(owner));
        for (const SNSProfileItem& item : items) {
          auto it = tinyids.find(item.identifier);
          if (item.identifier.empty() || it == tinyids.end() || it->second == 0) continue;
          auto* update = req.add_rpt_msg_update_item();
          update->set_uint64_tinyid(it->second);
          for (const auto* values : {&item.standardTags, &item.customTags}) {
            for (const auto& [tag, value] : *values) {
              auto* sns = update->add_rpt_msg_sns_item();
              sns->set_str_tag(tag);
              sns->set_bytes_value(value);
            }
          }
        }
        std::string body;
        if (!ff::Serialise(req, "SetSnsProfile", cb, &body)) return;
        auto* adapter = new FriendshipActionTinyIdImpl(owner, cb);
        IMCORE_LOGD("cmd: %s|req: %s", ff::kCmdFriendUpdate, BytesToHexString(body).c_str());
        ff::Handlers<ff::friend_update::RspBody> handlers =
            ff::AnswerTo<ff::friend_update::RspBody>(
                ff::kCmdFriendUpdate, static_cast<IFriendshipActionCallback*>(adapter),
                [adapter](ff::friend_update::RspBody& rsp) {
                  for (const auto& result : rsp.rpt_msg_result_item()) {
                    FriendProfile profile;
                    profile.tinyId = result.uint64_tinyid();
                    profile.resultCode = result.uint64_result_code();
                    adapter->profiles.push_back(std::move(profile));
                  }
                  adapter->OnSuccess(adapter->profiles);
                });
        // Without a reply the caller hears the transport's failure itself.
        handlers.transportFail = [adapter, cb](int code, const std::string& text) {
          delete adapter;
          cb->OnError(code, text);
        };
        ff::Send(owner, ff::kCmdFriendUpdate, body, true, std::move(handlers));
      },
      [cb](int code, const std::string& text) {
        IMCORE_LOGI("SetSnsProfile UserIdToTinyId failed:%d", code);
        cb->OnError(code, text);
      });
  return true;
}

namespace friendship_frame {

// The identifier half of both reads: converts, then hands the tiny ids to
// `byTinyId` with a tiny-id adapter for the caller's callback.
void ConvertThenRead(const std::string& owner, const std::vector<std::string>& identifiers,
                     const GetProfileOption& option, IFriendshipActionCallback* cb,
                     std::function<void(const std::vector<uint64_t>&, const GetProfileOption&,
                                        IFriendshipActionCallback*)>
                         byTinyId) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
  std::vector<ZELUser> users;
  // Identifiers end at their first zero byte; empty ones are kept.
  for (const std::string& id : identifiers) {
    users.push_back(AccountOf(user->GetSelfUser(), std::string(id.c_str())));
  }
  user->GetIdCvt()->UserIdToTinyId(
      users,
      [owner, option, cb, byTinyId](const std::vector<ZELUser>& found) {
        std::vector<uint64_t> tinyids;
        for (const ZELUser& account : found) tinyids.push_back(account.tinyid);
        if (tinyids.empty()) {
          cb->OnError(kErrUserNotExist, kTextUserNotExist);
          return;
        }
        byTinyId(tinyids, option, new FriendshipActionTinyIdImpl(owner, cb));
      },
      [cb](int code, const std::string& text) {
        IMCORE_LOGI("GetProfile UserIdToTinyId failed:%d", code);
        cb->OnError(code, text);
      });
}

// Fills the callback's profiles from the user items of a profile reply and
// answers it.
template <class Rsp, class Items, class TagsOf, class ValuesOf>
void AnswerProfiles(const std::string& command, Rsp& rsp, const Items& items, TagsOf tagsOf,
                    ValuesOf valuesOf, bool friendRead, IFriendshipActionCallback* cb) {
  for (const auto& item : items) {
    FriendProfile profile;
    profile.tinyId = item.uint64_tinyid();
    for (const auto& tag : tagsOf(item)) {
      ApplyTag(profile, tag.str_tag(), tag.bytes_value(), valuesOf(tag), friendRead);
    }
    cb->profiles.push_back(std::move(profile));
  }
  LogInvalidTinyIds(command, rsp);
  cb->OnSuccess(cb->profiles);
}

}  // namespace friendship_frame

bool FriendshipManager::GetProfile(const Ids& users, const GetProfileOption& option,
                                   IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  friendship_frame::ConvertThenRead(
      identifier_, users, option, cb,
      [this](const std::vector<uint64_t>& tinyids, const GetProfileOption& copied,
             IFriendshipActionCallback* adapter) { GetProfileByTinyId(tinyids, copied, adapter); });
  return true;
}

bool FriendshipManager::GetFriendProfile(const Ids& users, const GetProfileOption& option,
                                         IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  for (const auto& [key, unused] : option.customTags) {
    if (IsProfileCustomTag(key) || IsSNSCustomTag(key)) continue;
    cb->OnError(kErrInvalidParameters, ff::kTextBadCustomKey);
    return true;
  }
  ff::ConvertThenRead(
      identifier_, users, option, cb,
      [this](const std::vector<uint64_t>& tinyids, const GetProfileOption& copied,
             IFriendshipActionCallback* adapter) { GetFriendByTinyId(tinyids, copied, adapter); });
  return true;
}

bool FriendshipManager::GetProfileByTinyId(const std::vector<uint64_t>& tinyids,
                                           const GetProfileOption& option,
                                           IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  ff::portrait_get::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (uint64_t tinyid : tinyids) req.add_rpt_uint64_to_tinyid(tinyid);
  if (!ff::ReadTags(option, false, req.mutable_rpt_str_tag())) {
    cb->OnError(kErrInvalidParameters, ff::kTextBadCustomKey);
    return true;
  }
  std::string body;
  if (!ff::Serialise(req, "GetProfileByTinyId", cb, &body)) return true;
  IMCORE_LOGD("req: %s", BytesToHexString(body).c_str());
  return GetProfileReq(body, cb);
}

bool FriendshipManager::GetFriendByTinyId(const std::vector<uint64_t>& tinyids,
                                          const GetProfileOption& option,
                                          IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  ff::friend_get_list::ReqBody req;
  req.set_uint64_from_tinyid(ff::OwnTinyId(identifier_));
  for (uint64_t tinyid : tinyids) req.add_rpt_uint64_to_tinyid(tinyid);
  ff::ReadTags(option, true, req.mutable_rpt_str_tag());
  std::string body;
  if (!ff::Serialise(req, "GetFriendByTinyId", cb, &body)) return true;
  IMCORE_LOGD("req: %s", BytesToHexString(body).c_str());
  return GetFriendReq(body, cb);
}

bool FriendshipManager::GetProfileReq(const std::string& body, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  using Rsp = ff::portrait_get::RspBody;
  ff::Send<Rsp>(
      identifier_, ff::kCmdPortraitGet, body, true,
      ff::AnswerTo<Rsp>(ff::kCmdPortraitGet, cb, [cb](Rsp& rsp) {
        ff::AnswerProfiles(
            ff::kCmdPortraitGet, rsp, rsp.rpt_msg_user_profile_item(),
            [](const auto& item) -> const auto& { return item.rpt_msg_profile_item(); },
            [](const auto&) {
              return static_cast<const google::protobuf::RepeatedPtrField<std::string>*>(nullptr);
            },
            false, cb);
      }));
  return true;
}

bool FriendshipManager::GetFriendReq(const std::string& body, IFriendshipActionCallback* cb) {
  if (cb == nullptr) return false;  // nobody to answer
  namespace ff = friendship_frame;
  using Rsp = ff::friend_get_list::RspBody;
  ff::Send<Rsp>(
      identifier_, ff::kCmdFriendGetList, body, true,
      ff::AnswerTo<Rsp>(ff::kCmdFriendGetList, cb, [cb](Rsp& rsp) {
        ff::AnswerProfiles(
            ff::kCmdFriendGetList, rsp, rsp.rpt_msg_info_item(),
            [](const auto& item) -> const auto& { return item.rpt_msg_sns_profile_item(); },
            [](const auto& tag) { return &tag.rpt_bytes_value(); }, true, cb);
      }));
  return true;
}

}  // namespace imcore
