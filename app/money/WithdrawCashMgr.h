// WithdrawCashMgr: the road of one withdrawal of a teacher's earnings to a
// bank card. It owns the working dictionary of the withdrawal (`prams`,
// text values: the amount in fen, the card, the certificate, the phone, the
// SMS code and the password hash that the screens collect one after the
// other) and whether the road resets a forgotten password, and it sends
// the seven "bank/withdraw/" requests as signed GETs with the stored login
// fields. WithdrawCard is the card on file that "bank/withdraw/loadCard"
// answers, with the description every withdrawal screen shows. The
// password never leaves as typed: requests carry its double MD5 only, and
// neither is stored on the device; nor are the answers, which carry the card
// and certificate numbers (kept out of the response cache). Process-wide;
// main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <json/value.h>

#include "app/core/BaseMgr.h"

// The card on file: a "content" dictionary is a card, anything else none.
struct WithdrawCard {
  std::string bank_name;
  std::string card_no;
  std::string nation_code;  // empty when the record has none
  bool hasNationCode = false;

  static std::optional<WithdrawCard> fromContent(const Json::Value& content);
  // The text of "last_number" filled with the bank name and the card
  // number's last four characters (the whole number when shorter).
  static std::string descriptionOf(const std::string& bankName, const std::string& cardNo);
  std::string description() const { return descriptionOf(bank_name, card_no); }
};

// The done screen's own notification (nothing observes it).
inline constexpr const char* kNotificationWithdrawCashSuccess = "BQNotificationpWithdrawCashSuccess";

class WithdrawCashMgr : public BaseMgr {
 public:
  // The answer code of a wrong withdrawal password.
  static constexpr int kWrongPasswordCode = 310;

  // Keys of the working dictionary.
  static constexpr const char* kNationCode = "nation_code";
  static constexpr const char* kMoney = "money";
  static constexpr const char* kUsername = "username";
  static constexpr const char* kCardNo = "card_no";
  static constexpr const char* kBankName = "bank_name";
  static constexpr const char* kBranchBankName = "branch_bank_name";
  static constexpr const char* kCertificateType = "certificate_type";
  static constexpr const char* kCertificateNo = "certificate_no";
  static constexpr const char* kPhoneNumber = "phone_number";
  static constexpr const char* kAuthCode = "auth_code";
  static constexpr const char* kPassword = "password";
  static constexpr const char* kDefaultNationCode = "86";

  static WithdrawCashMgr& sharedInstance();

  Json::Value& prams() { return prams_; }
  void setPrams(Json::Value dic) { prams_ = std::move(dic); }
  // A text value of the working dictionary; empty when absent.
  std::string pram(const char* key) const;
  void setPram(const char* key, const std::string& value) { prams_[key] = value; }
  bool isresetPassword() const { return isresetPassword_; }
  void setIsresetPassword(bool on) { isresetPassword_ = on; }

  // The password as requests carry it: MD5 of the MD5, lower-case hex.
  static std::string passwordHash(const std::string& password);

  // Code 0 hands "content" to the completion; another code its "msg" to
  // the failure; a transport failure its text.
  RequestHandle sendAuthCodeWithPhone(const std::string& phone, const std::string& regionCode,
                                      CompletionBlock completion, FaildBlock faild);
  // The others hand the whole envelope to the completion.
  RequestHandle verifyAuthCodeWithParams(const Json::Value& params, CompletionBlock completion,
                                         FaildBlock faild);
  RequestHandle addCardWithParams(const Json::Value& params, CompletionBlock completion, FaildBlock faild);
  RequestHandle loadCard(CompletionBlock completion, FaildBlock faild);
  // `password` as typed: hashed here.
  RequestHandle requestWithdrawWithMoney(const std::string& money, const std::string& password,
                                         CompletionBlock completion, FaildBlock faild);
  RequestHandle checkCardWithParams(const Json::Value& params, CompletionBlock completion, FaildBlock faild);
  RequestHandle resetPasswordWithParams(const Json::Value& params, CompletionBlock completion,
                                        FaildBlock faild);

  void resetForTesting();

 private:
  RequestHandle query(const char* apiName, Json::Value params, CompletionBlock completion, FaildBlock faild);

  Json::Value prams_{Json::objectValue};
  bool isresetPassword_ = false;
};
