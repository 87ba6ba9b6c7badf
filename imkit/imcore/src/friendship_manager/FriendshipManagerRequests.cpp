// The friendship manager's requests over the lists of users who may become
// friends: pending requests ("Sns.PendencyGet_PB"), the report time stamps
// of the pending and recommendation lists ("Sns.PendencyReport_PB",
// "Sns.RecommendReport_PB"), removals from the pending, recommendation and
// decision lists ("Sns.PendencyDelete_PB", "Sns.RecommendDelete_PB",
// "Sns.DecideDelete_PB") and the combined page of all of them
// ("Sns.FutureFriendGet_PB"). Their failures carry the service's display
// text; nothing is kept on the manager between a call and its reply.
#include <map>
#include <memory>
#include <utility>

#include "CirrelSnsDecideDelete.pb.h"
#include "CirrelSnsFutureFriendGet.pb.h"
#include "CirrelSnsPendencyDelete.pb.h"
#include "CirrelSnsPendencyGet.pb.h"
#include "CirrelSnsPendencyReport.pb.h"
#include "CirrelSnsRecommendDelete.pb.h"
#include "CirrelSnsRecommendReport.pb.h"
#include "imkit/imcore/src/NotLoggedInAnswer.h"
#include "imkit/imcore/src/friendship_manager/FriendshipFrame.h"
#include "imkit/imcore/src/friendship_manager_task/GetProfileByNickTask.h"

