/*
 * Sends the withdrawal requests through one private helper, query, and holds the working
 * dictionary that the screens fill step by step. The requests do not read that dictionary: a
 * caller passes the values it wants sent. Only sendAuthCodeWithPhone checks the answer's code
 * itself; the other requests pass the envelope on, so their callers must tell acceptance from
 * refusal. The dictionary and the reset flag live as long as the process and keep their values
 * until someone replaces them.
 */
#include "app/money/WithdrawCashMgr.h"

#include "app/core/BaseModel.h"
#include "app/core/LangUtil.h"
#include "app/ui/NSStringUtils.h"
#include "platform/Json.h"

namespace {
namespace withdrawmgr {
constexpr const char* kSendAuthCodeApi = "bank/withdraw/sendAuthCode";
constexpr const char* kVerifyAuthCodeApi = "bank/withdraw/verifyAuthCode";
constexpr const char* kAddCardApi = "bank/withdraw/addCard";
constexpr const char* kLoadCardApi = "bank/withdraw/loadCard";
constexpr const char* kRequestApi = "bank/withdraw/request";
constexpr const char* kCheckCardApi = "bank/withdraw/checkCard";
constexpr const char* kResetPasswordApi = "bank/withdraw/resetPassword";
constexpr const char* kLastNumberKey = "last_number";
constexpr const char* kTextTable = "quilm";
constexpr size_t kCardTail = 4;

// The last `count` characters (code points) of a UTF-8 text.
std::string lastCharacters(const std::string& text, size_t count) {
  // Walks back from the end and stops at the first byte of the wanted character, so a multi-byte
  // character is not cut in half. For "6222021234" and a count of 4 it stops at index 6 and
  // returns "1234"; an empty text returns empty.
  size_t start = text.size();
  size_t seen = 0;
  while (start > 0 && seen < count) {
    --start;
    // A character starts at any byte that is no continuation byte.
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) ++seen;
  }
  return text.substr(start);
}
}  // namespace withdrawmgr
}  // namespace

std::optional<WithdrawCard> WithdrawCard::fromContent(const Json::Value& content) {
  if (!content.isObject()) return std::nullopt;
  WithdrawCard card;
  card.bank_name = BaseModel::getStringValueInDic(content, "bank_name");
  card.card_no = BaseModel::getStringValueInDic(content, "card_no");
  const Json::Value* nation = plat::json::find(content, "nation_code");
  // Tells a missing or null code from one that is present but empty: "nation_code": "" gives
  // hasNationCode true with an empty nation_code.
  card.hasNationCode = nation && !nation->isNull();
  if (card.hasNationCode) card.nation_code = BaseModel::getStringValueInDic(content, "nation_code");
  return card;
}

std::string WithdrawCard::descriptionOf(const std::string& bankName, const std::string& cardNo) {
  using namespace withdrawmgr;
  // The order of the two values matters to the template: bank name first, then the number's tail.
  return LangUtil::fill(LangUtil::langForKey(kLastNumberKey, kTextTable),
                        {bankName, lastCharacters(cardNo, kCardTail)});
}

WithdrawCashMgr& WithdrawCashMgr::sharedInstance() {
  // Created at first use and not deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static WithdrawCashMgr* manager = new WithdrawCashMgr();
  return *manager;
}

std::string WithdrawCashMgr::pram(const char* key) const {
  return BaseModel::getStringValueInDic(prams_, key);
}

std::string WithdrawCashMgr::passwordHash(const std::string& password) { return NSStringUtils::secretRole(password); }

void WithdrawCashMgr::resetForTesting() {
  prams_ = Json::Value(Json::objectValue);
  isresetPassword_ = false;
}

BaseMgr::RequestHandle WithdrawCashMgr::query(const char* apiName, Json::Value params, CompletionBlock completion,
                                              FaildBlock faild) {
  // Null or any other non-object value becomes an empty object. `params` is this call's own copy,
  // so passing its address on cannot change the caller's dictionary.
  if (!params.isObject()) params = Json::Value(Json::objectValue);
  // The answers carry the card and certificate numbers: none is kept in the
  // response cache.
  return queryHaveIdApiName(apiName, &params, HttpHelper::kNotKept, 0, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle WithdrawCashMgr::sendAuthCodeWithPhone(const std::string& phone, const std::string& regionCode,
                                                              CompletionBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  // The request's key is "phone", while the working dictionary keeps the number under
  // "phone_number"; the two are not interchangeable.
  params["phone"] = phone;
  params["nation_code"] = regionCode;
  // `faild` serves twice, for a refused answer inside the closure and for a failed request, so it
  // is copied here and not moved.
  return query(
      withdrawmgr::kSendAuthCodeApi, params,
      [completion, faild](const Json::Value& envelope) {
        if (isAccepted(envelope)) {
          // Indexing a JSON array or text by key is an error in jsoncpp, hence the object test;
          // such an envelope hands over a null value.
          if (completion) completion(envelope.isObject() ? envelope["content"] : Json::Value());
        } else if (faild) {
          faild(messageOf(envelope));
        }
      },
      faild);
}

// A refusal by the server also arrives at `completion`, with its code in the envelope; `faild` is
// passed on for the request itself.
BaseMgr::RequestHandle WithdrawCashMgr::verifyAuthCodeWithParams(const Json::Value& params, CompletionBlock completion,
                                                                 FaildBlock faild) {
  return query(withdrawmgr::kVerifyAuthCodeApi, params, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle WithdrawCashMgr::addCardWithParams(const Json::Value& params, CompletionBlock completion,
                                                          FaildBlock faild) {
  return query(withdrawmgr::kAddCardApi, params, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle WithdrawCashMgr::loadCard(CompletionBlock completion, FaildBlock faild) {
  return query(withdrawmgr::kLoadCardApi, Json::Value(Json::objectValue), std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle WithdrawCashMgr::requestWithdrawWithMoney(const std::string& money, const std::string& password,
                                                                 CompletionBlock completion, FaildBlock faild) {
  Json::Value params(Json::objectValue);
  params["money"] = money;
  // Takes the password as typed. A value that went through passwordHash before would be hashed a
  // second time and no longer match.
  params["password"] = passwordHash(password);
  return query(withdrawmgr::kRequestApi, params, std::move(completion), std::move(faild));
}

BaseMgr::RequestHandle WithdrawCashMgr::checkCardWithParams(const Json::Value& params, CompletionBlock completion,
                                                            FaildBlock faild) {
  return query(withdrawmgr::kCheckCardApi, params, std::move(completion), std::move(faild));
}

// Sends the dictionary as given and hashes nothing, so a password in it must already be the result
// of passwordHash.
BaseMgr::RequestHandle WithdrawCashMgr::resetPasswordWithParams(const Json::Value& params, CompletionBlock completion,
                                                                FaildBlock faild) {
  return query(withdrawmgr::kResetPasswordApi, params, std::move(completion), std::move(faild));
}
