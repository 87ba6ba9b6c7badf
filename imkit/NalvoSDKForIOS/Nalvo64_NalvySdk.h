// Nalvo64_NalvySdk: the sign-in engine. It signs accounts in with the login
// service ("nalvo64.login", through the socket adapter and the access
// proxy) by password (with a picture code when the service asks for one),
// by SMS code and by the account's stored tickets, files the tickets it
// receives in the platform record's ticket store, and answers the store's
// queries. Each sign-in process has a tag: password, SMS and guest flows
// run on tag 0, every exchange of stored tickets on a tag of its own.
// Results reach the delegate (Nalvo64_NalvyCallbackProtocol) on the
// dispatch queue set by setSdkDispatchQueue. Owned by the login kit's
// facade, beside the transfer engine.
//
// Ticket names by bit, in the fixed order in which a bitmap is read: the
// names the system reads are "TGT" (0x40), "D2" (0x40000) and "SGN_TICKET"
// (0x4000000); the other bits are named "SIG_<hex bit>".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyCallbackProtocol.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_Records.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_SocketNetworkAdapter.h"

namespace plat {
class WorkQueue;
}
namespace nalvo64::login {
class StepBody;
class ReplyBody;
}

// One sign-in process: the facade's custom data and the step the engine
// waits on or may continue from.
class Nalvo64_NalvyLoginProcess {
 public:
  explicit Nalvo64_NalvyLoginProcess(int32_t tag) : tag_(tag) {}
  int32_t tag() const { return tag_; }
  Nalvo64_NalvoCustomDataForV2& customData() { return customData_; }
  // Forgets the custom data and the step state; a reply still on its way
  // for the process is dropped when it comes.
  void resetLoginProcess();

 private:
  friend class Nalvo64_NalvySdk;
  friend class Nalvo64_NalvyLoginProcessManager;
  struct Step {
    uint32_t step = 0;        // the last step sent (0: none)
    int64_t requestId = 0;    // the request awaiting its reply (0: none)
    bool writing = false;     // the request is being handed to the link
    std::function<void()> early;  // a result that came while it was
    std::string account;
    uint32_t accountType = 0;
    uint32_t appid = 0;
    uint32_t targetAppid = 0;
    uint32_t bitmap = 0;
    uint32_t flags = 0;
    std::string stepKey;    // the key of the password or SMS steps
    std::string passwordMd5;  // password steps: the digest the key is made of
    uint64_t uin = 0;         // password steps: the number the key is bound to (0: unknown)
    bool numberAsked = false; // the service already named the account's number once
    std::string body;       // the last step's body without its reply key
    std::string replyKey;   // the key of the awaited reply's body
    std::string session;    // the picture or SMS session of the last reply
    std::string loginMd5;   // SMS check: the one-time password digest
  };
  int32_t tag_;
  Nalvo64_NalvoCustomDataForV2 customData_;
  Step state_;
};

