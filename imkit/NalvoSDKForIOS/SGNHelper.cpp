/*
 * Sets the login kit up once per process and runs its single transfer slot from send to listener
 * call. Set-up builds both engines with weak references to this object as their delegate, gives
 * the sign-in engine the serial run queue and then tries to agree a session key, which goes into
 * the shared platform info. SendTrans records the request and its outcome types before sending;
 * the reply callbacks later read the operation type to choose a handler or a listener protocol.
 * The engines, the listener and the resend data sit under stateMutex_, while the operation type
 * and the in-progress flag are atomics that reply threads use without a lock.
 */
#include "imkit/NalvoSDKForIOS/SGNHelper.h"

#include <mbedtls/ecdh.h>
#include <mbedtls/ecp.h>
#include <mbedtls/error.h>
#include <mbedtls/platform_util.h>

#include <array>
#include <vector>

#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_LogPrint.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvoPlatformInfo.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvySdk.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyWording.h"
#include "imkit/NalvoSDKForIOS/SGNOidb.h"
#include "oidb/cmd0x483.pb.h"
#include "oidb/cmd0x601.pb.h"
#include "oidb/cmd0x602.pb.h"
#include "oidb/cmd0xa0b.pb.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/WorkQueue.h"

namespace {

constexpr uint32_t kClientType = 1;
constexpr int32_t kLogcatOn = 5;
constexpr int32_t kLogcatOff = 0;
// The length of an MD5 digest, which is what the shared secret is reduced to.
constexpr size_t kShareKeyLength = 16;
constexpr size_t kServiceKeyLength = 49;  // 0x04, x, y
// Room to spare: our compressed point takes 25 bytes, one prefix byte and 24 for x.
constexpr size_t kPubKeyCapacity = 128;
constexpr size_t kPointBufferLength = 512;

constexpr const char* kServiceKeySetting = "loginServicePublicKey";
constexpr const char* kFallbackPubKeySetting = "loginFallbackPublicKey";
constexpr const char* kFallbackShareKeySetting = "loginFallbackShareKey";

// The run queue: one per process, made at the first set-up.
std::shared_ptr<plat::WorkQueue>& RunQueue() {
  // Never deleted, so the pointer stays usable for threads that still run while static objects are
  // destroyed at exit.
  static auto* queue = new std::shared_ptr<plat::WorkQueue>();
  return *queue;
}
std::mutex& RunQueueMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// Fits the platform's random source to the callback form mbedtls expects. A non-zero answer makes
// the calling step fail instead of going on with unfilled bytes.
int RandomForEcp(void*, unsigned char* out, size_t length) {
  return plat::Crypto::randomBytes(out, length) ? 0 : MBEDTLS_ERR_ECP_RANDOM_FAILED;
}

// The hexadecimal text of a setting decoded into `out` (at most its
// capacity); the decoded count, 0 when the text is missing or not hex.
size_t HexSetting(const std::string& name, uint8_t* out, size_t capacity) {
  const std::string hex = plat::BuildSettings::shared().string(SGNHelper::settingPath(name));
  // Goes in as the capacity and comes back as the number of bytes decoded.
  size_t count = capacity;
  if (hex.empty() || !Nalvo64_HexToBytes(hex.data(), hex.size(), out, &count)) return 0;
  return count;
}

// Names the operation of a type in log lines.
const char* OperationName(int32_t type) {
  switch (type) {
    case SGNHelper::kOpExchangeTicket: return "ExchangeTicket";
    case SGNHelper::kOpOpenLogin: return "OpenLogin";
    case SGNHelper::kOpOpenQuery: return "OpenQuery";
    case SGNHelper::kOpOpenAccessToken: return "OpenAccessToken";
    case SGNHelper::kOpOpenBind: return "OpenBind";
    case SGNHelper::kOpGuestReg: return "GuestReg";
    default: break;
  }
  // A multi-step flow owns a range of types, so these are compared by bounds: type 8 lies in 6 to
  // 9 and gives "PwdReg".
  if (type >= SGNHelper::kOpPwdRegFirst && type <= SGNHelper::kOpPwdRegLast) return "PwdReg";
  if (type >= SGNHelper::kOpPwdResetFirst && type <= SGNHelper::kOpPwdResetLast) return "PwdReset";
  if (type >= SGNHelper::kOpSmsRegFirst && type <= SGNHelper::kOpSmsRegLast) return "SmsReg";
  if (type >= SGNHelper::kOpStrAccountRegFirst && type <= SGNHelper::kOpStrAccountRegLast)
    return "StrAccountReg";
  return "Unknown";
}

// Calls the time-out or the failure operation of listener protocol L when
// the listener adopts it; otherwise logs the operation it lacks with the
// result and the message the engine gave.
template <class L, class F>
void DeliverFailure(const std::shared_ptr<SGNListener>& listener, const char* op, bool timeout,
                    int32_t result, const std::optional<std::string>& engineMsg,
                    const SGNErrInfo& error, void (L::*onTimeout)(const SGNErrInfo&), F onFail) {
  // The cast yields null both for a missing listener and for one of another protocol, so both end
  // in the log line. The resulting pointer also keeps the listener alive during the call.
  auto target = std::dynamic_pointer_cast<L>(listener);
  if (!target) {
    NALVO64_LOG(3, std::string("On") + op + (timeout ? "Timeout" : "Fail") +
                       ": result=" + std::to_string(result) + ", error" + engineMsg.value_or(""));
    return;
  }
  // The failure operation has a free type F because its parameter differs between protocols: the
  // guest registration takes an optional record, to which the plain record converts.
  if (timeout) {
    ((*target).*onTimeout)(error);
  } else {
    ((*target).*onFail)(error);
  }
}

}  // namespace

