// The access point's profile and relation commands: own profile tags
// ("Profile.PortraitSet_PB"), users' profiles ("Profile.PortraitGet_PB"),
// friends' profiles with their relation fields ("Sns.FriendGetList_PB"),
// the paged friend list ("Sns.FriendGetAll_PB"), relation checks
// ("Sns.FriendCheck_PB"),
// relation fields ("Sns.FriendUpdate_PB") and friend groups
// ("Sns.GroupAdd_PB", "Sns.GroupDelete_PB", "Sns.GroupGet_PB",
// "Sns.GroupUpdate_PB"), and the relation changes: adding, deleting and
// answering friends ("Sns.FriendAdd_PB", "Sns.FriendDelete_PB",
// "Sns.FriendResponse_PB") and the black list ("Sns.BlackListAdd_PB",
// "Sns.BlackListDelete_PB", "Sns.BlackListGet_PB"), the lists of users who
// may become friends ("Sns.PendencyGet_PB", "Sns.PendencyReport_PB",
// "Sns.RecommendReport_PB", "Sns.PendencyDelete_PB",
// "Sns.RecommendDelete_PB", "Sns.DecideDelete_PB", "Sns.FutureFriendGet_PB")
// and the nickname search ("Profile.SearchByNick_PB"), whose changes reach
// the accounts they concern as relation notices. Each account's record is
// kept by its tiny id; a request speaks for the account of its frame only.
#include <algorithm>
#include <atomic>

#include "CirrelSnsBlackListAdd.pb.h"
#include "CirrelSnsBlackListDelete.pb.h"
#include "CirrelSnsBlackListGet.pb.h"
#include "CirrelSnsFriendAdd.pb.h"
#include "CirrelSnsFriendDelete.pb.h"
#include "CirrelSnsFriendResponse.pb.h"
#include "CirrelProfilePortraitGet.pb.h"
#include "CirrelProfilePortraitSet.pb.h"
#include "CirrelSnsFriendCheck.pb.h"
#include "CirrelSnsFriendGetAll.pb.h"
#include "CirrelSnsFriendGetList.pb.h"
#include "CirrelSnsFriendUpdate.pb.h"
#include "CirrelSnsGroupAdd.pb.h"
#include "CirrelSnsGroupDelete.pb.h"
#include "CirrelSnsGroupGet.pb.h"
#include "CirrelSnsGroupUpdate.pb.h"
#include "CirrelProfileSearchByNick.pb.h"
#include "CirrelSnsDecideDelete.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsPendencyDelete.pb.h"
#include "CirrelSnsPendencyGet.pb.h"
#include "CirrelSnsPendencyReport.pb.h"
#include "CirrelSnsRecommendDelete.pb.h"
#include "CirrelSnsRecommendReport.pb.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_subtype_0x20.pb.h"
#include "imsvc_msg_subtype_0x21.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ImServerImpl.h"
#include "platform/Clock.h"
#include "testnet/imserver/ServerMessages.h"

