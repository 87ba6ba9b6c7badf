/*
 * Keeps the signed-in account's balances, sends the money requests to the server and runs payments
 * through WeChat and PayPal. Most requests start from signedInParams, and their replies are sorted
 * by isAccepted into a completion or a failure block. A payment stores its result blocks, creates
 * an order and opens the channel; the outcome comes back as a notification or from a PayPal
 * verification and runs the stored blocks. PayPal ids and Apple receipts wait in the user defaults
 * until a reply settles them, and isGoPaypalVerify and isGoAppleVerify send them again. Reply
 * handlers reach the state through sharedInstance.
 */
#include "app/money/MoneyMgr.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/account/LoginMgr.h"
#include "app/core/BugMgr.h"
#include "app/core/DataMgr.h"
#include "app/core/NotificationUtil.h"
#include "app/core/TimeUtil.h"
#include "app/money/PaypalMgr.h"
#include "app/money/ReceiptModel.h"
#include "app/money/WXMgr.h"
#include "platform/Json.h"
#include "platform/Text.h"
#include "platform/UserDefaults.h"
#include "platform/WeChatKit.h"

namespace {

// The tag under which refused receipts are reported to BugMgr.
constexpr const char* kMoneyClassName = "MoneyMgr";
constexpr const char* kBalanceApi = "bank/account/getBalance";
constexpr const char* kWithdrawVisibleApi = "/bank/account/getWithdrawVisible";
constexpr const char* kUnreadRepayApi = "/bank/repayMessage/countUnread";
constexpr const char* kReadRepayApi = "/bank/repayMessage/read";
constexpr const char* kCreateOrderApi = "bank/recharge/createOrder";
constexpr const char* kBillListApi = "bank/account/serialDetailList";
constexpr const char* kGiftListApi = "v2/multilive/gift/loadRecordList";
constexpr const char* kRewardListApi = "v2/multilive/record/loadRewardRecordList";
constexpr const char* kCourseBillsApi = "v2/multilive/course/loadClassBillsList";
constexpr const char* kFeedbackApi = "bank/feedback/submit";
constexpr const char* kPaypalVerifyApi = "/bank/paypal/verify";
constexpr const char* kProductListApi = "bank/applePay/loadProductList";
constexpr const char* kVerifyReceiptApi = "bank/applePay/verifyReceipt";
constexpr const char* kGradeConfigApi = "account/info/getGradeConfig";
// Filled with the refusal or error text first and the transaction id second; both reports in
// verifyApplePruchase keep that order.
constexpr const char* kReceiptRefusedFormat = "验证苹果支付失败：%s 流水单号：%s";
// The "%@" text of a value that is not there.
constexpr const char* kMoneyNilText = "(null)";
// Paired by index with the `fields` array in getBalance, so the two must keep the same order and
// length.
constexpr const char* kBalanceKeys[] = {"available_money", "withdraw_money", "unpay_money", "duein_money"};

const Json::Value* member(const Json::Value& dict, const char* key) { return plat::json::find(dict, key); }

// The reply's code; none for a reply without one (an answer that was no
// envelope), which is never taken for an acceptance.
std::optional<int> replyCode(const Json::Value& envelope) {
  const Json::Value* code = member(envelope, "code");
  // An empty optional compares unequal to every number, so a test such as replyCode(envelope) ==
  // kPaypalUnknownCode is simply false here.
  if (!code) return std::nullopt;
  return plat::json::intValue(*code);
}

// A member of the reply as the "%@" form fills a text: "(null)" when absent.
std::string filledText(const Json::Value& dict, const char* key) {
  const Json::Value* value = member(dict, key);
  return value ? plat::json::textForm(*value) : std::string(kMoneyNilText);
}

// A missing content becomes a null value, so completion blocks have to expect null even after an
// accepted reply.
Json::Value contentOf(const Json::Value& envelope) {
  const Json::Value* content = member(envelope, "content");
  return content ? *content : Json::Value();
}

// An order field as the pay request takes it: a text as it is, a number as
// its text, anything else empty.
std::string orderText(const Json::Value& order, const char* key) {
  const Json::Value* value = member(order, key);
  if (!value || !(value->isString() || plat::json::isNumber(*value))) return "";
  return plat::json::textForm(*value);
}

// Lets callers pass nullptr for a block they don't need, as the constructor and isGoAppleVerify
// do.
void callIfSet(const MoneyMgr::ObjectBlock& block, const Json::Value& object) {
  if (block) block(object);
}

// Rewrites the stored value whole and has it on disk before going on.
void storePending(const Json::Value& value, const char* key) {
  plat::UserDefaults& defaults = plat::UserDefaults::standardUserDefaults();
  defaults.setObject(value, key);
  defaults.synchronize();
}

// Rebuilds the list without the id. Every equal entry goes, so removing "A" from A, B, A leaves B
// alone; entries that are not strings are carried over untouched.
void removePaypalId(const std::string& paypalId) {
  Json::Value kept(Json::arrayValue);
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(MoneyMgr::kPaypalIdsKey);
  if (!stored.isArray()) return;
  for (const Json::Value& entry : stored) {
    if (!(entry.isString() && entry.asString() == paypalId)) kept.append(entry);
  }
  storePending(kept, MoneyMgr::kPaypalIdsKey);
}

void removeReceipt(const std::string& transactionIdentifier) {
  Json::Value kept = MoneyMgr::pendingReceipts();
  // Nothing is written for an unknown transaction, which also makes a second removal harmless.
  if (!kept.isMember(transactionIdentifier)) return;
  kept.removeMember(transactionIdentifier);
  storePending(kept, MoneyMgr::kAppleIdsKey);
}

}  // namespace