SGNHelper& SGNHelper::getInstance() {
  static std::mutex creation;
  static std::shared_ptr<SGNHelper>* instance = nullptr;
  std::lock_guard<std::mutex> lock(creation);
  // Ownership by a shared_ptr is what lets weak_from_this in setUp refer to a live object. The
  // constructor is private, so make_shared could not reach it.
  if (!instance) instance = new std::shared_ptr<SGNHelper>(new SGNHelper());
  return **instance;
}

SGNHelper& SGNHelper::init(uint32_t appid, uint32_t, const std::string& appVer) {
  return init(appid, appVer);
}

SGNHelper& SGNHelper::init(uint32_t appid, const std::string& appVer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The exchange lets one caller through. A second init call waits on the lock and returns after
  // set-up has finished, but isInitialised takes no lock and can already answer true while set-up
  // is still running.
  if (!initFlag_.exchange(true)) setUp(appid, appVer);
  return *this;
}

// Runs with mutex_ held by init. The order matters: the transfer engine is built on the sign-in
// engine, and the key agreement comes last.
void SGNHelper::setUp(uint32_t appid, const std::string& appVer) {
  appid_ = appid;
  appVersion_ = appVer;
  Nalvo64_NalvoPlatformInfo::shared();
  auto loginSDK = Nalvo64_NalvySdk::initWithBasicInfo(appVersion_, kClientType, weak_from_this());
  auto tranSDK = Nalvo64_NalvyTranSdk::initWithNalvoSdk(loginSDK, weak_from_this());
  std::shared_ptr<plat::WorkQueue> runQueue;
  {
    std::lock_guard<std::mutex> queueLock(RunQueueMutex());
    // An existing queue is reused, as happens when init runs again after resetForTesting.
    if (!RunQueue()) RunQueue() = std::make_shared<plat::WorkQueue>(kRunQueueName);
    runQueue = RunQueue();
  }
  loginSDK->setSdkDispatchQueue(runQueue);
  {
    // Both engines become visible together, and only once the queue is attached, so nobody obtains
    // a sign-in engine through loginSDK() that has no queue yet.
    std::lock_guard<std::mutex> state(stateMutex_);
    loginSDK_ = std::move(loginSDK);
    tranSDK_ = std::move(tranSDK);
  }
  operationType_ = kOpNone;
  inProgress_ = false;
  language_ = kDefaultLanguage;
  country_ = kDefaultCountry;
  agreeKey();
}