namespace testnet {

namespace relation_handlers {

namespace portrait_set = Corvane::Cirrel::Profile::PortraitSet;
namespace portrait_get = Corvane::Cirrel::Profile::PortraitGet;
namespace friend_get_list = Corvane::Cirrel::Sns::FriendGetList;
namespace friend_update = Corvane::Cirrel::Sns::FriendUpdate;
namespace friend_get_all = Corvane::Cirrel::Sns::FriendGetAll;
namespace friend_check = Corvane::Cirrel::Sns::FriendCheck;
namespace group_add = Corvane::Cirrel::Sns::GroupAdd;
namespace group_delete = Corvane::Cirrel::Sns::GroupDelete;
namespace group_get = Corvane::Cirrel::Sns::GroupGet;
namespace group_update = Corvane::Cirrel::Sns::GroupUpdate;
namespace friend_add = Corvane::Cirrel::Sns::FriendAdd;
namespace friend_delete = Corvane::Cirrel::Sns::FriendDelete;
namespace friend_response = Corvane::Cirrel::Sns::FriendResponse;
namespace black_add = Corvane::Cirrel::Sns::BlackListAdd;
namespace black_delete = Corvane::Cirrel::Sns::BlackListDelete;
namespace black_get = Corvane::Cirrel::Sns::BlackListGet;
namespace relation_notice = corvane::im::im_service::msg_subtype_0x20;
namespace profile_notice = corvane::im::im_service::msg_subtype_0x21;
namespace notice_push = corvane::im::im_service::msg_push;

constexpr const char* kCmdPortraitSet = "Profile.PortraitSet_PB";
constexpr const char* kCmdPortraitGet = "Profile.PortraitGet_PB";
constexpr const char* kCmdFriendGetList = "Sns.FriendGetList_PB";
constexpr const char* kCmdFriendUpdate = "Sns.FriendUpdate_PB";
constexpr const char* kCmdFriendGetAll = "Sns.FriendGetAll_PB";
constexpr const char* kCmdFriendCheck = "Sns.FriendCheck_PB";
constexpr const char* kGetAllTypeYes = "GetAll_Type_YES";
constexpr const char* kCheckSingle = "CheckResult_Type_Singal";
constexpr const char* kRelationNone = "CheckResult_Type_NoRelation";
constexpr const char* kRelationAWithB = "CheckResult_Type_AWithB";
constexpr const char* kRelationBWithA = "CheckResult_Type_BWithA";
constexpr const char* kRelationBoth = "CheckResult_Type_BothWay";
constexpr const char* kCmdGroupAdd = "Sns.GroupAdd_PB";
constexpr const char* kCmdGroupDelete = "Sns.GroupDelete_PB";
constexpr const char* kCmdGroupGet = "Sns.GroupGet_PB";
constexpr const char* kCmdGroupUpdate = "Sns.GroupUpdate_PB";
constexpr const char* kCmdFriendAdd = "Sns.FriendAdd_PB";
constexpr const char* kCmdFriendDelete = "Sns.FriendDelete_PB";
constexpr const char* kCmdFriendResponse = "Sns.FriendResponse_PB";
constexpr const char* kCmdBlackListAdd = "Sns.BlackListAdd_PB";
constexpr const char* kCmdBlackListDelete = "Sns.BlackListDelete_PB";
constexpr const char* kCmdBlackListGet = "Sns.BlackListGet_PB";
constexpr const char* kCmdNoticePush = "im_open_push.msg_push";
constexpr const char* kTagAllowType = "Tag_Profile_IM_AllowType";
constexpr const char* kAllowNeedConfirm = "AllowType_Type_NeedConfirm";
constexpr const char* kAllowDenyAny = "AllowType_Type_DenyAny";
constexpr const char* kDeleteBoth = "Delete_Type_Both";
constexpr const char* kResponseAgree = "Response_Action_Agree";
constexpr const char* kResponseAgreeAndAdd = "Response_Action_AgreeAndAdd";
constexpr const char* kResponseReject = "Response_Action_Reject";
constexpr uint32_t kSubTypeRelationNotice = 0x20;
constexpr uint32_t kSubTypeProfileNotice = 0x21;
constexpr uint32_t kNoticeFriendsAdded = 1;
constexpr uint32_t kNoticeFriendsDeleted = 2;
constexpr uint32_t kNoticeRequestsAdded = 3;
constexpr uint32_t kNoticeRelationFields = 8;
constexpr uint32_t kNoticeProfileChanged = 1;
constexpr const char* kStatusOk = "OK";
constexpr const char* kStatusFail = "Fail";
constexpr const char* kTagRemark = "Tag_SNS_IM_Remark";
constexpr const char* kTagGroup = "Tag_SNS_IM_Group";
constexpr const char* kSnsCustomPrefix = "Tag_SNS_Custom_";
constexpr const char* kNeedFriendYes = "Need_Friend_Type_Yes";
constexpr const char* kUpdateAdd = "Update_Type_Add";
constexpr const char* kUpdateDelete = "Update_Type_Delete";
// Per-user result codes: not a friend, no such group, unknown update type.
constexpr uint64_t kResultNotFriend = 30001;
constexpr uint64_t kResultNoGroup = 30002;
constexpr uint64_t kResultBadUpdate = 30003;
constexpr uint64_t kResultUnknownUser = 30004;
// Adding: the target takes no requests (or black-listed the requester);
// the target must agree first (the request waits); answering: no such
// request, or an action word that is not one of the three.
constexpr uint64_t kResultAddRefused = 30005;
constexpr uint64_t kResultAddPending = 30006;
constexpr uint64_t kResultNoRequest = 30007;
constexpr uint64_t kResultBadAction = 30008;

// Refusals of a whole request.
constexpr uint64_t kCodeWrongSender = 30010;
constexpr uint64_t kCodeGroupUnknown = 30011;
constexpr uint64_t kCodeBadListType = 30012;

bool HasPrefix(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

template <class Rsp>
void FillTrailer(Rsp& rsp, const std::string& status, uint64_t code, const std::string& info,
                 const std::string& display) {
  if constexpr (requires { rsp.set_str_action_status(status); }) {
    rsp.set_str_action_status(status);
    if (status == kStatusOk) return;
    rsp.set_str_error_info(info);
    rsp.set_str_error_display(display);
  } else {
    rsp.set_bytes_action_status(status);
    if (status == kStatusOk) return;
    rsp.set_bytes_error_info(info);
    rsp.set_bytes_error_display(display);
  }
  rsp.set_uint64_error_code(code);
}

// The friend groups that hold `member`, in name order.
std::vector<std::string> GroupsOf(const RelationRecord& record, uint64_t member) {
  std::vector<std::string> names;
  for (const auto& [name, members] : record.friendGroups) {
    if (std::find(members.begin(), members.end(), member) != members.end()) names.push_back(name);
  }
  return names;
}

void AddMember(std::vector<uint64_t>& members, uint64_t member) {
  if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(member);
}

void RemoveMember(std::vector<uint64_t>& members, uint64_t member) {
  members.erase(std::remove(members.begin(), members.end(), member), members.end());
}


// Notices need distinct sequences and randoms: the client drops a repeat.
std::atomic<uint32_t> noticeCounter{0};

// Friends added (type 1) or deleted (type 2).
std::string RelationNoticeWithIds(uint32_t type, const std::vector<uint64_t>& tinyids) {
  relation_notice::MsgBody body;
  body.set_uint32_push_type(type);
  auto* list = type == kNoticeFriendsAdded
                   ? body.mutable_msg_friend_add_item()->mutable_rpt_uint64_tinyid()
                   : body.mutable_msg_friend_delete_item()->mutable_rpt_uint64_tinyid();
  list->Add(tinyids.begin(), tinyids.end());
  return body.SerializeAsString();
}

std::string RequestNotice(uint64_t requester, const RelationRequest& request) {
  relation_notice::MsgBody body;
  body.set_uint32_push_type(kNoticeRequestsAdded);
  auto* item = body.mutable_msg_pendency_add_item()->add_rpt_msg_pendency_item();
  item->set_uint64_tinyid(requester);
  item->set_bytes_add_source(request.source);
  item->set_bytes_add_wording(request.wording);
  return body.SerializeAsString();
}

// The relation fields of a friend (type 8): its remark and groups.
std::string RelationFieldsNotice(uint64_t tinyid, const RelationRecord& owner) {
  relation_notice::MsgBody body;
  body.set_uint32_push_type(kNoticeRelationFields);
  auto* update = body.mutable_msg_friend_update_item()->add_rpt_msg_update_item();
  update->set_uint64_tinyid(tinyid);
  auto relation = owner.friends.find(tinyid);
  auto* remark = update->add_rpt_msg_sns_item();
  remark->set_bytes_tag(kTagRemark);
  remark->set_bytes_value(relation == owner.friends.end() ? "" : relation->second.remark);
  for (const std::string& name : GroupsOf(owner, tinyid)) {
    auto* group = update->add_rpt_msg_sns_item();
    group->set_bytes_tag(kTagGroup);
    group->set_bytes_value(name);
  }
  return body.SerializeAsString();
}

// `owner` takes `other` as a friend (remark, and the friend group when
// named); false when it was a friend already.
bool AddFriendSide(RelationRecord& owner, uint64_t other, const std::string& remark,
                   const std::string& group) {
  if (owner.friends.count(other) != 0) return false;
  RelationFriend relation;
  relation.remark = remark;
  owner.friends.emplace(other, relation);
  if (!group.empty()) AddMember(owner.friendGroups[group], other);
  ++owner.friendListInfoSeq;
  return true;
}

// `owner` drops `other` from its friends and friend groups; false when it
// was no friend.
bool RemoveFriendSide(RelationRecord& owner, uint64_t other) {
  if (owner.friends.erase(other) == 0) return false;
  for (auto& [name, members] : owner.friendGroups) RemoveMember(members, other);
  ++owner.friendListInfoSeq;
  return true;
}

bool OnBlackList(const RelationRecord& owner, uint64_t other) {
  return std::find(owner.blackList.begin(), owner.blackList.end(), other) != owner.blackList.end();
}

// What a filler gets: the requesting account, its record, all records.
struct Context {
  uint64_t self = 0;
  RelationRecord& record;
  std::map<uint64_t, RelationRecord>& all;
  bool known(uint64_t tinyid, const std::map<uint64_t, ImAccountId>& accounts) const {
    return all.count(tinyid) != 0 || accounts.count(tinyid) != 0;
  }
};

// One friend entry of a friend read: the asked tags that the friend has
// (its groups as a value list, relation tags from the relation, the rest
// from the friend's own profile).
template <class Item, class Tags>
void FillFriendItem(Item& item, const Tags& tags, Context& c, uint64_t tinyid,
                    const RelationFriend& relation) {
  const RelationRecord& user = c.all[tinyid];
  item.set_uint64_tinyid(tinyid);
  for (const std::string& tag : tags) {
    if (tag == kTagGroup) {
      auto* value = item.add_rpt_msg_sns_profile_item();
      value->set_str_tag(tag);
      for (const std::string& name : GroupsOf(c.record, tinyid)) value->add_rpt_bytes_value(name);
      continue;
    }
    const std::string* found = nullptr;
    if (tag == kTagRemark) {
      found = &relation.remark;
    } else if (HasPrefix(tag, kSnsCustomPrefix)) {
      auto it = relation.snsCustom.find(tag);
      if (it != relation.snsCustom.end()) found = &it->second;
    } else {
      auto it = user.profileTags.find(tag);
      if (it != user.profileTags.end()) found = &it->second;
    }
    if (found == nullptr) continue;
    auto* value = item.add_rpt_msg_sns_profile_item();
    value->set_str_tag(tag);
    value->set_bytes_value(*found);
  }
}

// Parses the request, applies the scripted failures and the sender check,
// and lets `fill` answer.
template <class Req, class Rsp, class Fill>
std::optional<SsoReply> Answer(ImServer::Impl& server, const SsoRequestRecord& request, Fill fill) {
  Req req;
  if (!imcore::parseFramedSsoMessage(request.body, req)) {
    server.log(request.command + " body does not parse");
    return std::nullopt;
  }
  Rsp rsp;
  {
    std::lock_guard<std::mutex> lock(server.mutex);
    if (server.garbledRelations.count(request.command) != 0) return unparsableReply();
    auto failure = server.relationFailures.find(request.command);
    const uint64_t self = ImServer::Impl::tinyIdOfAccount(request.account);
    if (failure != server.relationFailures.end()) {
      const auto& t = failure->second;
      FillTrailer(rsp, t.status, t.code, t.info, t.display);
    } else if (self == 0 || req.uint64_from_tinyid() != self) {
      FillTrailer(rsp, kStatusFail, kCodeWrongSender, "sender is not the signed-in account",
                  "sender mismatch");
    } else {
      Context context{self, server.relations[self], server.relations};
      fill(req, rsp, context);
      // A filler that refused the request set its own trailer.
      if constexpr (requires { rsp.str_action_status(); }) {
        if (!rsp.has_str_action_status()) FillTrailer(rsp, kStatusOk, 0, "", "");
      } else {
        if (!rsp.has_bytes_action_status()) FillTrailer(rsp, kStatusOk, 0, "", "");
      }
    }
  }
  return framedReply(rsp);
}

}  // namespace relation_handlers

void ImServer::Impl::installRelationHandlers() {
  namespace rh = relation_handlers;
  std::lock_guard<std::mutex> lock(mutex);
  handlers[rh::kCmdPortraitSet] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::portrait_set::ReqBody, rh::portrait_set::RspBody>(
        *this, request, [this](const auto& req, auto&, rh::Context& c) {
          rh::profile_notice::MsgBody notice;
          notice.set_uint32_push_type(rh::kNoticeProfileChanged);
          notice.set_uint64_tinyid(c.self);
          for (const auto& item : req.rpt_msg_profile_item()) {
            c.record.profileTags[item.str_tag()] = item.bytes_value();
            auto* changed = notice.add_rpt_msg_profile_item();
            changed->set_bytes_tag(item.str_tag());
            changed->set_bytes_value(item.bytes_value());
          }
          const std::string content = notice.SerializeAsString();
          for (const auto& [tinyid, relation] : c.record.friends) {
            deliverRelationNotice(c.self, tinyid, rh::kSubTypeProfileNotice, content);
          }
        });
  };
  handlers[rh::kCmdPortraitGet] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::portrait_get::ReqBody, rh::portrait_get::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          for (uint64_t tinyid : req.rpt_uint64_to_tinyid()) {
            if (!c.known(tinyid, accountsByTinyId)) {
              rsp.add_rpt_uint64_invalid_tinyid(tinyid);
              continue;
            }
            const RelationRecord& user = c.all[tinyid];
            auto* item = rsp.add_rpt_msg_user_profile_item();
            item->set_uint64_tinyid(tinyid);
            for (const std::string& tag : req.rpt_str_tag()) {
              auto found = user.profileTags.find(tag);
              if (found == user.profileTags.end()) continue;
              auto* value = item->add_rpt_msg_profile_item();
              value->set_str_tag(tag);
              value->set_bytes_value(found->second);
            }
          }
        });
  };
  handlers[rh::kCmdFriendGetList] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_get_list::ReqBody, rh::friend_get_list::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          for (uint64_t tinyid : req.rpt_uint64_to_tinyid()) {
            if (tinyid == c.self) {
              // The account's own profile: no relation fields.
              rh::FillFriendItem(*rsp.add_rpt_msg_info_item(), req.rpt_str_tag(), c, tinyid,
                                 RelationFriend{});
              continue;
            }
            auto relation = c.record.friends.find(tinyid);
            if (relation == c.record.friends.end()) {
              rsp.add_rpt_uint64_invalid_tinyid(tinyid);
              continue;
            }
            rh::FillFriendItem(*rsp.add_rpt_msg_info_item(), req.rpt_str_tag(), c, tinyid,
                               relation->second);
          }
        });
  };
  handlers[rh::kCmdFriendGetAll] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_get_all::ReqBody, rh::friend_get_all::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          const RelationRecord& record = c.record;
          rsp.set_uint64_timestamp(record.friendListTimestamp);
          rsp.set_uint64_info_seq(record.friendListInfoSeq);
          rsp.set_uint64_next_start_index(0);
          const bool positioned = req.uint64_timestamp() != 0 || req.uint64_info_seq() != 0;
          if (!positioned) {
            const uint64_t start = req.uint64_start_index();
            const uint64_t end = start + friendPageSize;
            uint64_t index = 0;
            for (const auto& [tinyid, relation] : record.friends) {
              if (index >= start && index < end) {
                rh::FillFriendItem(*rsp.add_rpt_msg_info_item(), req.rpt_str_tag(), c, tinyid,
                                   relation);
              }
              ++index;
            }
            if (end < record.friends.size()) rsp.set_uint64_next_start_index(end);
            return;
          }
          const bool unchanged = req.uint64_timestamp() == record.friendListTimestamp &&
                                 req.uint64_info_seq() == record.friendListInfoSeq;
          if (friendListGetAll || !unchanged) rsp.set_str_get_all_type(rh::kGetAllTypeYes);
        });
  };
  handlers[rh::kCmdFriendCheck] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_check::ReqBody, rh::friend_check::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          const bool single = req.bytes_check_type() == rh::kCheckSingle;
          for (uint64_t tinyid : req.rpt_uint64_to_tinyid()) {
            auto* item = rsp.add_rpt_msg_check_item();
            item->set_uint64_tinyid(tinyid);
            if (!c.known(tinyid, accountsByTinyId)) {
              item->set_bytes_relation(rh::kRelationNone);
              item->set_uint64_result_code(rh::kResultUnknownUser);
              continue;
            }
            const bool aWithB = c.record.friends.count(tinyid) != 0;
            const bool bWithA = !single && c.all[tinyid].friends.count(c.self) != 0;
            item->set_bytes_relation(aWithB && bWithA ? rh::kRelationBoth
                                     : aWithB         ? rh::kRelationAWithB
                                     : bWithA         ? rh::kRelationBWithA
                                                      : rh::kRelationNone);
            item->set_uint64_result_code(0);
          }
        });
  };
  handlers[rh::kCmdFriendUpdate] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_update::ReqBody, rh::friend_update::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          for (const auto& update : req.rpt_msg_update_item()) {
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(update.uint64_tinyid());
            auto relation = c.record.friends.find(update.uint64_tinyid());
            if (relation == c.record.friends.end()) {
              result->set_uint64_result_code(rh::kResultNotFriend);
              continue;
            }
            for (const auto& item : update.rpt_msg_sns_item()) {
              if (item.str_tag() == rh::kTagRemark) {
                relation->second.remark = item.bytes_value();
              } else if (rh::HasPrefix(item.str_tag(), rh::kSnsCustomPrefix)) {
                relation->second.snsCustom[item.str_tag()] = item.bytes_value();
              }
            }
            result->set_uint64_result_code(0);
            deliverRelationNotice(c.self, c.self, rh::kSubTypeRelationNotice,
                                  rh::RelationFieldsNotice(update.uint64_tinyid(), c.record));
          }
        });
  };
  handlers[rh::kCmdGroupAdd] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::group_add::ReqBody, rh::group_add::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          for (const std::string& name : req.rpt_bytes_group_name()) c.record.friendGroups[name];
          for (uint64_t member : req.rpt_uint64_to_tinyid()) {
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(member);
            if (c.record.friends.count(member) == 0) {
              result->set_uint64_result_code(rh::kResultNotFriend);
              continue;
            }
            for (const std::string& name : req.rpt_bytes_group_name()) {
              rh::AddMember(c.record.friendGroups[name], member);
            }
            result->set_uint64_result_code(0);
          }
        });
  };
  handlers[rh::kCmdGroupDelete] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::group_delete::ReqBody, rh::group_delete::RspBody>(
        *this, request, [](const auto& req, auto&, rh::Context& c) {
          for (const std::string& name : req.rpt_bytes_group_name())
            c.record.friendGroups.erase(name);
        });
  };
  handlers[rh::kCmdGroupGet] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::group_get::ReqBody, rh::group_get::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          const bool withMembers = req.bytes_need_friend_type() == rh::kNeedFriendYes;
          auto add = [&](const std::string& name, const std::vector<uint64_t>& members) {
            auto* item = rsp.add_rpt_msg_result_item();
            item->set_bytes_group_name(name);
            item->set_uint64_user_count(members.size());
            if (withMembers) {
              for (uint64_t member : members) item->add_rpt_uint64_member_tinyid(member);
            }
          };
          if (req.rpt_bytes_group_name_size() == 0) {
            for (const auto& [name, members] : c.record.friendGroups) add(name, members);
            return;
          }
          for (const std::string& name : req.rpt_bytes_group_name()) {
            auto found = c.record.friendGroups.find(name);
            if (found != c.record.friendGroups.end()) add(found->first, found->second);
          }
        });
  };
  handlers[rh::kCmdGroupUpdate] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::group_update::ReqBody, rh::group_update::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          auto group = c.record.friendGroups.find(req.bytes_group_name());
          if (group == c.record.friendGroups.end()) {
            rh::FillTrailer(rsp, rh::kStatusFail, rh::kCodeGroupUnknown, "group does not exist",
                            "no such friend group");
            return;
          }
          for (const auto& update : req.rpt_msg_update_group_item()) {
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(update.uint64_tinyid());
            result->set_bytes_result_tag(update.bytes_update_type());
            uint64_t code = 0;
            if (update.bytes_update_type() == rh::kUpdateAdd) {
              if (c.record.friends.count(update.uint64_tinyid()) == 0) {
                code = rh::kResultNotFriend;
              } else {
                rh::AddMember(group->second, update.uint64_tinyid());
              }
            } else if (update.bytes_update_type() == rh::kUpdateDelete) {
              rh::RemoveMember(group->second, update.uint64_tinyid());
            } else {
              code = rh::kResultBadUpdate;
            }
            result->set_uint64_result_code(code);
          }
          if (!req.bytes_new_group_name().empty() && req.bytes_new_group_name() != group->first) {
            if (c.record.friendGroups.count(req.bytes_new_group_name()) != 0) {
              rh::FillTrailer(rsp, rh::kStatusFail, rh::kResultNoGroup, "group name taken",
                              "a friend group of that name exists");
              return;
            }
            std::vector<uint64_t> members = std::move(group->second);
            c.record.friendGroups.erase(group);
            c.record.friendGroups[req.bytes_new_group_name()] = std::move(members);
          }
        });
  };
  handlers[rh::kCmdFriendAdd] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_add::ReqBody, rh::friend_add::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          for (const auto& item : req.rpt_msg_add_friend_item()) {
            const uint64_t target = item.uint64_tinyid();
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(target);
            if (target == c.self || !c.known(target, accountsByTinyId)) {
              result->set_uint64_result_code(rh::kResultUnknownUser);
              continue;
            }
            RelationRecord& other = c.all[target];
            auto allow = other.profileTags.find(rh::kTagAllowType);
            const std::string allowType = allow == other.profileTags.end() ? "" : allow->second;
            if (allowType == rh::kAllowDenyAny || rh::OnBlackList(other, c.self) ||
                rh::OnBlackList(c.record, target)) {
              result->set_uint64_result_code(rh::kResultAddRefused);
              continue;
            }
            if (c.record.friends.count(target) != 0) {
              result->set_uint64_result_code(0);  // a friend already
              continue;
            }
            if (allowType == rh::kAllowNeedConfirm) {
              RelationRequest pending{item.str_add_wording(), item.str_add_source(),
                                      item.str_remark(), item.str_group_name()};
              pending.addTime = serverTime ? *serverTime : plat::Clock::current().unixSeconds();
              ++other.pendencySeq;
              ++c.record.pendencySeq;
              other.requestsFrom[c.self] = pending;
              deliverRelationNotice(c.self, target, rh::kSubTypeRelationNotice,
                                    rh::RequestNotice(c.self, pending));
              result->set_uint64_result_code(rh::kResultAddPending);
              continue;
            }
            rh::AddFriendSide(c.record, target, item.str_remark(), item.str_group_name());
            rh::AddFriendSide(other, c.self, "", "");
            c.record.requestsFrom.erase(target);
            other.requestsFrom.erase(c.self);
            deliverRelationNotice(c.self, c.self, rh::kSubTypeRelationNotice,
                                  rh::RelationNoticeWithIds(rh::kNoticeFriendsAdded, {target}));
            deliverRelationNotice(c.self, target, rh::kSubTypeRelationNotice,
                                  rh::RelationNoticeWithIds(rh::kNoticeFriendsAdded, {c.self}));
            result->set_uint64_result_code(0);
          }
        });
  };
  handlers[rh::kCmdFriendDelete] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_delete::ReqBody, rh::friend_delete::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          const bool both = req.str_delete_type() == rh::kDeleteBoth;
          for (uint64_t target : req.rpt_uint64_to_tinyid()) {
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(target);
            if (!rh::RemoveFriendSide(c.record, target)) {
              result->set_uint64_result_code(rh::kResultNotFriend);
              continue;
            }
            deliverRelationNotice(c.self, c.self, rh::kSubTypeRelationNotice,
                                  rh::RelationNoticeWithIds(rh::kNoticeFriendsDeleted, {target}));
            if (both && rh::RemoveFriendSide(c.all[target], c.self)) {
              deliverRelationNotice(
                  c.self, target, rh::kSubTypeRelationNotice,
                  rh::RelationNoticeWithIds(rh::kNoticeFriendsDeleted, {c.self}));
            }
            result->set_uint64_result_code(0);
          }
        });
  };
  handlers[rh::kCmdFriendResponse] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::friend_response::ReqBody, rh::friend_response::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          for (const auto& item : req.rpt_msg_response_friend_item()) {
            const uint64_t requester = item.uint64_tinyid();
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(requester);
            auto pending = c.record.requestsFrom.find(requester);
            if (pending == c.record.requestsFrom.end()) {
              result->set_uint64_result_code(rh::kResultNoRequest);
              continue;
            }
            const std::string& action = item.str_response_action();
            const bool agree = action == rh::kResponseAgree;
            const bool agreeAndAdd = action == rh::kResponseAgreeAndAdd;
            if (!agree && !agreeAndAdd && action != rh::kResponseReject) {
              result->set_uint64_result_code(rh::kResultBadAction);
              continue;
            }
            const RelationRequest asked = pending->second;
            c.record.requestsFrom.erase(pending);
            result->set_uint64_result_code(0);
            if (!agree && !agreeAndAdd) continue;
            // The requester gets the friend it asked for, with its remark and group.
            if (rh::AddFriendSide(c.all[requester], c.self, asked.remark, asked.group)) {
              deliverRelationNotice(c.self, requester, rh::kSubTypeRelationNotice,
                                    rh::RelationNoticeWithIds(rh::kNoticeFriendsAdded, {c.self}));
            }
            if (agreeAndAdd && rh::AddFriendSide(c.record, requester, item.str_remark(), "")) {
              deliverRelationNotice(
                  c.self, c.self, rh::kSubTypeRelationNotice,
                  rh::RelationNoticeWithIds(rh::kNoticeFriendsAdded, {requester}));
            }
          }
        });
  };
  handlers[rh::kCmdBlackListAdd] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::black_add::ReqBody, rh::black_add::RspBody>(
        *this, request, [this](const auto& req, auto& rsp, rh::Context& c) {
          for (uint64_t target : req.rpt_uint64_to_tinyid()) {
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(target);
            if (target == c.self || !c.known(target, accountsByTinyId)) {
              result->set_uint64_result_code(rh::kResultUnknownUser);
              continue;
            }
            if (!rh::OnBlackList(c.record, target)) c.record.blackList.push_back(target);
            // A black-listed user is no friend any more, on either side.
            if (rh::RemoveFriendSide(c.record, target)) {
              deliverRelationNotice(
                  c.self, c.self, rh::kSubTypeRelationNotice,
                  rh::RelationNoticeWithIds(rh::kNoticeFriendsDeleted, {target}));
            }
            if (rh::RemoveFriendSide(c.all[target], c.self)) {
              deliverRelationNotice(
                  c.self, target, rh::kSubTypeRelationNotice,
                  rh::RelationNoticeWithIds(rh::kNoticeFriendsDeleted, {c.self}));
            }
            result->set_uint64_result_code(0);
          }
        });
  };
  handlers[rh::kCmdBlackListDelete] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::black_delete::ReqBody, rh::black_delete::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          for (uint64_t target : req.rpt_uint64_to_tinyid()) {
            auto* result = rsp.add_rpt_msg_result_item();
            result->set_uint64_tinyid(target);
            auto& list = c.record.blackList;
            auto found = std::find(list.begin(), list.end(), target);
            if (found == list.end()) {
              result->set_uint64_result_code(rh::kResultUnknownUser);
              continue;
            }
            list.erase(found);
            result->set_uint64_result_code(0);
          }
        });
  };
  handlers[rh::kCmdBlackListGet] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::black_get::ReqBody, rh::black_get::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          const auto& list = c.record.blackList;
          const uint64_t start = req.uint64_start_index();
          // A page of at least one entry, so that a chain always moves on.
          const uint64_t size = std::max<uint64_t>(req.uint64_num_per_page(), 1);
          for (uint64_t index = start; index < list.size() && index < start + size; ++index) {
            rsp.add_rpt_msg_black_list_item()->set_uint64_tinyid(list[index]);
          }
          rsp.set_uint64_next_start_index(start + size < list.size() ? start + size : 0);
        });
  };
  installRelationRequestHandlers();
}

