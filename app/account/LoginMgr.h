// LoginMgr: the process-wide sign-in manager: the stored login record, the
// sign-in state, the server clock and the reserved-nickname rules.
//
// The stored record and the sign-in state are read here. The requests
// (server time, nickname rules, sign-in start-up) come with the account
// subsystem's sign-in; until then the server clock keeps offset 0 and the
// nickname rules stay empty, as after requests that failed, and the
// signed-in start-up only asks for the user's basic information.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/account/LoginUserModel.h"
#include "app/core/BaseMgr.h"

inline constexpr const char* kLoginMemberInfoKey = "KEY_LOGIN_MEMBER_INFO";

class LoginMgr : public BaseMgr {
 public:

  static LoginMgr& sharedInstance();

  // YES when the stored record's login_uid, read as an integer, is above 0.
  bool isLogin() const;
  // A new record read from the stored JSON text; empty fields when none.
  LoginUserModel getLoginUserInfo() const;

  // The server clock: device seconds minus the stored whole-second offset.
  double getServerTime() const;
  void asyncServerTime();

  // Signs out locally: the stored record keeps only the phone number, and
  // "10002" is posted. (Signing the IM kit out comes with the account
  // subsystem's sign-in.)
  void logout();

  // YES from the start of loadUserInfoFromServerAndStart until its answer.
  bool isLogining() const { return isLogining_; }
  // The signed-in start-up: asks for the user's basic information
  // ("account/info/getBasic"). Storing it and starting the IM sign-in and
  // the presence reports come with the account subsystem's sign-in.
  void loadUserInfoFromServerAndStart();

  void loadNicknameLimit(CompletionBlock complete, FaildBlock failed);
  const std::vector<std::string>& nicknameLimit() const { return nicknameLimit_; }

  void resetForTesting();

 private:
  LoginMgr() = default;

  int64_t serverTimeOffset_ = 0;
  bool isLogining_ = false;
  std::vector<std::string> nicknameLimit_;
};