namespace {
// Kept outside the instance so that asking whether it exists does not create it.
std::atomic<bool> moneyMgrMade{false};
}  // namespace

bool MoneyMgr::sharedInstanceMadeForTesting() { return moneyMgrMade.load(); }

// Created on first use, exactly once even with several threads, and never destroyed, so late
// callbacks still find it.
MoneyMgr& MoneyMgr::sharedInstance() {
  static MoneyMgr* instance = [] {
    moneyMgrMade.store(true);
    return new MoneyMgr();
  }();
  return *instance;
}

// Creating the instance already subscribes it and sends a request. The reply handlers call
// sharedInstance, so they must not run before this constructor has returned.
MoneyMgr::MoneyMgr() {
  registerObservers();
  // Known early, for the wallet and profile entries.
  getWithdrawVisible(nullptr, nullptr);
}

// Clears earlier registrations first, because resetForTesting calls this again; registered twice,
// one payment result would run the blocks twice. WeChat and PayPal share the same two handlers.
void MoneyMgr::registerObservers() {
  NotificationUtil::removeObserver(this);
  auto succeeded = [](const plat::Notification&) { sharedInstance().paySucceeded(); };
  auto failed = [](const plat::Notification& n) {
    const auto text = n.object.as<std::string>();
    // A notification without a text payload reaches the failure block as a null value.
    sharedInstance().payFailed(text ? Json::Value(*text) : Json::Value());
  };
  NotificationUtil::registerNotification(this, succeeded, kNotificationPayResultWechatSucc);
  NotificationUtil::registerNotification(this, failed, kNotificationPayResultWechatErr);
  NotificationUtil::registerNotification(this, succeeded, kNotificationPayResultPaypalSucc);
  NotificationUtil::registerNotification(this, failed, kNotificationPayResultPaypalErr);
  // Refreshes the balance once the user info is ready. The blocks are empty because getBalance
  // stores the figures itself.
  NotificationUtil::registerNotification(
      this, [](const plat::Notification&) { sharedInstance().getBalance([](const Json::Value&) {}, [](const Json::Value&) {}); },
      kNotificationUserInfoReady);
}