namespace relation_handlers {

namespace pendency_get = Corvane::Cirrel::Sns::PendencyGet;
namespace pendency_report = Corvane::Cirrel::Sns::PendencyReport;
namespace pendency_delete = Corvane::Cirrel::Sns::PendencyDelete;
namespace recommend_report = Corvane::Cirrel::Sns::RecommendReport;
namespace recommend_delete = Corvane::Cirrel::Sns::RecommendDelete;
namespace decide_delete = Corvane::Cirrel::Sns::DecideDelete;
namespace future_get = Corvane::Cirrel::Sns::FutureFriendGet;
namespace search_by_nick = Corvane::Cirrel::Profile::SearchByNick;

constexpr const char* kCmdPendencyGet = "Sns.PendencyGet_PB";
constexpr const char* kCmdPendencyReport = "Sns.PendencyReport_PB";
constexpr const char* kCmdRecommendReport = "Sns.RecommendReport_PB";
constexpr const char* kCmdPendencyDelete = "Sns.PendencyDelete_PB";
constexpr const char* kCmdRecommendDelete = "Sns.RecommendDelete_PB";
constexpr const char* kCmdDecideDelete = "Sns.DecideDelete_PB";
constexpr const char* kCmdFutureFriendGet = "Sns.FutureFriendGet_PB";
constexpr const char* kCmdSearchByNick = "Profile.SearchByNick_PB";
constexpr const char* kPendencyComeIn = "Pendency_Type_ComeIn";
constexpr const char* kPendencySendOut = "Pendency_Type_SendOut";
constexpr const char* kPendencyBoth = "Pendency_Type_Both";
constexpr const char* kRecommendSystem = "Recommend_Type_System";
constexpr const char* kDecideType = "Decide_Type";
constexpr const char* kTagNick = "Tag_Profile_IM_Nick";
constexpr const char* kTagAddSource = "Tag_SNS_IM_AddSource";
constexpr const char* kTagAddWording = "Tag_SNS_IM_AddWording";
// A removal of a user the list does not hold.
constexpr uint64_t kResultNotListed = 30009;

// One entry of the lists of users who may become friends, as the pending
// and future-friend reads hand them out.
struct FutureEntry {
  uint64_t tinyid = 0;
  const char* kind = "";
  uint64_t time = 0;
  const RelationRequest* request = nullptr;  // pending entries only
};

// The pending requests of an account: received ones (the account's own
// record), then sent ones (the records that hold a request from it).
std::vector<FutureEntry> PendingOf(Context& c, bool comeIn, bool sendOut) {
  std::vector<FutureEntry> entries;
  if (comeIn) {
    for (const auto& [from, request] : c.record.requestsFrom) {
      entries.push_back({from, kPendencyComeIn, request.addTime, &request});
    }
  }
  if (sendOut) {
    for (const auto& [to, record] : c.all) {
      auto it = record.requestsFrom.find(c.self);
      if (it != record.requestsFrom.end()) {
        entries.push_back({to, kPendencySendOut, it->second.addTime, &it->second});
      }
    }
  }
  return entries;
}

// Received requests, recommendations or decisions newer than the list's
// report time stamp.
template <class Map, class TimeOf>
uint64_t UnreadIn(const Map& list, uint64_t reported, TimeOf timeOf) {
  uint64_t unread = 0;
  for (const auto& entry : list) {
    if (timeOf(entry.second) > reported) ++unread;
  }
  return unread;
}

uint64_t PendingUnread(const RelationRecord& record) {
  return UnreadIn(record.requestsFrom, record.pendencyReportTime,
                  [](const RelationRequest& r) { return r.addTime; });
}

uint64_t PlainUnread(const std::map<uint64_t, uint64_t>& list, uint64_t reported) {
  return UnreadIn(list, reported, [](uint64_t time) { return time; });
}

// Removes the listed users; one result each (0 removed, else not listed).
template <class Rsp, class Remove>
void RemoveListed(const google::protobuf::RepeatedField<uint64_t>& tinyids, Rsp& rsp,
                  Remove remove) {
  for (uint64_t tinyid : tinyids) {
    auto* result = rsp.add_rpt_msg_result_item();
    result->set_uint64_tinyid(tinyid);
    result->set_uint64_result_code(remove(tinyid) ? 0 : kResultNotListed);
  }
}

}  // namespace relation_handlers