namespace imcore {

namespace friend_requests {

namespace pendency_get = Corvane::Cirrel::Sns::PendencyGet;
namespace pendency_report = Corvane::Cirrel::Sns::PendencyReport;
namespace pendency_delete = Corvane::Cirrel::Sns::PendencyDelete;
namespace recommend_report = Corvane::Cirrel::Sns::RecommendReport;
namespace recommend_delete = Corvane::Cirrel::Sns::RecommendDelete;
namespace decide_delete = Corvane::Cirrel::Sns::DecideDelete;
namespace future_get = Corvane::Cirrel::Sns::FutureFriendGet;

constexpr const char* kCmdPendencyGet = "Sns.PendencyGet_PB";
constexpr const char* kCmdPendencyReport = "Sns.PendencyReport_PB";
constexpr const char* kCmdRecommendReport = "Sns.RecommendReport_PB";
constexpr const char* kCmdPendencyDelete = "Sns.PendencyDelete_PB";
constexpr const char* kCmdRecommendDelete = "Sns.RecommendDelete_PB";
constexpr const char* kCmdDecideDelete = "Sns.DecideDelete_PB";
constexpr const char* kCmdFutureFriendGet = "Sns.FutureFriendGet_PB";

constexpr const char* kPendencyComeInText = "Pendency_Type_ComeIn";
constexpr const char* kPendencySendOutText = "Pendency_Type_SendOut";
constexpr const char* kPendencyBothText = "Pendency_Type_Both";
constexpr const char* kRecommendSystemText = "Recommend_Type_System";
constexpr const char* kDecideText = "Decide_Type";
constexpr const char* kDirectionUpText = "Direction_Up";
constexpr const char* kDirectionDownText = "Direction_Down";

constexpr int32_t kFutureComeIn = 0x1;
constexpr int32_t kFutureSendOut = 0x2;
constexpr int32_t kFutureRecommend = 0x4;
constexpr int32_t kFutureDecide = 0x8;

// The tags every future-friend page asks for after the caller's.
constexpr const char* kFutureFixedTags[] = {
    kTagSnsAddSource,           kTagSnsAddWording,          "Tag_Recommend_Custom_Tag1",
    "Tag_Recommend_Custom_Tag2", "Tag_Recommend_Custom_Tag3",
};
constexpr const char* kRecommendTagNames[] = {
    "Recommend_Type_First",
    "Recommend_Type_Second",
    "Recommend_Type_Third",
};

// The list text of a pending-request list; null for none of the three.
const char* PendencyText(PendencyType type) {
  if (type == kPendencyBoth) return kPendencyBothText;
  if (type == kPendencySendOut) return kPendencySendOutText;
  if (type == kPendencyComeIn) return kPendencyComeInText;
  return nullptr;
}

// A list text the service sent back; 0 for one that names no list.
int32_t PendencyTypeOf(const std::string& text) {
  if (text == kPendencyComeInText) return kPendencyComeIn;
  if (text == kPendencySendOutText) return kPendencySendOut;
  if (text == kPendencyBothText) return kPendencyBoth;
  return 0;
}

int32_t FutureKindOf(const std::string& text) {
  if (text == kPendencySendOutText) return kFutureSendOut;
  if (text == kRecommendSystemText) return kFutureRecommend;
  if (text == kDecideText) return kFutureDecide;
  return kFutureComeIn;  // "Pendency_Type_ComeIn" and any unknown kind
}

using TinyIdNames = std::map<uint64_t, std::string>;

// Converts the tiny ids of a page back to identifiers (the user found by
// `owner`); a failure is logged and goes to the callback unchanged.
template <class Callback>
void NamePage(const std::string& owner, std::vector<uint64_t> tinyids, Callback* cb,
              std::function<void(const TinyIdNames&)> named) {
  std::shared_ptr<UserImp> user = IMCoreCtx::GetInstance().GetUserImp(owner);
  user->GetIdCvt()->TinyIdToUserId(
      tinyids,
      [named = std::move(named)](const std::vector<ZELUser>& found) {
        TinyIdNames names;
        for (const ZELUser& account : found) names.emplace(account.tinyid, account.identifier);
        named(names);
      },
      [cb](int code, const std::string& text) {
        IMCORE_LOGI("TinyIdToUserId failed: %d", code);
        cb->OnError(code, text);
      });
}

template <class Req, class Rsp>
bool SendReport(const std::string& owner, const char* command, const char* what, uint64_t value,
                IFriendshipCallback* cb) {
  Req req;
  req.set_uint64_from_tinyid(friendship_frame::OwnTinyId(owner));
  req.set_uint64_report_timestamp(value);
  std::string body;
  if (!friendship_frame::Serialise(req, what, cb, &body)) return false;
  friendship_frame::Send<Rsp>(owner, command, body, false,
                              friendship_frame::AnswerTo<Rsp>(command, cb, [cb](Rsp&) {
                                cb->OnSuccess();
                              }));
  return true;
}

// A removal: converts the identifiers (empty ones left out), lets `fill`
// put the list text into the request (false sends nothing), adds the tiny
// ids in the converter's order and answers one result per reply item.
template <class Req, class Rsp>
void SendDeletion(const std::string& owner, const char* command, const char* what,
                  const std::vector<std::string>& identifiers, IFriendshipActionCallback* cb,
                  std::function<bool(Req&)> fill,
                  void (Req::*addTinyId)(uint64_t)) {
  std::vector<std::string> named;
  for (const std::string& id : identifiers) {
    if (!id.empty()) named.push_back(id);
  }
  friendship_frame::Convert(
      owner, named, what, cb,
      [owner, command, what, cb, fill, addTinyId](const std::vector<ZELUser>& found) {
        Req req;
        req.set_uint64_from_tinyid(friendship_frame::OwnTinyId(owner));
        if (!fill(req)) return;
        TinyIdNames names;
        for (const ZELUser& account : found) {
          (req.*addTinyId)(account.tinyid);
          names.emplace(account.tinyid, account.identifier);
        }
        std::string body;
        if (!req.SerializeToString(&body)) {
          IMCORE_LOGI("%s SerializeToString failed", what);
          return;
        }
        IMCORE_LOGD("cmd: %s|req: %s", command, BytesToHexString(body).c_str());
        friendship_frame::Send<Rsp>(
            owner, command, body, true,
            friendship_frame::AnswerTo<Rsp>(command, cb, [cb, names](Rsp& rsp) {
              std::vector<FriendProfile> results;
              for (const auto& item : rsp.rpt_msg_result_item()) {
                FriendProfile entry;
                auto it = names.find(item.uint64_tinyid());
                if (it != names.end()) entry.identifier = it->second;
                entry.resultCode = item.uint64_result_code();
                results.push_back(std::move(entry));
              }
              cb->OnSuccess(results);
            }));
      });
}

FriendFutureItem FutureItemOf(const future_get::FutureFriendItem& item, const TinyIdNames& names) {
  FriendFutureItem future;
  future.type = FutureKindOf(item.bytes_future_type());
  auto it = names.find(item.uint64_tinyid());
  if (it != names.end()) future.identifier = it->second;
  future.profile.identifier = future.identifier;
  future.addTime = item.uint64_add_time();
  for (const auto& entry : item.rpt_msg_sns_profile_item()) {
    const std::string& tag = entry.bytes_tag();
    const std::string& value = entry.bytes_value();
    if (tag == kTagProfileNick) {
      future.profile.nickname = value;
    } else if (tag == kTagSnsRemark) {
      future.profile.remark = value;
    } else if (tag == kTagProfileImage) {
      future.profile.faceURL = value;
    } else if (tag == kTagProfileAllowType) {
      future.profile.allowType = value;
    } else if (tag == kTagProfileSelfSignature) {
      future.profile.selfSignature = value;
    } else if (tag == kTagSnsAddSource) {
      future.addSource = value;
    } else if (tag == kTagSnsAddWording) {
      future.addWording = value;
    } else {
      for (const char* name : kRecommendTagNames) {
        if (tag == name) future.recommendTags[tag] = value;
      }
    }
  }
  return future;
}

}  // namespace friend_requests

bool FriendshipManager::PendencyReport(uint64_t timestamp, IFriendshipCallback* cb) {
  namespace fq = friend_requests;
  return fq::SendReport<fq::pendency_report::ReqBody, fq::pendency_report::RspBody>(
      identifier_, fq::kCmdPendencyReport, "PendencyReport", timestamp, cb);
}

bool FriendshipManager::RecommendReport(uint64_t timestamp, IFriendshipCallback* cb) {
  namespace fq = friend_requests;
  return fq::SendReport<fq::recommend_report::ReqBody, fq::recommend_report::RspBody>(
      identifier_, fq::kCmdRecommendReport, "RecommendReport", timestamp, cb);
}

bool FriendshipManager::GetPendencyFromServer(const FriendPendencyMeta& meta, PendencyType type,
                                              IFriendshipPendencyCallback* cb) {
  namespace fq = friend_requests;
  const char* text = fq::PendencyText(type);
  if (text == nullptr) return false;
  fq::pendency_get::ReqBody req;
  req.set_uint64_from_tinyid(friendship_frame::OwnTinyId(identifier_));
  req.set_bytes_pendency_type(text);
  req.set_uint64_timestamp(meta.timestamp);
  req.set_uint64_num_per_page(meta.numPerPage);
  req.set_uint64_seq(meta.seq);
  std::string body;
  if (!friendship_frame::Serialise(req, "PendencyGet", cb, &body)) return false;
  const std::string owner = identifier_;
  using Rsp = fq::pendency_get::RspBody;
  friendship_frame::Send<Rsp>(
      owner, fq::kCmdPendencyGet, body, false,
      friendship_frame::AnswerTo<Rsp>(fq::kCmdPendencyGet, cb, [owner, cb, meta](Rsp& rsp) {
        std::vector<uint64_t> tinyids;
        for (const auto& item : rsp.rpt_msg_pendency_item()) tinyids.push_back(item.uint64_tinyid());
        auto page = std::make_shared<Rsp>(std::move(rsp));
        fq::NamePage(owner, std::move(tinyids), cb,
                     [cb, meta, page](const fq::TinyIdNames& names) {
                       FriendPendencyMeta result = meta;
                       result.timestamp = page->uint64_timestamp();
                       result.seq = page->uint64_seq();
                       result.unReadCnt = page->uint64_unread_count();
                       std::vector<FriendPendencyItem> items;
                       for (const auto& item : page->rpt_msg_pendency_item()) {
                         FriendPendencyItem entry;
                         auto it = names.find(item.uint64_tinyid());
                         if (it != names.end()) entry.identifier = it->second;
                         entry.addTime = item.uint64_add_time();
                         entry.addSource = item.bytes_add_source();
                         entry.addWording = item.bytes_add_wording();
                         entry.nickname = item.bytes_nickname();
                         entry.type = fq::PendencyTypeOf(item.bytes_pendency_type());
                         items.push_back(std::move(entry));
                       }
                       cb->OnSuccess(result, items);
                     });
      }));
  return true;
}

bool FriendshipManager::DeletePendency(PendencyType type, const Ids& users,
                                       IFriendshipActionCallback* cb) {
  namespace fq = friend_requests;
  // Only one list at a time can lose entries.
  if (type != kPendencyComeIn && type != kPendencySendOut) return false;
  using Req = fq::pendency_delete::ReqBody;
  fq::SendDeletion<Req, fq::pendency_delete::RspBody>(
      identifier_, fq::kCmdPendencyDelete, "DeletePendency", users, cb,
      [type](Req& req) {
        const char* text = type == kPendencyComeIn    ? fq::kPendencyComeInText
                           : type == kPendencySendOut ? fq::kPendencySendOutText
                                                      : nullptr;
        if (text == nullptr) return false;
        req.set_bytes_pendency_type(text);
        return true;
      },
      &Req::add_rpt_uint64_to_tinyid);
  return true;
}

bool FriendshipManager::DeleteRecommend(const Ids& users, IFriendshipActionCallback* cb) {
  namespace fq = friend_requests;
  using Req = fq::recommend_delete::ReqBody;
  fq::SendDeletion<Req, fq::recommend_delete::RspBody>(
      identifier_, fq::kCmdRecommendDelete, "DeleteRecommend", users, cb,
      [](Req&) { return true; }, &Req::add_rpt_uint64_to_tinyid);
  return true;
}

bool FriendshipManager::DeleteDecide(const Ids& users, IFriendshipActionCallback* cb) {
  namespace fq = friend_requests;
  using Req = fq::decide_delete::ReqBody;
  fq::SendDeletion<Req, fq::decide_delete::RspBody>(
      identifier_, fq::kCmdDecideDelete, "DeleteDecide", users, cb, [](Req&) { return true; },
      &Req::add_rpt_uint64_to_tinyid);
  return true;
}

bool FriendshipManager::GetFutureFriends(uint64_t flags, uint64_t futureFlags, const Ids& custom,
                                         const FutureFriendMeta& meta,
                                         IFriendshipGetFutureCallback* cb) {
  namespace fq = friend_requests;
  if (friendship_frame::RefusedTags(custom, cb)) return false;
  fq::future_get::ReqBody req;
  req.set_uint64_from_tinyid(friendship_frame::OwnTinyId(identifier_));
  req.set_uint64_timestamp(meta.timestamp);
  req.set_uint64_num_per_page(meta.reqNum);
  req.set_uint64_pendency_seq(meta.pendencySeq);
  // The recommendation sequence only comes back in the reply; a request
  // carries the decision sequence in field 6 and leaves field 7 unset.
  req.set_uint64_decide_seq(meta.decideSeq);
  const std::pair<uint64_t, const char*> profileTags[] = {
      {kProfileFlagNick, kTagProfileNick},        {kProfileFlagAllowType, kTagProfileAllowType},
      {kProfileFlagFaceUrl, kTagProfileImage},    {kProfileFlagRemark, kTagSnsRemark},
      {kProfileFlagGroup, kTagSnsGroup},          {kProfileFlagSelfSignature, kTagProfileSelfSignature},
  };
  for (const auto& [bit, tag] : profileTags) {
    if ((flags & bit) != 0) req.add_rpt_bytes_tag(tag);
  }
  for (const std::string& key : custom) req.add_rpt_bytes_tag(key);
  for (const char* tag : fq::kFutureFixedTags) req.add_rpt_bytes_tag(tag);
  if (meta.directionType == 1) {
    req.set_bytes_direction(fq::kDirectionUpText);
  } else if (meta.directionType == 2) {
    req.set_bytes_direction(fq::kDirectionDownText);
  } else {
    return false;
  }
  if ((futureFlags & fq::kFutureComeIn) != 0) req.set_uint64_need_pendency_come_in(1);
  if ((futureFlags & fq::kFutureSendOut) != 0) req.set_uint64_need_pendency_send_out(1);
  if ((futureFlags & fq::kFutureRecommend) != 0) req.set_uint64_need_recommend(1);
  if ((futureFlags & fq::kFutureDecide) != 0) req.set_uint64_need_decide(1);
  std::string body;
  if (!friendship_frame::Serialise(req, "GetFutureFriends", cb, &body)) return false;
  IMCORE_LOGD("cmd: %s|req: %s", fq::kCmdFutureFriendGet, BytesToHexString(body).c_str());
  const std::string owner = identifier_;
  using Rsp = fq::future_get::RspBody;
  friendship_frame::Send<Rsp>(
      owner, fq::kCmdFutureFriendGet, body, true,
      friendship_frame::AnswerTo<Rsp>(fq::kCmdFutureFriendGet, cb, [owner, cb, meta](Rsp& rsp) {
        std::vector<uint64_t> tinyids;
        for (const auto& item : rsp.rpt_msg_future_friend_item()) {
          tinyids.push_back(item.uint64_tinyid());
        }
        auto page = std::make_shared<Rsp>(std::move(rsp));
        fq::NamePage(owner, std::move(tinyids), cb,
                     [cb, meta, page](const fq::TinyIdNames& names) {
                       FutureFriendMeta result;
                       result.directionType = meta.directionType;
                       result.reqNum = meta.reqNum;
                       result.timestamp = page->uint64_timestamp();
                       result.pendencyUnReadCnt = page->uint64_pendency_unread_count();
                       result.recommendUnReadCnt = page->uint64_recommend_unread_count();
                       result.pendencySeq = page->uint64_pendency_seq();
                       result.recommendSeq = page->uint64_recommend_seq();
                       result.currentPendencyTimestamp = page->uint64_current_pendency_timestamp();
                       result.currentRecommendTimestamp =
                           page->uint64_current_recommend_timestamp();
                       result.decideSeq = page->uint64_decide_seq();
                       result.currentDecideTimestamp = page->uint64_current_decide_timestamp();
                       result.decideUnReadCnt = page->uint64_decide_unread_count();
                       std::vector<FriendFutureItem> items;
                       for (const auto& item : page->rpt_msg_future_friend_item()) {
                         items.push_back(fq::FutureItemOf(item, names));
                       }
                       cb->OnSuccess(result, items);
                     });
      }));
  return true;
}

bool FriendshipManager::SearchUser(const std::string& nickname, uint64_t pageIndex,
                                   uint64_t pageSize, IFriendshipActionCallbackV2* cb) {
  auto* task = new GetProfileByNickTask(identifier_);
  task->callback = cb;
  task->nickname = nickname;
  task->page_index = pageIndex;
  task->page_size = pageSize;
  if (!task->Post()) AnswerNotLoggedIn("SearchUser", cb);
  return true;
}

}  // namespace imcore