class Nalvo64_NalvyLoginProcessManager {
 public:
  // The process of the tag, created when missing.
  Nalvo64_NalvyLoginProcess& userLoginProcessByTag(int32_t tag);
  bool hasProcess(int32_t tag) const;
  void removeProcess(int32_t tag);
  // A tag no process uses, above 0.
  int32_t newTag();
  // The process whose request `requestId` awaits its answer, or none.
  Nalvo64_NalvyLoginProcess* processAwaiting(int64_t requestId);
  std::unique_lock<std::recursive_mutex> lock() const {
    return std::unique_lock<std::recursive_mutex>(mutex_);
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::map<int32_t, std::unique_ptr<Nalvo64_NalvyLoginProcess>> processes_;
  int32_t lastTag_ = 0;
};

class Nalvo64_NalvySdk : public Nalvo64_SocketNetworkDelegate,
                         public std::enable_shared_from_this<Nalvo64_NalvySdk> {
 public:
  // Results of the starts and of the engine's own failures. Starts answer
  // 0 when a request went out; its outcome reaches the delegate.
  static constexpr int32_t kResultOk = 0;
  static constexpr int32_t kResultTimeout = -2200;     // no answer in time, or no link
  static constexpr int32_t kResultPackError = -2204;   // an answer that cannot be read
  static constexpr int32_t kResultLocalError = -2205;  // no secure random, link refused, store not written
  static constexpr int32_t kResultBadArgument = -2206; // nothing to sign in with or to continue
  static constexpr int32_t kResultInProcess = -2207;   // the tag's process awaits a reply
  // Login flags of the digest sign-in.
  static constexpr uint32_t kFlagPassword = 1;
  static constexpr uint32_t kFlagAfterSms = 32;
  static constexpr uint32_t kFlagGuest = 64;
  // Ticket bits the system reads, and the IM kit's pair of them.
  static constexpr uint32_t kSigTGT = 0x40;
  static constexpr uint32_t kSigD2 = 0x40000;
  static constexpr uint32_t kSigSgnTicket = 0x4000000;
  static constexpr uint32_t kImTicketBitmap = kSigTGT | kSigD2;

  Nalvo64_NalvySdk(const std::string& basicInfo, uint32_t clientType);
  static std::shared_ptr<Nalvo64_NalvySdk> initWithBasicInfo(
      const std::string& basicInfo, uint32_t clientType,
      std::weak_ptr<Nalvo64_NalvyCallbackProtocol> delegate);

  void setDelegate(std::weak_ptr<Nalvo64_NalvyCallbackProtocol> delegate);
  // Every later delegate call is made on this serial queue.
  void setSdkDispatchQueue(std::shared_ptr<plat::WorkQueue> queue);
  void setLogLevel(int32_t level);
  int32_t logLevel() const { return logLevel_; }
  // Milliseconds a request may wait for its answer (0: the default).
  void setNalvoTimeout(uint32_t timeout);
  // The process records live until reset (tag 0) or until the answer of
  // their exchange has been delivered: read them on the dispatch queue.
  Nalvo64_NalvoCustomDataForV2& customDataByTag(int32_t tag);
  Nalvo64_NalvyLoginProcessManager& userLoginProcessManager() { return processes_; }
  void resetLoginProcess(int32_t tag);

  // The sign-in flows. Account names are trimmed; the password is digested
  // (MD5) and never kept.
  int32_t loginWithPasswd(const std::string& account, uint32_t accountType, uint32_t appid,
                          const std::string& passwd, uint32_t sigBitmap, uint32_t loginFlag);
  int32_t refreshPictureData(const std::string& account, int32_t tag);
  int32_t checkPictureAndLogin(const std::string& account, const std::string& picInput,
                               int32_t tag);
  int32_t checkSmsVerifyLoginAccount(const std::string& phone, uint32_t appid,
                                     uint32_t accountType);
  int32_t refreshSmsVerifyLoginCode(const std::string& phone, int32_t tag);
  int32_t checkSmsVerifyLoginCode(const std::string& phone, const std::string& smsInput,
                                  int32_t tag);
  // `passwdMd5` is a 16-byte password digest.
  int32_t loginBySmsVerifyLogin(const std::string& account, uint32_t accountType,
                                uint32_t appid, const std::string& passwdMd5,
                                uint32_t sigBitmap, uint32_t loginFlag);
  // Signs in again with the account's stored D2 and TGT of `appid`, for
  // the tickets of `forAppid`; writes the tag of the process it started.
  int32_t loginByExchangeSig(const std::string& account, uint32_t accountType, uint32_t appid,
                             uint32_t forAppid, uint32_t sigBitmap, uint32_t otherAppidNum,
                             const uint32_t* otherAppidList, int32_t* tag);

  // The bits of a bitmap in reading order, and the ticket name of a bit.
  static const std::vector<uint32_t>& sigBitOrder();
  static std::string sigNameForBit(uint32_t bit);

  // Appends the account's tickets for the bitmap's bits, in reading order,
  // up to the first missing one (or one older than `expireTime` seconds
  // when it is not -1); 1 when every requested ticket was appended.
  int32_t userSigArray(std::vector<Nalvo64_MemSig>* out, const std::string& identifier,
                       uint32_t appid, uint32_t bitmap, uint32_t otherAppidNum,
                       const uint32_t* otherAppidList, int32_t expireTime) const;
  std::optional<std::string> getTinyId(const std::string& identifier) const;
  std::optional<std::string> getIdentifier(const std::string& identifier) const;
  void clearRememberPwdSig(const std::string& identifier);
  int32_t clearUserLoginData(const std::string& identifier);

  // Files the tickets of a sign-in for the account, maps the identifier to
  // its uin, writes the ticket file and records the sign-in; false when
  // anything could not be written.
  bool storeSignIn(const std::string& identifier, uint64_t uin,
                   const std::vector<Nalvo64_MemSig>& sigs);

  // The text without the white space (spaces and tabs) at its ends.
  static std::string trimmed(const std::string& text);

  // The socket adapter's results (on the thread that delivers them).
  void onSocketData(int64_t tag, const std::string& data) override;
  void onSocketFail(int64_t tag, int32_t code) override;

 private:
  using Step = Nalvo64_NalvyLoginProcess::Step;
  // Ciphers the step's body and hands the request to a new adapter.
  int32_t sendStep(int32_t tag, uint32_t step, Step state, nalvo64::login::StepBody body,
                   const std::string& d2 = std::string());
  // A picture was shown to the account's password sign-in, not yet passed.
  static bool awaitsPicture(const Step& state, const std::string& account);
  // The start's checks: a process of the tag that is not awaiting a reply.
  int32_t checkIdle(int32_t tag, Step* state);
  // Takes a link result of a request to where delegate calls belong.
  void accept(int64_t requestId, std::function<void()> run);
  // Runs `fn` where delegate calls belong.
  void deliver(std::function<void()> fn);
  void handleResult(int64_t requestId, std::optional<std::string> data);
  void handleReply(int32_t tag, const Step& state, const std::string& data);
  // Sends a password step again under the key bound to the number the
  // service named.
  void askAgainWithNumber(int32_t tag, const Step& state, uint64_t uin);
  void signedIn(int32_t tag, const Step& state, const nalvo64::login::ReplyBody& body);
  void fail(int32_t tag, const Step& state, int32_t result, const std::string& msg);
  void finish(int32_t tag);
  std::shared_ptr<Nalvo64_NalvyCallbackProtocol> delegate() const;

  std::string basicInfo_;
  uint32_t clientType_;
  int32_t logLevel_ = 0;
  mutable std::mutex mutex_;  // delegate_, queue_
  std::weak_ptr<Nalvo64_NalvyCallbackProtocol> delegate_;
  std::shared_ptr<plat::WorkQueue> queue_;
  Nalvo64_NalvyLoginProcessManager processes_;
  int64_t lastRequestId_ = 0;  // under processes_' lock
};