void ImServer::Impl::installRelationRequestHandlers() {
  namespace rh = relation_handlers;
  handlers[rh::kCmdPendencyGet] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::pendency_get::ReqBody, rh::pendency_get::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          const std::string& type = req.bytes_pendency_type();
          const bool both = type == rh::kPendencyBoth;
          std::vector<rh::FutureEntry> entries =
              rh::PendingOf(c, both || type == rh::kPendencyComeIn,
                            both || type == rh::kPendencySendOut);
          // Newest first; a page ends at the caller's size (0: no limit).
          std::stable_sort(entries.begin(), entries.end(),
                           [](const auto& a, const auto& b) { return a.time > b.time; });
          uint64_t latest = 0;
          uint64_t count = 0;
          for (const rh::FutureEntry& entry : entries) {
            if (req.uint64_num_per_page() != 0 && count == req.uint64_num_per_page()) break;
            if (req.uint64_timestamp() != 0 && entry.time > req.uint64_timestamp()) continue;
            ++count;
            latest = std::max(latest, entry.time);
            auto* item = rsp.add_rpt_msg_pendency_item();
            item->set_uint64_tinyid(entry.tinyid);
            item->set_uint64_add_time(entry.time);
            item->set_bytes_add_source(entry.request->source);
            item->set_bytes_add_wording(entry.request->wording);
            if (auto other = c.all.find(entry.tinyid); other != c.all.end()) {
              auto nick = other->second.profileTags.find(rh::kTagNick);
              if (nick != other->second.profileTags.end()) item->set_bytes_nickname(nick->second);
            }
            item->set_bytes_pendency_type(entry.kind);
          }
          rsp.set_uint64_timestamp(latest);
          rsp.set_uint64_unread_count(rh::PendingUnread(c.record));
          rsp.set_uint64_seq(c.record.pendencySeq);
        });
  };
  handlers[rh::kCmdPendencyReport] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::pendency_report::ReqBody, rh::pendency_report::RspBody>(
        *this, request, [](const auto& req, auto&, rh::Context& c) {
          c.record.pendencyReportTime = req.uint64_report_timestamp();
        });
  };
  handlers[rh::kCmdRecommendReport] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::recommend_report::ReqBody, rh::recommend_report::RspBody>(
        *this, request, [](const auto& req, auto&, rh::Context& c) {
          c.record.recommendReportTime = req.uint64_report_timestamp();
        });
  };
  handlers[rh::kCmdPendencyDelete] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::pendency_delete::ReqBody, rh::pendency_delete::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          const bool comeIn = req.bytes_pendency_type() == rh::kPendencyComeIn;
          if (!comeIn && req.bytes_pendency_type() != rh::kPendencySendOut) {
            rh::FillTrailer(rsp, rh::kStatusFail, rh::kCodeBadListType, "unknown list type",
                            "unknown list type");
            return;
          }
          rh::RemoveListed(req.rpt_uint64_to_tinyid(), rsp, [&](uint64_t tinyid) {
            auto other = c.all.find(tinyid);
            const bool removed =
                comeIn ? c.record.requestsFrom.erase(tinyid) != 0
                       : other != c.all.end() && other->second.requestsFrom.erase(c.self) != 0;
            if (removed) {
              ++c.record.pendencySeq;
              if (other != c.all.end()) ++other->second.pendencySeq;
            }
            return removed;
          });
        });
  };
  handlers[rh::kCmdRecommendDelete] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::recommend_delete::ReqBody, rh::recommend_delete::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          rh::RemoveListed(req.rpt_uint64_to_tinyid(), rsp, [&](uint64_t tinyid) {
            return c.record.recommendations.erase(tinyid) != 0;
          });
        });
  };
  handlers[rh::kCmdDecideDelete] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::decide_delete::ReqBody, rh::decide_delete::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          rh::RemoveListed(req.rpt_uint64_to_tinyid(), rsp, [&](uint64_t tinyid) {
            return c.record.decisions.erase(tinyid) != 0;
          });
        });
  };
  handlers[rh::kCmdFutureFriendGet] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::future_get::ReqBody, rh::future_get::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          std::vector<rh::FutureEntry> entries =
              rh::PendingOf(c, req.uint64_need_pendency_come_in() != 0,
                            req.uint64_need_pendency_send_out() != 0);
          if (req.uint64_need_recommend() != 0) {
            for (const auto& [tinyid, time] : c.record.recommendations) {
              entries.push_back({tinyid, rh::kRecommendSystem, time, nullptr});
            }
          }
          if (req.uint64_need_decide() != 0) {
            for (const auto& [tinyid, time] : c.record.decisions) {
              entries.push_back({tinyid, rh::kDecideType, time, nullptr});
            }
          }
          std::stable_sort(entries.begin(), entries.end(),
                           [](const auto& a, const auto& b) { return a.time > b.time; });
          uint64_t count = 0;
          for (const rh::FutureEntry& entry : entries) {
            if (req.uint64_num_per_page() != 0 && count == req.uint64_num_per_page()) break;
            ++count;
            auto* item = rsp.add_rpt_msg_future_friend_item();
            item->set_uint64_tinyid(entry.tinyid);
            item->set_bytes_future_type(entry.kind);
            item->set_uint64_add_time(entry.time);
            static const RelationRecord kNoRecord;
            auto known = c.all.find(entry.tinyid);
            const RelationRecord& other = known == c.all.end() ? kNoRecord : known->second;
            for (const std::string& tag : req.rpt_bytes_tag()) {
              const std::string* value = nullptr;
              if (tag == rh::kTagAddSource && entry.request != nullptr) {
                value = &entry.request->source;
              } else if (tag == rh::kTagAddWording && entry.request != nullptr) {
                value = &entry.request->wording;
              } else if (auto it = other.profileTags.find(tag); it != other.profileTags.end()) {
                value = &it->second;
              }
              if (value == nullptr) continue;
              auto* tagged = item->add_rpt_msg_sns_profile_item();
              tagged->set_bytes_tag(tag);
              tagged->set_bytes_value(*value);
            }
          }
          const RelationRecord& record = c.record;
          uint64_t pendingTime = 0;
          for (const auto& [from, r] : record.requestsFrom) pendingTime = std::max(pendingTime, r.addTime);
          uint64_t recommendTime = 0;
          for (const auto& [tinyid, time] : record.recommendations) {
            recommendTime = std::max(recommendTime, time);
          }
          uint64_t decideTime = 0;
          for (const auto& [tinyid, time] : record.decisions) decideTime = std::max(decideTime, time);
          rsp.set_uint64_timestamp(std::max({pendingTime, recommendTime, decideTime}));
          rsp.set_uint64_pendency_unread_count(rh::PendingUnread(record));
          rsp.set_uint64_recommend_unread_count(
              rh::PlainUnread(record.recommendations, record.recommendReportTime));
          rsp.set_uint64_pendency_seq(record.pendencySeq);
          rsp.set_uint64_recommend_seq(record.recommendSeq);
          rsp.set_uint64_current_pendency_timestamp(pendingTime);
          rsp.set_uint64_current_recommend_timestamp(recommendTime);
          rsp.set_uint64_decide_seq(record.decideSeq);
          rsp.set_uint64_current_decide_timestamp(decideTime);
          rsp.set_uint64_decide_unread_count(
              rh::PlainUnread(record.decisions, record.decideReportTime));
        });
  };
  handlers[rh::kCmdSearchByNick] = [this](const SsoRequestRecord& request) {
    return rh::Answer<rh::search_by_nick::ReqBody, rh::search_by_nick::RspBody>(
        *this, request, [](const auto& req, auto& rsp, rh::Context& c) {
          // Every account whose nickname is the text, in tiny-id order;
          // pages of the caller's size (0: all) from its page index.
          std::vector<uint64_t> found;
          for (const auto& [tinyid, record] : c.all) {
            auto nick = record.profileTags.find(rh::kTagNick);
            if (nick != record.profileTags.end() && nick->second == req.bytes_nickname()) {
              found.push_back(tinyid);
            }
          }
          rsp.set_uint64_result_num(found.size());
          const uint64_t size = req.uint64_num_per_page();
          const uint64_t start = size == 0 ? 0 : req.uint64_page_index() * size;
          for (uint64_t index = start; index < found.size(); ++index) {
            if (size != 0 && index >= start + size) break;
            auto* user = rsp.add_rpt_msg_user_profile_item();
            user->set_uint64_tinyid(found[index]);
            for (const auto& [tag, value] : c.all[found[index]].profileTags) {
              auto* item = user->add_rpt_msg_profile_item();
              item->set_bytes_tag(tag);
              item->set_bytes_value(value);
            }
          }
        });
  };
}