// Has no result, because set-up goes on without a key. When neither the agreement nor the
// configured pair works, the platform info is left untouched and ECDH is not enabled here.
void SGNHelper::agreeKey() {
  std::array<uint8_t, kShareKeyLength> shareKey{};
  std::array<uint8_t, kPubKeyCapacity> pubKey{};
  size_t pubKeyLen = pubKey.size();
  size_t shareKeyLen = shareKey.size();
  const int32_t result = initECDHShareKey(shareKey.data(), pubKey.data(), &pubKeyLen);
  if (result != 0) {
    // A fallback pair is one session key for every client that has it:
    // only a deployment that configures one gets one.
    pubKeyLen = HexSetting(kFallbackPubKeySetting, pubKey.data(), pubKey.size());
    shareKeyLen = HexSetting(kFallbackShareKeySetting, shareKey.data(), shareKey.size());
    // Both halves must decode, and the share key to exactly 16 bytes: 30 hex digits would give 15
    // and the pair is refused.
    if (pubKeyLen == 0 || shareKeyLen != kShareKeyLength) {
      NALVO64_LOG(1, plat::text::format(
                         "key agreement failed %d, no key agreement with the service", result));
      return;
    }
    NALVO64_LOG(2,
                plat::text::format("key agreement failed %d, using the configured pair", result));
  }
  auto& info = Nalvo64_NalvoPlatformInfo::shared();
  info.setECDHShareKey(std::string(reinterpret_cast<const char*>(shareKey.data()), shareKeyLen),
                       std::string(reinterpret_cast<const char*>(pubKey.data()), pubKeyLen));
  // Enabled after the keys are stored, so that whoever sees ECDH switched on also finds a key to
  // use.
  info.enableECDH();
  mbedtls_platform_zeroize(shareKey.data(), shareKey.size());
}

std::string SGNHelper::settingPath(const std::string& name) {
  return "imServerSets." + DRXKeySettings::ServerSet() + "." + name;
}