void MoneyMgr::resetForTesting() {
  available_money_ = withdraw_money_ = unpay_money_ = duein_money_ = moneying_ = 0;
  hasWithdraw_ = 0;
  paySuccBlock_ = nullptr;
  payErrBlock_ = nullptr;
  // Advanced and not set to zero, so that a retry still waiting from before sees a different
  // number and stops.
  ++paypalEpoch_;
  paypalRetriesLeft_ = 0;
  paypalRetryScheduled_ = false;
  registerObservers();
}

// The payer's block runs first, then the balance and list screens are told to refresh. The blocks
// are not cleared afterwards; they stay until the next payWithType or a reset replaces them.
void MoneyMgr::paySucceeded() {
  callIfSet(paySuccBlock_, Json::Value());
  NotificationUtil::postNotification(kNotificationMoneyUpdateBalance);
  NotificationUtil::postNotification(kNotificationMoneyUpdateList);
}

void MoneyMgr::payFailed(const Json::Value& object) { callIfSet(payErrBlock_, object); }

// ---- Conversions ----

double MoneyMgr::converseMoneyYuanToFen(double yuan) { return yuan * 100; }

double MoneyMgr::converseMoneyFenToYuan(double fen) { return fen / 100; }

// Formats with at most `afterPoint` decimals, rounding half away from zero on the written digits
// and dropping trailing zeros. For 2.505 and 2 places the fraction is "505"; its third digit is 5,
// so "250" is raised to "251" and the result is "2.51".
std::string MoneyMgr::notRounding(double value, int64_t afterPoint) {
  // NaN and the infinities have no digits to work on.
  if (!std::isfinite(value)) return "0";
  // The shortest decimal form that reads back as the value, rounded as
  // written, so that 2.505 rounds to 2.51 as it reads.
  char buffer[400];
  // Works on the absolute value; the sign is put back at the end. The fixed form of any finite
  // double fits into the 400 characters, so the conversion's error result needs no handling.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  std::string digits(buffer, written.ptr);
  std::string whole = digits;
  std::string fraction;
  if (const size_t point = digits.find('.'); point != std::string::npos) {
    whole = digits.substr(0, point);
    fraction = digits.substr(point + 1);
  }
  // A negative count means no decimals. The cap of 340 is beyond any fraction that can occur, so
  // it changes no result.
  const size_t places = afterPoint < 0 ? 0 : static_cast<size_t>(std::min<int64_t>(afterPoint, 340));
  if (fraction.size() > places) {
    // Read before the resize below cuts this digit off. It alone decides, since the digits after
    // it cannot change a half-up rounding.
    const bool up = fraction[places] >= '5';
    fraction.resize(places);
    if (up) {
      // Carry through the kept fraction, then the whole part.
      std::string all = whole + fraction;
      // Whole part and fraction are raised as one digit string, so a carry crosses the point by
      // itself. For 9.996 with 2 places, "999" turns to "000" from the right.
      size_t at = all.size();
      while (at > 0) {
        --at;
        if (all[at] == '9') {
          all[at] = '0';
        } else {
          ++all[at];
          break;
        }
        // Reached at index 0 only if the leading digit was a 9 too; any other digit has left the
        // loop. "000" becomes "1000".
        if (at == 0) all.insert(all.begin(), '1');
      }
      // Split by counting from the end, because the whole part may have grown by a digit: "1000"
      // gives "10" and "00", which finally reads "10".
      whole = all.substr(0, all.size() - places);
      fraction = all.substr(all.size() - places);
    }
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Keeps a minus sign off a value that rounded to nothing: -0.001 with 2 places reads "0", not
  // "-0".
  const bool zero = whole.find_first_not_of('0') == std::string::npos && fraction.empty();
  std::string text = (value < 0 && !zero ? "-" : "") + whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

// 1999 reads "19.99", 250 reads "2.5" and 300 reads "3"; half a fen is rounded up, so 12.5 reads
// "0.13".
std::string MoneyMgr::stringConverseMoneyFenToYuan(double fen) { return notRounding(fen / 100, 2); }

std::string MoneyMgr::stringConverseMoneyYuanToFen(double yuan) {
  // Formatting without decimals rounds to the nearest whole fen. 19.99 * 100 may lie a hair under
  // 1999 as a double and still reads "1999", where a cast to an integer would cut it to 1998.
  return plat::text::format("%.0f", yuan * 100);
}

// ---- Server operations ----

Json::Value MoneyMgr::signedInParams() const {
  // Read anew for each request, so a change of account counts from the next request on.
  const LoginUserModel login = LoginMgr::sharedInstance().getLoginUserInfo();
  Json::Value params(Json::objectValue);
  params["login_uid"] = login.login_uid;
  params["login_token"] = login.login_token;
  return params;
}

// Replaces all four amounts on an accepted reply. A refusal or an error leaves the last known
// amounts standing and only reports the text.
BaseMgr::RequestHandle MoneyMgr::getBalance(ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = signedInParams();
  return queryApiName(
      kBalanceApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          callIfSet(faild, Json::Value(messageOf(envelope)));
          return;
        }
        const Json::Value content = contentOf(envelope);
        MoneyMgr& self = sharedInstance();
        // Same order as kBalanceKeys. An amount the reply leaves out becomes 0 and does not keep
        // its old value.
        double* fields[] = {&self.available_money_, &self.withdraw_money_, &self.unpay_money_,
                            &self.duein_money_};
        for (size_t i = 0; i < std::size(kBalanceKeys); ++i) {
          const Json::Value* value = member(content, kBalanceKeys[i]);
          *fields[i] = value ? plat::json::doubleValue(*value) : 0;
        }
        // Runs after the fields are stored, so the block may read the new balance from the
        // manager. It receives the whole envelope, not just the content.
        callIfSet(completion, envelope);
      },
      [faild](const std::string& error) { callIfSet(faild, Json::Value(error)); });
}

