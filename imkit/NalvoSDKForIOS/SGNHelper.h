// SGNHelper: the login kit's public face. One process-wide instance serves
// the IM transport (set-up, tickets, refreshes, guests), the IM public
// layer (the ticket exchange at IM login) and the kit's own flows. It owns
// the kit's serial run queue, the sign-in engine and the transfer engine,
// agrees a key with the login service once at set-up, keeps the one
// transfer operation in flight (its listener, its operation type, the last
// request for one plain resend) and turns the transfer engine's callbacks
// into calls on that operation's listener.
//
// It is the sign-in engine's delegate too, and hands it the run queue for
// its results, which reach the sign-in's listener on the main loop. It
// exchanges a user signature for the account's tickets (OIDB 0xa0b), files
// them in the engine's ticket store and hands them to the IM transport.
// It signs outside (open) accounts in, binds and queries them and trades
// codes for access tokens (SGNHelperOpen.cpp), and runs the registration
// and password-reset flows with the account service's registration
// commands (SGNHelperRegistration.cpp).
// It registers guests (registration command 0x76) and signs them in
// (SGNHelperGuest.cpp): the application's guest and the IM transport's
// own guest are kept apart under two configuration keys; a guest's
// password digest lives only in memory.
#pragma once

#include <google/protobuf/message_lite.h>
#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyCallbackProtocol.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyTranSdk.h"
#include "imkit/NalvoSDKForIOS/SGNListeners.h"
#include "imkit/NalvoSDKForIOS/SGNRecords.h"

class Nalvo64_NalvySdk;
class Nalvo64_RegisterCmd;
struct SGNRegFlow;

namespace plat {
class WorkQueue;
}