void ImServer::Impl::deliverRelationNotice(uint64_t from, uint64_t to, uint32_t subType,
                                           const std::string& content) {
  namespace rh = relation_handlers;
  ServerMessageFields fields;
  fields.type = 0x231;
  fields.subType = subType;
  fields.seq = ++rh::noticeCounter;
  fields.random = 0x5a000000u + fields.seq;
  // `mutex` is held: the server time is read as now() would.
  fields.time = serverTime ? *serverTime
                           : static_cast<uint32_t>(plat::Clock::current().unixSeconds());
  fields.fromTinyId = from;
  fields.toTinyId = to;
  fields.content = content;
  const std::string serverMsg = buildServerMessage(fields);
  offlineQueues[to].waiting.push_back({from, serverMsg});
  // Without the loop there is no connection to push to.
  if (!running) return;
  const std::string account = std::to_string(to);
  post([this, serverMsg, account] {
    rh::notice_push::ReqBody body;
    if (!body.mutable_msg_msg()->ParseFromString(serverMsg)) return;
    auto data = imcore::frameSsoMessage(body);
    if (data) pushOnLoop(rh::kCmdNoticePush, *data, account);
  });
}

void ImServer::setRelationRecord(uint64_t tinyId, const RelationRecord& record) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->relations[tinyId] = record;
}

RelationRecord ImServer::relationRecord(uint64_t tinyId) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->relations.find(tinyId);
  return found == impl_->relations.end() ? RelationRecord() : found->second;
}

void ImServer::makeFriends(uint64_t a, uint64_t b) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->relations[a].friends.emplace(b, RelationFriend());
  impl_->relations[b].friends.emplace(a, RelationFriend());
}

void ImServer::setRelationFailure(const std::string& command, const std::string& status,
                                  uint64_t code, const std::string& info,
                                  const std::string& display) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (status == relation_handlers::kStatusOk) {
    impl_->relationFailures.erase(command);
  } else {
    impl_->relationFailures[command] = {status, code, info, display};
  }
}

void ImServer::setFriendPageSize(size_t size) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->friendPageSize = size == 0 ? 1 : size;
}

void ImServer::setFriendListGetAll(bool getAll) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->friendListGetAll = getAll;
}

void ImServer::setRelationGarbled(const std::string& command, bool garbled) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  scriptCommand(impl_->garbledRelations, command, garbled);
}

}  // namespace testnet