// Stores whether withdrawing is offered. Unlike the balances, the flag falls back to 0 on a
// refusal or an error, so a failed request withdraws the offer.
BaseMgr::RequestHandle MoneyMgr::getWithdrawVisible(ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = signedInParams();
  return queryApiName(
      kWithdrawVisibleApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        MoneyMgr& self = sharedInstance();
        if (!isAccepted(envelope)) {
          self.hasWithdraw_ = 0;
          callIfSet(faild, Json::Value(messageOf(envelope)));
          return;
        }
        // The content itself is the number here, not an object with members.
        self.hasWithdraw_ = plat::json::integerValue(contentOf(envelope));
        callIfSet(completion, envelope);
      },
      [faild](const std::string& error) {
        sharedInstance().hasWithdraw_ = 0;
        callIfSet(faild, Json::Value(error));
      });
}

namespace {

// The reply on code 0, "msg" on another, the error text on a failure.
BaseMgr::CompletionBlock replyOrMessage(MoneyMgr::ObjectBlock completion, MoneyMgr::ObjectBlock faild) {
  // Holds its own copies of both blocks, because the reply arrives after the calling method has
  // returned.
  return [completion, faild](const Json::Value& envelope) {
    if (BaseMgr::isAccepted(envelope)) {
      callIfSet(completion, envelope);
    } else {
      callIfSet(faild, Json::Value(BaseMgr::messageOf(envelope)));
    }
  };
}

BaseMgr::FaildBlock errorText(MoneyMgr::ObjectBlock faild) {
  return [faild](const std::string& error) { callIfSet(faild, Json::Value(error)); };
}

}  // namespace

BaseMgr::RequestHandle MoneyMgr::getNewPayMoneyTips(ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = signedInParams();
  return queryApiName(kUnreadRepayApi, &params, 0, 0, replyOrMessage(completion, faild), errorText(faild));
}