class SGNHelper : public Nalvo64_NalvyTranCallbackProtocol_v2,
                  public Nalvo64_NalvyCallbackProtocol,
                  public SGNGuestRegListener,
                  public std::enable_shared_from_this<SGNHelper> {
 public:
  // Codes of the kit's own refusals and failures.
  static constexpr int32_t kErrHasInProcess = -2001;    // bind, query, token, registration
  static constexpr int32_t kErrGuestEncode = -2002;     // guest or registration request
  static constexpr int32_t kErrOpenEncode = -2003;      // no listener, not encodable, bad input
  static constexpr int32_t kErrTimeout = -2200;         // the engine's time-out
  static constexpr int32_t kErrInProgress = -2201;      // sign-in starts
  static constexpr int32_t kErrNoListener = -2202;      // sign-in starts
  static constexpr int32_t kErrExchangeEncode = -2203;  // exchange, open sign-in
  // A start made from the run queue itself, which would wait on itself.
  static constexpr int32_t kErrOnRunQueue = -2210;
  static constexpr int32_t kErrNeedImgCode = 2;
  static constexpr int32_t kErrOidbReply = 16;  // an OIDB reply not usable

  // Transfer roles of the services.
  static constexpr uint16_t kRoleRegister = 5513;
  static constexpr uint16_t kRoleOpenLogin = 6269;
  static constexpr uint16_t kRoleOpenAccount = 6161;
  static constexpr uint16_t kRoleAccessToken = 5970;
  // Lengths of a string account's name and password, in UTF-16 units.
  static constexpr size_t kMaxAccountName = 24;
  static constexpr size_t kMinPassword = 8;
  static constexpr size_t kMaxPassword = 16;

  static constexpr const char* kRunQueueName = "Nalvo64_com.corvane.nalvo_run_queue";
  static constexpr uint32_t kDefaultCountry = 86;
  static constexpr uint32_t kDefaultLanguage = 2052;

  // Operation types of the transfer in flight.
  enum OperationType : int32_t {
    kOpNone = 0,
    kOpExchangeTicket = 1,
    kOpOpenLogin = 2,
    kOpOpenQuery = 3,
    kOpOpenAccessToken = 4,
    kOpOpenBind = 5,
    kOpPwdRegFirst = 6,
    kOpPwdRegLast = 9,
    kOpPwdResetFirst = 10,
    kOpPwdResetLast = 13,
    kOpSmsRegFirst = 14,
    kOpSmsRegLast = 17,
    kOpStrAccountRegFirst = 18,
    kOpStrAccountRegLast = 19,
    kOpGuestReg = 20,
  };

  static SGNHelper& getInstance();

  // Set-up, at most once per process (until resetForTesting); later calls
  // change nothing. The account type is not kept.
  SGNHelper& init(uint32_t appid, uint32_t accountType, const std::string& appVer);
  SGNHelper& init(uint32_t appid, const std::string& appVer);
  bool isInitialised() const;
  uint32_t appId() const;
  std::string appVersion() const;

  // Configuration.
  void setLogcat(bool on);
  void setTest(bool test);
  void setTestHost(const std::string& host);
  void setTimeOut(int32_t timeout);
  std::string getSDKVersion() const;
  std::string getGUID() const;
  uint32_t country() const { return country_; }
  void setCountry(uint32_t country) { country_ = country; }
  uint32_t language() const { return language_; }
  void setLanguage(uint32_t language) { language_ = language; }

  // Key agreement with the login service on secp192k1: a fresh key pair,
  // the service's public key (the server set's setting), our public point
  // compressed (25 bytes) into `pubKey` (capacity *pubKeyLen, which becomes
  // the written size) and the MD5 of the shared x coordinate into
  // `shareKey`. 0, or the elliptic-curve library's error code.
  static int32_t initECDHShareKey(uint8_t shareKey[16], uint8_t* pubKey, size_t* pubKeyLen);
  // The settings behind it: "imServerSets.<set>.loginServicePublicKey"
  // (98 hex digits, an uncompressed point) and the optional fallback pair
  // ".loginFallbackPublicKey" (50 hex digits) and ".loginFallbackShareKey"
  // (32 hex digits), empty unless a deployment sets them.
  static std::string settingPath(const std::string& name);

  // The transfer bookkeeping: keeps the request and its role for one
  // plain resend and sends it with key agreement. On 0 the operation is in
  // progress under `succType`; on a refusal nothing is in progress and the
  // type becomes `failType`. Answers the transfer engine's result.
  int32_t SendTrans(const std::string& request, uint16_t role, int32_t succType,
                    int32_t failType = kOpNone);

  // Nalvo64_NalvyTranCallbackProtocol_v2: the replies of the transfer in
  // flight, on the thread that delivers them.
  void tranSuccess_v2(Nalvo64_NalvyTranSdk* engine, const std::string& data) override;
  void tranFailed_v2(Nalvo64_NalvyTranSdk* engine, int32_t result,
                     const std::optional<std::string>& msg) override;
  void tranFailed(int32_t result, const std::string& data) override;

  // The user-visible text of a non-zero OIDB result.
  static std::string OIDBErrorCode2Msg(int32_t result);

  // Tickets. Identifiers are trimmed of white space at both ends; the
  // queries run on the run queue and must not be called from it.
  // The SSO ticket: "D2", "D2Key", "A2" (the TGT), "tinyID" and, for an
  // open id with a mapping, "identifier"; empty for an unknown identifier.
  Json::Value getSSOTicket(const std::string& identifier);
  // The stored "SGN_TICKET" as text, or nothing.
  std::optional<std::string> getSGNUserSig(const std::string& identifier);
  // The stored guest of the application (getGuestIdentifier) or of the
  // IM transport (getSSOId); nothing without one, or when its tickets
  // are gone (needLogin).
  std::shared_ptr<SGNUserInfo> getGuestImpl(bool forSSO);
  std::shared_ptr<SGNUserInfo> getGuestIdentifier();
  std::shared_ptr<SGNUserInfo> getSSOId();
  bool needLogin(const std::string& identifier);
  // Unix seconds of the last store of the D2 (else the TGT) ticket; 0.
  int64_t getLastRefreshTime(const std::string& identifier);
  std::vector<SGNUserInfo> getAllUserInfo();
  SGNUserInfo getLastUserInfo();
  // Forgets the remembered password signature; with `all` also the
  // account's tickets and name mapping.
  bool clearUserInfo(const std::string& identifier, bool all);

  // Answer 0 when the operation started; its listener hears the result.
  // Sign-in engine results arrive on the main loop; the exchange's on the
  // thread that delivers transfer replies.
  int32_t SGNRefreshTicket(const std::string& identifier,
                           std::shared_ptr<SGNRefreshTicketListener> listener);
  int32_t SGNExchangeTicket(const std::string& identifier, const std::string& userSig,
                            std::shared_ptr<SGNExchangeTicketListener> listener);
  // The same exchange for an account of another account system (the type
  // and the outside appid are not sent).
  int32_t SGNExchangeTicket(uint32_t sdkAppId, uint32_t accountType,
                            const std::string& identifier, const std::string& appidAt3rd,
                            const std::string& userSig,
                            std::shared_ptr<SGNExchangeTicketListener> listener);
  // Guest sign-in: the application's guest (a new one is registered
  // each time) and the IM transport's own. 0 started, kErrInProgress,
  // kErrNoListener, else the registration's or the engine's result.
  int32_t SGNGuestLogin(std::shared_ptr<SGNGuestLoginListener> listener);
  int32_t SSOLogin(std::shared_ptr<SGNGuestLoginListener> listener);
  int32_t SGNGuestLoginImpl(std::shared_ptr<SGNGuestLoginListener> listener, bool canReg,
                            bool forSSO);
  // Sends the guest registration (0x76): 0 sent, kErrHasInProcess,
  // kErrGuestEncode, else the send's result.
  int32_t SGNGuestReg(std::shared_ptr<SGNGuestRegListener> listener);
  // SGNGuestRegListener: the registration's outcome, on the reply thread.
  void OnGuestRegSuccess(const SGNUserInfo& user) override;
  void OnGuestRegFail(const std::optional<SGNErrInfo>& error) override;
  void OnGuestRegTimeout(const SGNErrInfo& error) override;
  // Configuration keys of the stored guest records.
  static constexpr const char* kGuestKey = "appid_visitor";
  static constexpr const char* kSSOGuestKey = "sso_appid_visitor";
  static constexpr uint32_t kGuestBitmap = 0x40040;

  // Password and SMS sign-in (process tag 0).
  int32_t SGNPwdLogin(const std::string& account, const std::string& password,
                      std::shared_ptr<SGNPwdLoginListener> listener);
  int32_t SGNPwdLoginReaskImgCode(std::shared_ptr<SGNPwdLoginListener> listener);
  int32_t SGNPwdLoginVerifyImgCode(const std::string& code,
                                   std::shared_ptr<SGNPwdLoginListener> listener);
  int32_t SGNSmsAskCode(const std::string& phone, std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNSmsReaskCode(const std::string& phone, std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNSmsVerifyCode(const std::string& phone, const std::string& code,
                           std::shared_ptr<SGNSmsLoginListener> listener);
  int32_t SGNSmsLogin(const std::string& phone, std::shared_ptr<SGNSmsLoginListener> listener);

  // Outside (open) accounts: sign-in with an open id and its access token
  // (OIDB 0xa0b, service type 1), binding an open account to an
  // identifier (0x601), asking which account an open id belongs to
  // (0x602) and trading an authorisation code for an access token (0x483).
  // Results reach the listener on the thread that delivers the reply.
  int32_t SGNOpenLogin(uint32_t accountType, const std::string& openId,
                       const std::string& openAppid, const std::string& accessToken,
                       std::shared_ptr<SGNOpenLoginListener> listener);
  int32_t SGNOpenBind(const std::string& identifier, const std::string& userSig,
                      uint32_t accountType, const std::string& openAppid,
                      const std::string& openId, const std::string& accessToken,
                      std::shared_ptr<SGNOpenBindListener> listener);
  int32_t SGNOpenQuery(uint32_t accountType, const std::string& openAppid,
                       const std::string& openId, const std::string& accessToken,
                       std::shared_ptr<SGNOpenQueryListener> listener);
  int32_t SGNOpenAccessToken(uint32_t accountType, const std::string& code,
                             std::shared_ptr<SGNOpenAccessTokenListener> listener);

  // Registration and password reset: each step answers 0 when its request
  // went to the transfer engine (its listener then hears the result), else
  // kErrHasInProcess (busy, out of order, no phone, no token), kErrGuestEncode
  // (not encodable), kErrOpenEncode (no listener, bad name or password, an
  // incomplete outside account) or the transfer engine's refusal.
  int32_t SGNPwdRegAskCode(const std::string& phone, std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegAskCode(const std::string& phone, uint32_t accountType,
                           const std::string& openAppid, const std::string& openId,
                           const std::string& accessToken,
                           std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegReaskCode(std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegVerifyCode(const std::string& code, std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdRegCommit(const std::string& password, std::shared_ptr<SGNPwdRegListener> listener);
  int32_t SGNPwdResetAskCode(const std::string& phone,
                             std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNPwdResetReaskCode(std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNPwdResetVerifyCode(const std::string& code,
                                std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNPwdResetCommit(const std::string& password,
                            std::shared_ptr<SGNPwdResetListener> listener);
  int32_t SGNSmsRegAskCode(const std::string& phone, std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegAskCode(const std::string& phone, uint32_t accountType,
                           const std::string& openAppid, const std::string& openId,
                           const std::string& accessToken,
                           std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegReaskCode(std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegVerifyCode(const std::string& code, std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNSmsRegCommit(std::shared_ptr<SGNSmsRegListener> listener);
  int32_t SGNStrAccountReg(const std::string& account, const std::string& password,
                           std::shared_ptr<SGNStrAccountRegListener> listener);
  int32_t SGNStrAccountReg(const std::string& account, const std::string& password,
                           uint32_t accountType, const std::string& openAppid,
                           const std::string& openId, const std::string& accessToken,
                           std::shared_ptr<SGNStrAccountRegListener> listener);
  // Sent by the register step's reply; the listener, when given, replaces
  // the flow's.
  int32_t SGNStrAccountRegCommit(const std::string& password, uint64_t salt,
                                 const std::string& token,
                                 std::shared_ptr<SGNStrAccountRegListener> listener);
  // The flow's account (phone or small-letter name) and session token.
  std::string flowAccount() const;
  std::optional<std::string> flowToken() const;

  // Nalvo64_NalvyCallbackProtocol, on the run queue.
  void loginSuccessSig(const std::vector<Nalvo64_MemSig>& sigs,
                       const Nalvo64_NalvyUserBaseInfo& baseInfo, const std::string& passwdSig,
                       int32_t tag) override;
  void loginFailed(int32_t result, const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) override;
  void showPicture(const std::string& picture, const Json::Value& wording, int32_t tag) override;
  void refreshPictureSucc(const std::string& picture, const Json::Value& wording,
                          int32_t tag) override;
  void inputSmsCode(const std::string& msg, int32_t tag) override;
  void inputSmsCodeError(const Nalvo64_NalvyErrInfo& errInfo, int32_t tag) override;
  void inputSmsCodeBySmsVerifyLogin(uint16_t reaskInterval, uint16_t expiry,
                                    const std::string& msg, int32_t refreshFlag,
                                    int32_t tag) override;
  void inputSmsCodeErrorBySmsVerifyLogin(const Nalvo64_NalvyErrInfo& errInfo,
                                         int32_t tag) override;
  void SmsCodeSuccessBySmsVerifyLogin(int32_t tag) override;
  void SmsVerifyLoginFailed(int32_t result, const Nalvo64_NalvyErrInfo& errInfo,
                            int32_t tag) override;

  // The engines and the state of the transfer in flight, for the kit's
  // flows and tests.
  std::shared_ptr<Nalvo64_NalvySdk> loginSDK() const;
  std::shared_ptr<Nalvo64_NalvyTranSdk> tranSDK() const;
  bool inProgress() const { return inProgress_; }
  int32_t operationType() const { return operationType_; }
  std::string lastTransPkg() const;
  uint16_t lastRole() const;
  // The listener of the transfer operation that is about to start.
  void setListener(std::shared_ptr<SGNListener> listener);
  std::shared_ptr<SGNListener> listener() const;

  // Runs `fn` on the run queue and waits for it. False (with a log line)
  // when called from the run queue itself or before set-up: the caller
  // then refuses with kErrOnRunQueue.
  bool runOnQueue(const std::function<void()>& fn);
  // The object's lock, held by starts from the in-progress check to the
  // start.
  std::unique_lock<std::recursive_mutex> lock() const {
    return std::unique_lock<std::recursive_mutex>(mutex_);
  }

  // Back to the state before set-up (the run queue stays: one per process).
  void resetForTesting();
  // Puts a transfer operation of `type` in flight, as an accepted send does.
  void setOperationForTesting(int32_t type);

 private:
  SGNHelper() = default;
  // The common start of a sign-in engine flow: under the lock, refuses
  // while an operation is in progress (and without a listener when one is
  // required), runs `call` on the run queue and sets in-progress on 0.
  int32_t startFlow(bool listenerRequired, bool hasListener, const std::function<int32_t()>& call);
  // The tickets of `bitmap` stored for the identifier and the kit's appid.
  std::vector<Nalvo64_MemSig> storedSigs(const std::string& identifier, uint32_t bitmap);

  // The registration steps shared by the flows (SGNHelperRegistration.cpp).
  int32_t regAskCode(const SGNRegFlow& flow, const std::string& phone,
                     uint32_t accountType, const std::string& openAppid,
                     const std::string& openId, const std::string& accessToken,
                     std::shared_ptr<SGNListener> listener);
  // Ask again (verify false) or verify the code: both need the flow at
  // its ask or ask-again step and its token.
  int32_t regTokenStep(const SGNRegFlow& flow, bool verify, const std::string& code,
                       std::shared_ptr<SGNListener> listener);
  int32_t regCommit(const SGNRegFlow& flow, const std::string& password,
                    std::shared_ptr<SGNListener> listener);
  int32_t strAccountReg(const std::string& account, const std::string& password,
                        uint32_t accountType, const std::string& openAppid,
                        const std::string& openId, const std::string& accessToken,
                        std::shared_ptr<SGNStrAccountRegListener> listener);
  // Encodes the command and sends it with the registration role.
  int32_t sendRegister(Nalvo64_RegisterCmd& command, int32_t type);
  // The open-account sign-in's own steps after the tickets are filed.
  void finishOpenLogin(uint64_t uin, const std::string& identifier);
  // The stored guest records of the application or of the transport.
  Json::Value guestRecords(bool forSSO) const;
  std::shared_ptr<SGNGuestLoginListener> takeGuestListener();

  void setUp(uint32_t appid, const std::string& appVer);
  void agreeKey();
  // The handlers of the replies by operation type; each reads the OIDB
  // frame first (ReadOidbReply) and reports what it cannot use.
  void tranSuccess0xa0b(Nalvo64_NalvyTranSdk* engine, const std::string& data);
  void tranSuccessOpenQuery(Nalvo64_NalvyTranSdk* engine, const std::string& data);
  void tranSuccessOpenAccessToken(Nalvo64_NalvyTranSdk* engine, const std::string& data);
  void tranSuccessOpenBind(Nalvo64_NalvyTranSdk* engine, const std::string& data);
  void tranSuccessRegistration(Nalvo64_NalvyTranSdk* engine, const std::string& data);
  // The shared first steps of an OIDB reply: false when the frame does not
  // unpack or its head carries a failure, which has then been reported (a
  // failure logged as "<handler> ret <result>").
  bool ReadOidbReply(const char* handler, Nalvo64_NalvyTranSdk* engine,
                     const std::string& data, google::protobuf::MessageLite* body);

  mutable std::recursive_mutex mutex_;
  std::atomic<bool> initFlag_{false};
  std::atomic<uint32_t> appid_{0};
  std::string appVersion_;
  // The identifier of the exchange in flight, the open id of an open-account
  // sign-in, the phone or name of a registration flow (under stateMutex_).
  std::string account_;
  // The flow's state between registration steps (under stateMutex_): the
  // session token of the last good reply, the code of the last verify
  // step, a string account's password until its commit; the outside
  // account of an open-account sign-in.
  std::optional<std::string> token_;
  std::optional<std::string> code_;
  std::string password_;
  std::string openAppid_;
  uint32_t openAccountType_ = 0;
  std::shared_ptr<Nalvo64_NalvyTranSdk> tranSDK_;
  std::shared_ptr<Nalvo64_NalvySdk> loginSDK_;
  std::atomic<int32_t> operationType_{kOpNone};
  int32_t lastSucc = kOpNone;
  int32_t lastFail = kOpNone;
  std::string lastTransPkg_;
  uint16_t lastRole_ = 0;
  std::atomic<bool> inProgress_{false};
  // The in-flight listener and the resend's request are read on the reply
  // thread; this guards them (never the object's lock, which reply paths
  // do not take).
  mutable std::mutex stateMutex_;
  std::shared_ptr<SGNListener> listener_;
  std::atomic<uint32_t> country_{0};
  std::atomic<uint32_t> language_{0};
  // The guest in flight (under stateMutex_): the caller's listener, which
  // of the two guests it is, and the password digest of the last guest
  // registered by this process.
  std::shared_ptr<SGNGuestLoginListener> guestListener_;
  bool forSSO_ = false;
  std::string passMd5_;
};