// Works as a ladder: a step runs only while `failure` is null, and the first error fixes the code
// and the log text. Every path therefore reaches the clean-up at the end, and the caller's buffers
// are written only when all steps have succeeded.
int32_t SGNHelper::initECDHShareKey(uint8_t shareKey[16], uint8_t* pubKey, size_t* pubKeyLen) {
  mbedtls_ecp_keypair pair;
  mbedtls_ecp_keypair peer;
  mbedtls_ecdh_context ctx;
  mbedtls_ecp_keypair_init(&pair);
  mbedtls_ecp_keypair_init(&peer);
  mbedtls_ecdh_init(&ctx);
  std::vector<uint8_t> point(kPointBufferLength);
  std::vector<uint8_t> secret(kPointBufferLength);
  size_t pointLen = 0;
  size_t secretLen = 0;
  std::array<uint8_t, kServiceKeyLength> serviceKey{};
  const char* failure = nullptr;
  int ret = mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP192K1, &pair, RandomForEcp, nullptr);
  if (ret != 0) failure = "mbedtls_ecp_gen_key failed %d.";
  if (!failure) {
    // Loads the curve and our private key into the context; the peer's point and the secret
    // calculation build on it.
    ret = mbedtls_ecdh_get_params(&ctx, &pair, MBEDTLS_ECDH_OURS);
    if (ret != 0) failure = "mbedtls_ecdh_get_params failed %d.";
  }
  if (!failure) {
    // A missing or malformed setting gives length 0, which fails the exact length test below as
    // bad input.
    const size_t keyLen = HexSetting(kServiceKeySetting, serviceKey.data(), serviceKey.size());
    // The group must be loaded before the point is read, since the curve decides how long each
    // coordinate is.
    ret = mbedtls_ecp_group_load(&peer.grp, MBEDTLS_ECP_DP_SECP192K1);
    if (ret == 0)
      ret = keyLen == kServiceKeyLength
                ? mbedtls_ecp_point_read_binary(&peer.grp, &peer.Q, serviceKey.data(), keyLen)
                : MBEDTLS_ERR_ECP_BAD_INPUT_DATA;
    // A point off the curve would leak bits of our key through the secret.
    if (ret == 0) ret = mbedtls_ecp_check_pubkey(&peer.grp, &peer.Q);
    if (ret == 0) ret = mbedtls_ecdh_get_params(&ctx, &peer, MBEDTLS_ECDH_THEIRS);
    // One text covers this whole block, so a wrong key length, a point off the curve and a group
    // that does not load all appear under this name; the code tells them apart.
    if (ret != 0) failure = "mbedtls_ecp_point_read_binary failed %d.";
  }
  if (!failure) {
    // The compressed form carries x and the parity of y, from which the receiver can work out the
    // full point.
    ret = mbedtls_ecp_point_write_binary(&pair.grp, &pair.Q, MBEDTLS_ECP_PF_COMPRESSED, &pointLen,
                                         point.data(), point.size());
    if (ret != 0) failure = "mbedtls_ecp_point_write_binary failed %d.";
  }
  if (!failure) {
    // The secret is the x coordinate at the curve's fixed width of 24 bytes, leading zeros
    // included, so both sides hash the same bytes. The random source is used here to blind the
    // calculation.
    ret = mbedtls_ecdh_calc_secret(&ctx, &secretLen, secret.data(), secret.size(), RandomForEcp,
                                   nullptr);
    if (ret != 0) failure = "mbedtls_ecdh_calc_secret failed %d.";
  }
  // Checked this late because the size needed is known only after the point is written: a capacity
  // of 24 is refused for a 25-byte point. Null arguments take the same exit.
  if (!failure && (!shareKey || !pubKey || !pubKeyLen || *pubKeyLen < pointLen)) {
    ret = MBEDTLS_ERR_ECP_BUFFER_TOO_SMALL;
    failure = "mbedtls_ecp_point_write_binary failed %d.";
  }
  if (!failure) {
    Nalvo64_MD5(shareKey, secret.data(), secretLen);
    std::copy(point.begin(), point.begin() + pointLen, pubKey);
    *pubKeyLen = pointLen;
  }
  // Wiped on success and failure alike. Unlike a plain memset before the buffer is released, this
  // call is not optimised away.
  mbedtls_platform_zeroize(secret.data(), secret.size());
  // The three contexts were initialised before the first step, so freeing them is valid wherever
  // the ladder stopped.
  mbedtls_ecdh_free(&ctx);
  mbedtls_ecp_keypair_free(&peer);
  mbedtls_ecp_keypair_free(&pair);
  if (failure) {
    NALVO64_LOG(1, plat::text::format(failure, ret));
    return ret;
  }
  return 0;
}

bool SGNHelper::isInitialised() const { return initFlag_; }

uint32_t SGNHelper::appId() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return appid_;
}

std::string SGNHelper::appVersion() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return appVersion_;
}

bool SGNHelper::runOnQueue(const std::function<void()>& fn) {
  plat::WorkQueue* queue = nullptr;
  {
    std::lock_guard<std::mutex> queueLock(RunQueueMutex());
    // A raw pointer is enough, because the queue is never replaced or destroyed once made. The
    // mutex is released before `fn` runs, so `fn` does not hold up other users of the queue.
    queue = RunQueue().get();
  }
  // The flag is tested as well as the pointer, since the queue outlives resetForTesting while the
  // set-up does not.
  if (!queue || !initFlag_) {
    NALVO64_LOG(1, "run queue used before set-up");
    return false;
  }
  // A sync from the queue's own thread would wait for itself forever.
  if (queue->isCurrent()) {
    NALVO64_LOG(1, "called on the run queue, refused");
    return false;
  }
  queue->sync(fn);
  return true;
}

void SGNHelper::setLogcat(bool on) {
  auto sdk = loginSDK();
  if (!sdk) return;
  // Capturing by reference holds because runOnQueue returns only after the lambda has run, or
  // without running it at all.
  runOnQueue([&] { sdk->setLogLevel(on ? kLogcatOn : kLogcatOff); });
}

void SGNHelper::setTest(bool test) { Nalvo64_NalvoPlatformInfo::shared().setBIsTest(test); }