BaseMgr::RequestHandle MoneyMgr::readNewPayMoneyTips(const Json::Value& messageId, ObjectBlock okBlock,
                                                     ObjectBlock faild) {
  Json::Value params = signedInParams();
  // Passed on in whatever JSON form the caller got it, text or number.
  params["message_id"] = messageId;
  return queryApiName(kReadRepayApi, &params, 0, 0, replyOrMessage(okBlock, faild), errorText(faild));
}

// Creates an order and then opens the channel for it. Three outcomes are kept apart: requestFaild
// is for an order that was not created, while paySucc and payErr wait for the result of the
// payment itself.
void MoneyMgr::payWithType(int64_t type, int32_t money, const std::string& body, ObjectBlock paySucc,
                           ObjectBlock payErr, ObjectBlock requestFaild) {
  // Stored before the request goes out, so that they are in place whenever a result arrives. They
  // replace those of an earlier payment, and a later result runs only the newest pair.
  paySuccBlock_ = std::move(paySucc);
  payErrBlock_ = std::move(payErr);
  Json::Value params = signedInParams();
  // `money` is in whole yuan and the order wants fen as text: 30 is sent as "3000".
  params["order_rmb_money"] = stringConverseMoneyYuanToFen(money);
  params["pay_type"] = plat::text::format("%ld", static_cast<long>(type));
  params["body"] = body;
  postApiName(
      kCreateOrderApi, &params,
      [type, requestFaild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          callIfSet(requestFaild, Json::Value(messageOf(envelope)));
          return;
        }
        const Json::Value content = contentOf(envelope);
        // Only these two types open a channel.
        if (type == kPayTypePaypal) {
          paypalPay(content);
        } else if (type == kPayTypeWeChat) {
          wexinPay(content);
        }
      },
      errorText(requestFaild));
}

// The common path of the four lists. It asks for the users belonging to the rows by naming the
// "uid" member, and hands the completion only the content, while a failure is passed on as it
// comes.
BaseMgr::RequestHandle MoneyMgr::listWithUsers(const std::string& apiName, Json::Value params,
                                               ObjectBlock completion, ObjectBlock faild) {
  Json::Value options(Json::objectValue);
  options["uid"] = "uid";
  return queryApiName(
      apiName, &params, 0, 0, kLoadUsersOption, options,
      [completion](const Json::Value& envelope) { callIfSet(completion, contentOf(envelope)); },
      [faild](const Json::Value& failure) { callIfSet(faild, failure); });
}

// Pages by time: the create_time sent marks where the page starts, and the text forms of BaseMgr
// are used as in the other lists.
BaseMgr::RequestHandle MoneyMgr::detailList(double createTime, int32_t pageSize, ObjectBlock completion,
                                            ObjectBlock faild) {
  Json::Value params = signedInParams();
  params["create_time"] = BaseMgr::pagingTimeText(createTime);
  params["page_size"] = BaseMgr::pageSizeText(pageSize);
  return listWithUsers(kBillListApi, params, std::move(completion), std::move(faild));
}

namespace {
// Works on its own copy of the signed-in parameters and returns it, so gift and reward lists send
// the same fields and differ only in the path.
Json::Value orderListParams(Json::Value params, double createTime, int32_t billType, const Json::Value& orderId,
                            int32_t pageSize) {
  params["type"] = plat::text::format("%d", billType);
  // A null order id is still sent, as the text "(null)"; courseList leaves the field out instead.
  params["order_id"] = orderId.isNull() ? std::string(kMoneyNilText) : plat::json::textForm(orderId);
  params["create_time"] = BaseMgr::pagingTimeText(createTime);
  params["page_size"] = BaseMgr::pageSizeText(pageSize);
  return params;
}
}  // namespace

