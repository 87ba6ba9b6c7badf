// Listener protocols of the login kit's asynchronous operations. Each
// operation is optional (an empty body); a listener answers an operation
// when it adopts the protocol that holds it. The kit holds the listener of
// the operation in flight as an SGNListener and asks, before each call,
// whether it adopts the protocol; when it does not, the result is dropped
// with a log line naming the missing operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imkit/NalvoSDKForIOS/SGNRecords.h"

// The common root of every listener protocol.
class SGNListener {
 public:
  virtual ~SGNListener() = default;
};

class SGNPwdLoginListener : public virtual SGNListener {
 public:
  virtual void OnPwdLoginNeedImgcode(const std::string& picture, const SGNErrInfo& error) {
    (void)picture, (void)error;
  }
  virtual void OnPwdLoginReaskImgcodeSuccess(const std::string& picture) { (void)picture; }
  virtual void OnPwdLoginSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnPwdLoginFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnPwdLoginTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNSmsLoginListener : public virtual SGNListener {
 public:
  // Seconds until the code may be asked again, seconds until it expires.
  virtual void OnSmsLoginAskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnSmsLoginReaskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnSmsLoginVerifyCodeSuccess() {}
  virtual void OnSmsLoginSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnSmsLoginFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnSmsLoginTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNGuestLoginListener : public virtual SGNListener {
 public:
  virtual void OnGuestLoginSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnGuestLoginFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnGuestLoginTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNRefreshTicketListener : public virtual SGNListener {
 public:
  virtual void OnRefreshTicketSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnRefreshTicketFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnRefreshTicketTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNExchangeTicketListener : public virtual SGNListener {
 public:
  virtual void OnExchangeTicketSuccess() {}
  virtual void OnExchangeTicketFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnExchangeTicketTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNGuestRegListener : public virtual SGNListener {
 public:
  virtual void OnGuestRegSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnGuestRegFail(const std::optional<SGNErrInfo>& error) { (void)error; }
  virtual void OnGuestRegTimeout(const SGNErrInfo& error) { (void)error; }
};

// Outside-account operations: sign-in, bind, query and access token.
class SGNOpenLoginListener : public virtual SGNListener {
 public:
  virtual void OnOpenLoginSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnOpenLoginFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnOpenLoginTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNOpenBindListener : public virtual SGNListener {
 public:
  virtual void OnOpenBindSuccess() {}
  virtual void OnOpenBindFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnOpenBindTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNOpenQueryListener : public virtual SGNListener {
 public:
  virtual void OnOpenQuerySuccess(uint32_t queryResult) { (void)queryResult; }
  virtual void OnOpenQueryFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnOpenQueryTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNOpenAccessTokenListener : public virtual SGNListener {
 public:
  virtual void OnOpenAccessTokenSuccess(const SGNTokenInfo& token) { (void)token; }
  virtual void OnOpenAccessTokenFail(const SGNErrInfo& error) { (void)error; }
  virtual void OnOpenAccessTokenTimeout(const SGNErrInfo& error) { (void)error; }
};

// Registration and password reset. A failure operation gets no record
// when the service's reply could not be read.
class SGNPwdRegListener : public virtual SGNListener {
 public:
  // Seconds until another code may be asked, seconds until the code expires.
  virtual void OnPwdRegAskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnPwdRegReaskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnPwdRegVerifyCodeSuccess() {}
  virtual void OnPwdRegCommitSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnPwdRegFail(const std::optional<SGNErrInfo>& error) { (void)error; }
  virtual void OnPwdRegTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNPwdResetListener : public virtual SGNListener {
 public:
  virtual void OnPwdResetAskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnPwdResetReaskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnPwdResetVerifyCodeSuccess() {}
  virtual void OnPwdResetCommitSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnPwdResetFail(const std::optional<SGNErrInfo>& error) { (void)error; }
  virtual void OnPwdResetTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNSmsRegListener : public virtual SGNListener {
 public:
  virtual void OnSmsRegAskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnSmsRegReaskCodeSuccess(int32_t reaskDuration, int32_t expireDuration) {
    (void)reaskDuration, (void)expireDuration;
  }
  virtual void OnSmsRegVerifyCodeSuccess() {}
  virtual void OnSmsRegCommitSuccess(const SGNUserInfo& user) { (void)user; }
  virtual void OnSmsRegFail(const std::optional<SGNErrInfo>& error) { (void)error; }
  virtual void OnSmsRegTimeout(const SGNErrInfo& error) { (void)error; }
};

class SGNStrAccountRegListener : public virtual SGNListener {
 public:
  virtual void OnStrAccountRegSuccess() {}
  virtual void OnStrAccountRegFail(const std::optional<SGNErrInfo>& error) { (void)error; }
  virtual void OnStrAccountRegTimeout(const SGNErrInfo& error) { (void)error; }
};
