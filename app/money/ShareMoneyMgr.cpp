/*
 * Sends three activity requests and turns each reply into a typed record. Every request goes
 * through the same pair of wrappers: unwrap separates accepted replies from refused ones and
 * passes on the "content" part, and transport forwards errors of the request itself, so a caller's
 * failure block serves both. Recording a share also updates MoneyMgr and posts a balance
 * notification when the reply carries money.
 */
#include "app/money/ShareMoneyMgr.h"

#include "app/account/LoginMgr.h"
#include "app/core/ModelUtils.h"
#include "app/core/NotificationUtil.h"
#include "app/money/MoneyMgr.h"
#include "platform/Json.h"

PLAT_RECORD_FIELDS(ShareMoneyModel, BaseModel, PLAT_FIELD(multilive_share_cycle_time),
                   PLAT_FIELD(multilive_share_unpayCount), PLAT_FIELD(multilive_share_cycle_money),
                   PLAT_FIELD(multilive_share_available), PLAT_FIELD(multilive_share_is_finished),
                   PLAT_FIELD(account_invite_cycle_money), PLAT_FIELD(account_invite_cycle_time),
                   PLAT_FIELD(account_invite_available), PLAT_FIELD(type))

PLAT_RECORD_FIELDS(ShareMoneySuccecedModel, BaseModel, PLAT_FIELD(unpayCount), PLAT_FIELD(get_money),
                   PLAT_FIELD(is_finished))

namespace {
namespace sharemoney {
constexpr const char* kInfoApi = "/activity/getInfo";
constexpr const char* kShareRecordApi = "activity/share/addMultiliveShareRecord";
constexpr const char* kOauth2Api = "activity/oauth2/getOauth2";

// A reply without "content" yields a null value instead of an error, so the completion still runs,
// with a record built from null.
Json::Value contentOf(const Json::Value& envelope) {
  const Json::Value* content = plat::json::find(envelope, "content");
  return content ? *content : Json::Value();
}
}  // namespace sharemoney
}  // namespace

ShareMoneyModel ShareMoneyModel::fromContent(const Json::Value& content) {
  ShareMoneyModel record;
  ModelUtils::setAttributes(record, content);
  return record;
}

ShareMoneySuccecedModel ShareMoneySuccecedModel::fromContent(const Json::Value& content) {
  ShareMoneySuccecedModel record;
  ModelUtils::setAttributes(record, content);
  return record;
}

// Created on first use and never deleted, so it stays valid for code that runs while the process
// shuts down.
ShareMoneyMgr& ShareMoneyMgr::sharedInstance() {
  static ShareMoneyMgr* instance = new ShareMoneyMgr();
  return *instance;
}

namespace {
namespace sharemoney {
// The reply's record for code 0, else "msg" to the failure block.
template <class Completion>
BaseMgr::CompletionBlock unwrap(Completion completion, ShareMoneyMgr::TextBlock faild) {
  // Both blocks are captured by value because the reply may come after the requesting method has
  // returned. An empty failure block is allowed; completion is called unchecked, so the lambdas
  // given here test the caller's block themselves.
  return [completion, faild](const Json::Value& envelope) {
    if (!BaseMgr::isAccepted(envelope)) {
      if (faild) faild(BaseMgr::messageOf(envelope));
      return;
    }
    completion(contentOf(envelope));
  };
}
// Passes the error text on unchanged and tolerates an empty failure block.
BaseMgr::FaildBlock transport(ShareMoneyMgr::TextBlock faild) {
  return [faild](const std::string& error) {
    if (faild) faild(error);
  };
}
}  // namespace sharemoney
}  // namespace

// Sends no parameters. The record exists only during the completion call, so a caller that needs
// it longer must copy it.
BaseMgr::RequestHandle ShareMoneyMgr::getMultiliveShareInfo(std::function<void(const ShareMoneyModel&)> completion,
                                                            TextBlock faild) {
  using namespace sharemoney;
  return queryHaveIdApiName(
      kInfoApi, nullptr, 0, 0,
      unwrap(
          [completion](const Json::Value& content) {
            if (completion) completion(ShareMoneyModel::fromContent(content));
          },
          faild),
      transport(faild));
}

// Reports a share of the given course. The balance work happens before the caller's completion and
// does not depend on it, so it is done even when that block is empty.
BaseMgr::RequestHandle ShareMoneyMgr::addMultiliveShareRecordWithCourse_id(
    const std::string& courseId, std::function<void(const ShareMoneySuccecedModel&)> completion, TextBlock faild) {
  using namespace sharemoney;
  Json::Value params(Json::objectValue);
  params["course_id"] = courseId;
  return queryHaveIdApiName(
      kShareRecordApi, &params, 0, 0,
      unwrap(
          [completion](const Json::Value& content) {
            const ShareMoneySuccecedModel record = ShareMoneySuccecedModel::fromContent(content);
            // With zero or a negative amount neither the stored money nor its observers are
            // touched; the caller still receives the record.
            if (record.get_money > 0) {
              MoneyMgr& money = MoneyMgr::sharedInstance();
              // The value is converted from fen to yuan and stored before the notification goes
              // out, so an observer reading MoneyMgr in response finds the new value.
              money.setMoneying(MoneyMgr::converseMoneyFenToYuan(static_cast<double>(record.get_money)));
              NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
            }
            if (completion) completion(record);
          },
          faild),
      transport(faild));
}

BaseMgr::RequestHandle ShareMoneyMgr::getOauth2(std::function<void(const Oauth2Model&)> completion, TextBlock faild) {
  using namespace sharemoney;
  Json::Value params(Json::objectValue);
  // The uid is read from the login data at the time of the call, so a later change of user does
  // not alter a request already built.
  params["uid"] = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  return queryHaveIdApiName(
      kOauth2Api, &params, 0, 0,
      unwrap(
          [completion](const Json::Value& content) {
            if (completion) completion(Oauth2Model::fromContent(content));
          },
          faild),
      transport(faild));
}