BaseMgr::RequestHandle MoneyMgr::giftList(double createTime, int32_t billType, const Json::Value& orderId,
                                          int32_t pageSize, ObjectBlock completion, ObjectBlock faild) {
  return listWithUsers(kGiftListApi, orderListParams(signedInParams(), createTime, billType, orderId, pageSize),
                       std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle MoneyMgr::rewardList(double createTime, int32_t billType, const Json::Value& orderId,
                                            int32_t pageSize, ObjectBlock completion, ObjectBlock faild) {
  return listWithUsers(kRewardListApi,
                       orderListParams(signedInParams(), createTime, billType, orderId, pageSize),
                       std::move(completion), std::move(faild));
}

// Pages by the number of rows already loaded, not by time. Both the order id and the count are
// optional and are left out when absent.
BaseMgr::RequestHandle MoneyMgr::courseList(const std::optional<std::string>& currentCount, int32_t billType,
                                            const Json::Value& courseId, int32_t pageSize,
                                            ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = signedInParams();
  params["type"] = plat::text::format("%d", billType);
  if (!courseId.isNull()) params["order_id"] = courseId;
  if (currentCount) params["current_count"] = *currentCount;
  params["page_size"] = BaseMgr::pageSizeText(pageSize);
  return listWithUsers(kCourseBillsApi, params, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle MoneyMgr::feedback(const Json::Value& serialId, const std::string& content,
                                          ObjectBlock completion, ObjectBlock faild) {
  Json::Value params = signedInParams();
  params["serial_id"] = serialId;
  params["content"] = content;
  return postApiName(
      kFeedbackApi, &params,
      [completion](const Json::Value& envelope) {
        if (isAccepted(envelope)) callIfSet(completion, contentOf(envelope));
      },
      errorText(faild));
}

// Asks the server about one PayPal payment. The result goes to the caller's blocks and also to the
// blocks stored by payWithType, so a payment screen hears of it even when a retry pass made the
// request.
BaseMgr::RequestHandle MoneyMgr::paypalVerifyWithId(const std::string& paypalId, ObjectBlock completion,
                                                    ObjectBlock faild) {
  Json::Value params(Json::objectValue);
  params["paypal_id"] = paypalId;
  return queryHaveIdApiName(
      kPaypalVerifyApi, &params, 0, 0,
      [paypalId, completion, faild](const Json::Value& envelope) {
        MoneyMgr& self = sharedInstance();
        if (isAccepted(envelope)) {
          // Taken off the list before any block runs, so a block that starts another pass does not
          // send the settled id again.
          removePaypalId(paypalId);
          callIfSet(completion, contentOf(envelope));
          callIfSet(self.paySuccBlock_, Json::Value());
          return;
        }
        // This code settles the id as well, and it is not asked about again. After any other
        // refusal or an error it stays pending.
        if (replyCode(envelope) == kPaypalUnknownCode) removePaypalId(paypalId);
        const Json::Value* value = member(envelope, "code");
        // A refusal is reported by its code, null if there is none; a failed request below is
        // reported by its text. Failure blocks therefore have to accept both.
        const Json::Value codeValue = value ? *value : Json::Value();
        callIfSet(faild, codeValue);
        callIfSet(self.payErrBlock_, codeValue);
      },
      [faild](const std::string& error) {
        callIfSet(faild, Json::Value(error));
        callIfSet(sharedInstance().payErrBlock_, Json::Value(error));
      });
}

// Starts a new round with a full set of retries. Advancing the epoch makes failures and delayed
// retries of an earlier round drop out, so two rounds never share the counter.
void MoneyMgr::isGoPaypalVerify() {
  const uint64_t epoch = ++paypalEpoch_;
  paypalRetriesLeft_ = kPaypalRetryPasses;
  // A retry of the old round may have left this set and will now never clear it; left standing, it
  // would block every retry of the new round.
  paypalRetryScheduled_ = false;
  runPaypalVerifyPass(epoch);
}

void MoneyMgr::runPaypalVerifyPass(uint64_t epoch) {
  // Loops over a copy of the stored ids, so replies that remove an id cannot disturb the loop.
  // With nothing pending no request is sent.
  for (const std::string& id : pendingPaypalIds()) {
    paypalVerifyWithId(id, [](const Json::Value&) {}, [epoch](const Json::Value&) { sharedInstance().paypalPassFailed(epoch); });
  }
}

// Called once for each id that fails, yet schedules at most one pass. If three ids fail together,
// the first call sets the flag and the other two return at the test.
void MoneyMgr::paypalPassFailed(uint64_t epoch) {
  // One retry at a time, after a pause, a few times per sign-in: a server
  // that keeps failing is not asked again and again, nor once per id.
  if (epoch != paypalEpoch_ || paypalRetryScheduled_ || paypalRetriesLeft_ <= 0) return;
  --paypalRetriesLeft_;
  paypalRetryScheduled_ = true;
  TimeUtil::delayCall(kPaypalRetryDelaySeconds, [epoch] {
    MoneyMgr& self = sharedInstance();
    // Tested again because a new round may have started during the pause.
    if (epoch != self.paypalEpoch_) return;
    // Cleared before the pass, since its own failures must be able to schedule the next one. The
    // pass reads the stored ids afresh and so asks only about those still pending.
    self.paypalRetryScheduled_ = false;
    self.runPaypalVerifyPass(epoch);
  });
}

// Sends the stored receipts of the current account again, one request each.
void MoneyMgr::isGoAppleVerify() {
  const Json::Value pending = pendingReceipts();
  if (pending.empty()) return;
  const std::string uid = LoginMgr::sharedInstance().getLoginUserInfo().login_uid;
  for (const std::string& key : pending.getMemberNames()) {
    const std::optional<ReceiptModel> record = ReceiptModel::unarchive(pending[key]);
    // The request carries the current login, so a receipt stored for another account must not be
    // sent now; it stays on disk until that account signs in. An unreadable record, or no
    // signed-in uid, is passed over as well.
    if (!record || uid.empty() || record->uid != uid) continue;
    verifyApplePruchase(record->receipt, record->transactionIdentifier, nullptr, nullptr);
  }
}

// Sent without parameters, so it does not depend on a login.
BaseMgr::RequestHandle MoneyMgr::loadProductList(ProductsBlock completion, ObjectBlock faild) {
  return postApiName(
      kProductListApi, nullptr,
      [completion, faild](const Json::Value& envelope) {
        if (!isAccepted(envelope)) {
          callIfSet(faild, Json::Value(messageOf(envelope)));
          return;
        }
        const Json::Value* content = member(envelope, "content");
        if (!content || !content->isArray()) return;
        const std::vector<DiamondModel> sorted = DiamondModel::sortedList(*content);
        Json::Value stored(Json::arrayValue);
        for (const DiamondModel& package : sorted) stored.append(package.archive());
        // The archived packages are stored in sorted order before the completion runs, so the
        // cached list and the one handed to the block agree.
        DataMgr::sharedInstance().setServiceProducts(stored);
        if (completion) completion(sorted);
      },
      errorText(faild));
}

// Submits an Apple receipt and drops its pending record once the server has settled it.
void MoneyMgr::verifyApplePruchase(const std::string& receipt, const std::string& transactionIdentifier,
                                   ObjectBlock completion, ObjectBlock /*faild*/) {
  Json::Value params = signedInParams();
  params["en_receipt_data"] = receipt;
  postApiName(
      kVerifyReceiptApi, &params,
      [transactionIdentifier, completion](const Json::Value& envelope) {
        // An accepted receipt and one the server reports with kReceiptCreditedCode end alike: the
        // record goes and the completion runs. Otherwise the second kind would be sent again on
        // every pass.
        if (isAccepted(envelope) || replyCode(envelope) == kReceiptCreditedCode) {
          removeReceipt(transactionIdentifier);
          callIfSet(completion, envelope);
          return;
        }
        // Any other answer is only reported and the record stays, so isGoAppleVerify can submit it
        // again. The same holds for a failed request below.
        BugMgr::sharedInstance().bugInfo(
            plat::text::format(kReceiptRefusedFormat, filledText(envelope, "msg").c_str(),
                               transactionIdentifier.c_str()),
            kMoneyClassName);
      },
      [transactionIdentifier](const std::string& error) {
        BugMgr::sharedInstance().bugInfo(
            plat::text::format(kReceiptRefusedFormat, error.c_str(), transactionIdentifier.c_str()),
            kMoneyClassName);
      });
}

BaseMgr::RequestHandle MoneyMgr::loadGradeConfig(ObjectBlock completion, int32_t grade, ObjectBlock faild) {
  Json::Value params = signedInParams();
  params["grade"] = plat::text::format("%d", grade);
  return queryApiName(
      kGradeConfigApi, &params, 0, 0,
      [completion, faild](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          callIfSet(completion, contentOf(envelope));
        } else {
          callIfSet(faild, Json::Value(messageOf(envelope)));
        }
      },
      errorText(faild));
}

// ---- Payment channels ----

MoneyMgr::PaypalOrder MoneyMgr::paypalOrderOf(const Json::Value& content) {
  // The amount may come as text or as a number and is in cents: 1250 becomes "12.5". A missing
  // amount or one of another type counts as 0.
  const Json::Value* cents = member(content, "order_usd_money");
  const bool readable = cents && (cents->isString() || plat::json::isNumber(*cents));
  return {orderText(content, "order_id"), stringConverseMoneyFenToYuan(readable ? plat::json::doubleValue(*cents) : 0)};
}

void MoneyMgr::paypalPay(const Json::Value& content) {
  const PaypalOrder order = paypalOrderOf(content);
  // Returns no result here; the outcome reaches registerObservers' handlers as a notification.
  PaypalMgr::sharedManager()->payWithOrderId(order.orderId, order.usdMoney);
}

// Copies the order's fields into the request. WeChat's signature covers the other values, so they
// have to be passed on exactly as the server sent them.
plat::WeChatPayReq MoneyMgr::payRequestOf(const Json::Value& content) {
  plat::WeChatPayReq request;
  request.appId = orderText(content, "appid");
  request.partnerId = orderText(content, "partnerid");
  request.prepayId = orderText(content, "prepayid");
  request.package = orderText(content, "package");
  request.nonceStr = orderText(content, "noncestr");
  const Json::Value* stamp = member(content, "timestamp");
  const bool readable = stamp && (stamp->isString() || plat::json::isNumber(*stamp));
  // The request holds the time as an unsigned 32-bit number, so text or number is converted;
  // anything unreadable gives 0.
  request.timeStamp = readable ? static_cast<uint32_t>(plat::json::integerValue(*stamp)) : 0;
  request.sign = orderText(content, "sign");
  return request;
}

void MoneyMgr::wexinPay(const Json::Value& content) { plat::WeChatKit::shared().sendReq(payRequestOf(content)); }

// ---- Pending payments ----

std::vector<std::string> MoneyMgr::pendingPaypalIds() {
  std::vector<std::string> ids;
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(kPaypalIdsKey);
  if (!stored.isArray()) return ids;
  for (const Json::Value& entry : stored) {
    if (entry.isString()) ids.push_back(entry.asString());
  }
  return ids;
}

// Reads the whole list, appends and writes it back. Duplicates are not filtered: an id added twice
// is listed and verified twice, and one removal clears both.
void MoneyMgr::addPendingPaypalId(const std::string& paypalId) {
  Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(kPaypalIdsKey);
  // With nothing stored yet, or a value of another shape, the list starts afresh.
  if (!stored.isArray()) stored = Json::Value(Json::arrayValue);
  stored.append(paypalId);
  storePending(stored, kPaypalIdsKey);
}

Json::Value MoneyMgr::pendingReceipts() {
  const Json::Value stored = plat::UserDefaults::standardUserDefaults().objectForKey(kAppleIdsKey);
  // Always an object, with the transaction ids as its member names, so callers can use isMember
  // and getMemberNames without testing the type.
  return stored.isObject() ? stored : Json::Value(Json::objectValue);
}
