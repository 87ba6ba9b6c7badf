/*
 * Loads the gift catalogue and sends presents, both through queryApiName with the signed-in
 * account's fields. The constructor schedules the first load, whose accepted answer fills
 * giftList_, the list that getGiftWithGid searches. The two public present calls differ in the API
 * name alone and share present(), which picks the block to call and then passes any balance in the
 * answer to MoneyMgr.
 */
#include "app/live/GiftMgr.h"

#include <utility>

#include "app/account/LoginMgr.h"
#include "app/core/TimeUtil.h"
#include "app/live/GiftModel.h"
#include "app/money/MoneyMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"

namespace giftmgr {
constexpr const char* kContentKey = "content";
constexpr const char* kBalanceKey = "balance";
constexpr int kRequestTag = 0;

// The signed-in account's fields; a missing value is left out.
Json::Value loginParams() {
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  if (!login.login_uid.empty()) params["login_uid"] = login.login_uid;
  if (!login.login_token.empty()) params["login_token"] = login.login_token;
  return params;
}
}  // namespace giftmgr

GiftMgr& GiftMgr::sharedInstance() {
  // Made on the first call, which also starts the load timer, and never deleted, so callbacks that
  // captured `this` stay valid.
  static GiftMgr* instance = new GiftMgr();
  return *instance;
}

GiftMgr::GiftMgr() { scheduleFirstLoad(); }

void GiftMgr::scheduleFirstLoad() {
  // The delayed call compares this copy with the current value. A load scheduled at 0 does nothing
  // once resetForTesting has moved generation_ to 1.
  const uint64_t generation = generation_;
  TimeUtil::delayCall(kFirstLoadDelay, [this, generation] {
    if (generation == generation_) asyncLoadListSucc([](const GiftList&) {});
  });
}

void GiftMgr::resetForTesting() {
  giftList_.reset();
  ++generation_;
}

void GiftMgr::restartForTesting() {
  resetForTesting();
  scheduleFirstLoad();
}

BaseMgr::RequestHandle GiftMgr::asyncLoadListSucc(ListBlock succ) {
  Json::Value params = giftmgr::loginParams();
  return queryApiName(
      kGiftListApi, &params, kListCacheSeconds, giftmgr::kRequestTag,
      [this, succ = std::move(succ)](const Json::Value& envelope) {
        // A refused answer returns before the list is created, so giftList_ stays empty if no load
        // has succeeded, and `succ` isn't called.
        if (!isAccepted(envelope)) return;
        // An accepted answer without entries still creates the list, so "loaded but empty" differs
        // from "not loaded".
        if (!giftList_) giftList_.emplace();
        readCatalogue(envelope, *giftList_);
        succ(*giftList_);
      },
      nullptr);
}

bool GiftMgr::readCatalogue(const Json::Value& envelope, GiftList& list) {
  if (!isAccepted(envelope)) return false;
  const Json::Value* content = plat::json::find(envelope, giftmgr::kContentKey);
  // Content that is missing or no array adds nothing, yet the answer still counts as read.
  if (content && content->isArray()) {
    for (const Json::Value& item : *content) list.push_back(GiftModel::initWithDic(item));
  }
  return true;
}

std::optional<double> GiftMgr::presentBalance(const Json::Value& envelope) {
  const Json::Value* content = plat::json::find(envelope, giftmgr::kContentKey);
  if (!content || !content->isObject()) return std::nullopt;
  const Json::Value* balance = plat::json::find(*content, giftmgr::kBalanceKey);
  // No value means "leave the cached balance alone"; a balance of 0 is a real value and is
  // returned.
  if (!balance) return std::nullopt;
  return plat::json::doubleValue(*balance);
}

std::shared_ptr<GiftModel> GiftMgr::getGiftWithGid(const std::string& gid) const {
  if (!giftList_) return nullptr;
  for (const auto& gift : *giftList_) {
    if (gift->gift_id == gid) return gift;
  }
  return nullptr;
}

BaseMgr::RequestHandle GiftMgr::asyncGiftPresentGiftId(const std::string& giftId, const std::string& courseId,
                                                       const std::string& fromUid, int64_t giftNumber,
                                                       JsonBlock succ, TextBlock faild) {
  return present(kGiftPresentApi, giftId, courseId, fromUid, giftNumber, std::move(succ), std::move(faild));
}

BaseMgr::RequestHandle GiftMgr::asyncPlaybackGiftPresentGiftId(const std::string& giftId,
                                                               const std::string& courseId,
                                                               const std::string& fromUid, int64_t giftNumber,
                                                               JsonBlock succ, TextBlock faild) {
  return present(kGiftPresentInPlaybackApi, giftId, courseId, fromUid, giftNumber, std::move(succ),
                 std::move(faild));
}

BaseMgr::RequestHandle GiftMgr::present(const char* apiName, const std::string& giftId, const std::string& courseId,
                                        const std::string& fromUid, int64_t giftNumber, JsonBlock succ,
                                        TextBlock faild) {
  Json::Value params = giftmgr::loginParams();
  params["gift_id"] = giftId;
  params["course_id"] = courseId;
  params["from_uid"] = fromUid;
  // The count travels as decimal text: 5 is sent as "5".
  params["gift_number"] = plat::text::format("%lld", static_cast<long long>(giftNumber));
  // The cache age is 0, since a repeated present is a new purchase that an earlier answer can't
  // stand for. `faild` is copied into both callbacks because either may need it.
  return queryApiName(
      apiName, &params, 0, giftmgr::kRequestTag,
      [succ, faild](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          succ(envelope);
        } else {
          faild(messageOf(envelope));
        }
        // Runs for refused answers too, and after the block has returned, so a block that reads
        // the cached balance gets the earlier one.
        if (const auto balance = presentBalance(envelope)) MoneyMgr::sharedInstance().setAvailable_money(*balance);
      },
      [faild](const std::string& text) { faild(text); });
}