void SGNHelper::setTestHost(const std::string& host) {
  Nalvo64_NalvoPlatformInfo::shared().setTestHost(host);
}

void SGNHelper::setTimeOut(int32_t timeout) {
  auto sdk = loginSDK();
  if (!sdk) return;
  runOnQueue([&] { sdk->setNalvoTimeout(uint32_t(timeout)); });
}

std::string SGNHelper::getSDKVersion() const { return Nalvo64_NalvoPlatformInfo::nalvoIosSdkVer(); }

std::string SGNHelper::getGUID() const { return Nalvo64_NalvoPlatformInfo::shared().guid(); }

// The returned copy keeps the engine alive for its caller even if resetForTesting drops this
// object's reference meanwhile.
std::shared_ptr<Nalvo64_NalvySdk> SGNHelper::loginSDK() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return loginSDK_;
}

std::shared_ptr<Nalvo64_NalvyTranSdk> SGNHelper::tranSDK() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return tranSDK_;
}

std::string SGNHelper::lastTransPkg() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return lastTransPkg_;
}

uint16_t SGNHelper::lastRole() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return lastRole_;
}

void SGNHelper::setListener(std::shared_ptr<SGNListener> listener) {
  std::lock_guard<std::mutex> state(stateMutex_);
  listener_ = std::move(listener);
}

std::shared_ptr<SGNListener> SGNHelper::listener() const {
  std::lock_guard<std::mutex> state(stateMutex_);
  return listener_;
}

int32_t SGNHelper::SendTrans(const std::string& request, uint16_t role, int32_t succType,
                             int32_t failType) {
  std::shared_ptr<Nalvo64_NalvyTranSdk> engine;
  {
    // Recorded in one locked step before the send, so that tranFailed on a reply thread finds a
    // request, role and types that belong together.
    std::lock_guard<std::mutex> state(stateMutex_);
    lastTransPkg_ = request;
    lastRole_ = role;
    lastSucc = succType;
    lastFail = failType;
    engine = tranSDK_;
  }
  // Without an engine the request stays recorded, but the operation type and the in-progress flag
  // are not touched.
  if (!engine) return Nalvo64_NalvyTranSdk::kResultNoRequest;
  // In progress before the send: its reply may come on the delivering
  // thread before the send returns.
  operationType_ = succType;
  const bool wasInProgress = inProgress_.exchange(true);
  const int32_t result = engine->sendToNalvoTranECDH(0, role, request);
  if (result != Nalvo64_NalvyTranSdk::kResultOk) {
    // Puts back the value found before the send, so a refusal does not clear a flag that was
    // already set.
    inProgress_ = wasInProgress;
    operationType_ = failType;
  }
  return result;
}

void SGNHelper::tranSuccess_v2(Nalvo64_NalvyTranSdk* engine, const std::string& data) {
  // Cleared before the handler runs, so that a listener or flow step starting the next operation
  // from inside it does not find this one still in progress.
  inProgress_ = false;
  // Read once into a local, because a handler that sends again changes operationType_.
  const int32_t type = operationType_;
  if (data.empty()) {
    NALVO64_LOG(1, std::string(OperationName(type)) + " get nil data");
    return;
  }
  if (type < kOpExchangeTicket || type > kOpGuestReg) {
    NALVO64_LOG(1, plat::text::format("unknown optype %d", type));
    return;
  }
  switch (type) {
    case kOpExchangeTicket:
    case kOpOpenLogin: tranSuccess0xa0b(engine, data); return;
    case kOpOpenQuery: tranSuccessOpenQuery(engine, data); return;
    case kOpOpenAccessToken: tranSuccessOpenAccessToken(engine, data); return;
    case kOpOpenBind: tranSuccessOpenBind(engine, data); return;
    // What remains is 6 to 20: password registration and reset, SMS and string-account
    // registration, and the guest registration.
    default: tranSuccessRegistration(engine, data); return;
  }
}

// Serves two sources: the transfer engine's own failures, and replies that did arrive but that
// ReadOidbReply found unusable or negative.
void SGNHelper::tranFailed_v2(Nalvo64_NalvyTranSdk*, int32_t result,
                              const std::optional<std::string>& msg) {
  inProgress_ = false;
  const int32_t type = operationType_;
  // A network failure counts as a time-out, so the listener hears its time-out operation for both.
  const bool timeout = result == Nalvo64_NalvyTranSdk::kResultNetwork ||
                       result == Nalvo64_NalvyTranSdk::kResultTimeout;
  SGNErrInfo error;
  error.dwErrorCode = result;
  error.sErrorMsg = msg.value_or("");
  const Nalvo64_NalvyWording& wording = Nalvo64_NalvyWording::singleton();
  // The time-out wording replaces the engine's message. Otherwise that message stands, and the
  // general wording fills in only when it is absent or empty.
  if (timeout) error.sErrorMsg = wording.wording(Nalvo64_NalvyWording::kNetTimeOutAndTry);
  if (error.sErrorMsg.empty()) error.sErrorMsg = wording.wording(Nalvo64_NalvyWording::kReturnPkgErr);
  // Copied out under the lock and called without it. stateMutex_ is not recursive, so a listener
  // that calls setListener or SendTrans would otherwise block itself.
  const std::shared_ptr<SGNListener> target = listener();
  const char* op = OperationName(type);
  auto deliver = [&](auto onTimeout, auto onFail) {
    // The log line takes the engine's raw message, the listener the record with the wording chosen
    // above.
    DeliverFailure(target, op, timeout, result, msg, error, onTimeout, onFail);
  };
  if (type == kOpExchangeTicket) {
    deliver(&SGNExchangeTicketListener::OnExchangeTicketTimeout,
            &SGNExchangeTicketListener::OnExchangeTicketFail);
  } else if (type == kOpOpenLogin) {
    deliver(&SGNOpenLoginListener::OnOpenLoginTimeout, &SGNOpenLoginListener::OnOpenLoginFail);
  } else if (type == kOpOpenQuery) {
    deliver(&SGNOpenQueryListener::OnOpenQueryTimeout, &SGNOpenQueryListener::OnOpenQueryFail);
  } else if (type == kOpOpenAccessToken) {
    deliver(&SGNOpenAccessTokenListener::OnOpenAccessTokenTimeout,
            &SGNOpenAccessTokenListener::OnOpenAccessTokenFail);
  } else if (type == kOpOpenBind) {
    deliver(&SGNOpenBindListener::OnOpenBindTimeout, &SGNOpenBindListener::OnOpenBindFail);
  } else if (type >= kOpPwdRegFirst && type <= kOpPwdRegLast) {
    deliver(&SGNPwdRegListener::OnPwdRegTimeout, &SGNPwdRegListener::OnPwdRegFail);
  } else if (type >= kOpPwdResetFirst && type <= kOpPwdResetLast) {
    deliver(&SGNPwdResetListener::OnPwdResetTimeout, &SGNPwdResetListener::OnPwdResetFail);
  } else if (type >= kOpSmsRegFirst && type <= kOpSmsRegLast) {
    deliver(&SGNSmsRegListener::OnSmsRegTimeout, &SGNSmsRegListener::OnSmsRegFail);
  } else if (type >= kOpStrAccountRegFirst && type <= kOpStrAccountRegLast) {
    deliver(&SGNStrAccountRegListener::OnStrAccountRegTimeout,
            &SGNStrAccountRegListener::OnStrAccountRegFail);
  } else if (type == kOpGuestReg) {
    deliver(&SGNGuestRegListener::OnGuestRegTimeout, &SGNGuestRegListener::OnGuestRegFail);
  } else {
    NALVO64_LOG(1, plat::text::format("unknown optype %d", type));
  }
}

// Sends the recorded request again, this time through the plain send without key agreement. The
// arguments are not used, and the in-progress flag is left as it is because the operation goes on.
void SGNHelper::tranFailed(int32_t, const std::string&) {
  std::shared_ptr<Nalvo64_NalvyTranSdk> engine;
  std::string request;
  uint16_t role = 0;
  int32_t succType = kOpNone;
  int32_t failType = kOpNone;
  {
    // Takes one consistent snapshot and releases the lock before the send, whose reply may come on
    // another thread and need it.
    std::lock_guard<std::mutex> state(stateMutex_);
    engine = tranSDK_;
    request = lastTransPkg_;
    role = lastRole_;
    succType = lastSucc;
    failType = lastFail;
  }
  operationType_ = succType;
  const int32_t result =
      engine ? engine->sendToNalvoTran(0, role, request) : Nalvo64_NalvyTranSdk::kResultNoRequest;
  // A refused resend ends the operation: the slot is free again and the type becomes the one
  // recorded for failure.
  if (result != Nalvo64_NalvyTranSdk::kResultOk) {
    inProgress_ = false;
    operationType_ = failType;
  }
}

// Codes outside the listed ranges keep the busy wording. 70009 falls in the gap between the two
// signature ranges and gets the public key wording, while 70020 matches nothing and reads as busy.
std::string SGNHelper::OIDBErrorCode2Msg(int32_t result) {
  NALVO64_LOG(1, plat::text::format("oidb ret %d", result));
  const char* key = "Nalvo64_kWordingSvrBusyAndTry";
  if ((result >= 70001 && result <= 70008) || (result >= 70010 && result <= 70014)) {
    key = "Nalvo64_kWordingInvalidUsersig";
  } else if (result == 70009 || result == 70016) {
    key = "Nalvo64_kWordingBadPublicKey";
  } else if (result == 70015) {
    key = "Nalvo64_kWordingBadConfig";
  } else if (result == 70017 || result == 70018) {
    key = "Nalvo64_kWordingInvalidAccessToken";
  } else if (result == 70216) {
    key = "Nalvo64_kWordingHasBind";
  }
  return Nalvo64_NalvyWording::singleton().wording(key);
}

// On false the failure has already gone through tranFailed_v2, so a handler should just return and
// report nothing more. `body` is meant to be read only on true.
bool SGNHelper::ReadOidbReply(const char* handler, Nalvo64_NalvyTranSdk* engine,
                              const std::string& data, google::protobuf::MessageLite* body) {
  corvane::im::oidb::OIDBHead head;
  if (!SGNUnpackOidb(data, &head, body)) {
    // No message is passed, so tranFailed_v2 supplies the general wording for a bad reply.
    tranFailed_v2(engine, kErrOidbReply, std::nullopt);
    return false;
  }
  if (head.uint32_result() != 0) {
    const int32_t result = int32_t(head.uint32_result());
    NALVO64_LOG(1, plat::text::format("%s ret %d", handler, result));
    // The user's text is derived from the result code and handed on as the message, which
    // tranFailed_v2 keeps unless it treats the code as a time-out.
    tranFailed_v2(engine, result, OIDBErrorCode2Msg(result));
    return false;
  }
  return true;
}


void SGNHelper::resetForTesting() {
  // Takes the object's lock first and stateMutex_ inside it, the same order as init; taking them
  // the other way round elsewhere could deadlock.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    tranSDK_.reset();
    loginSDK_.reset();
    listener_.reset();
    lastTransPkg_.clear();
    lastRole_ = 0;
    lastSucc = kOpNone;
    lastFail = kOpNone;
  }
  initFlag_ = false;
  appid_ = 0;
  {
    std::lock_guard<std::mutex> state(stateMutex_);
    account_.clear();
    token_.reset();
    code_.reset();
    password_.clear();
    openAppid_.clear();
    openAccountType_ = 0;
    guestListener_.reset();
    forSSO_ = false;
    passMd5_.clear();
  }
  appVersion_.clear();
  operationType_ = kOpNone;
  inProgress_ = false;
  // Zero, not the defaults: country and language get those back at the next init. The keys held by
  // the platform info are not cleared here.
  country_ = 0;
  language_ = 0;
}

// Sets only the type and the flag. No request is recorded, so a tranFailed after this would resend
// whatever SendTrans kept last.
void SGNHelper::setOperationForTesting(int32_t type) {
  operationType_ = type;
  inProgress_ = true;
}
