/*
 * Runs the IM kit's link to the transport framework through one process-wide object. initWithAppid
 * builds the delegate, the framework and the status adapter in that order, and most other calls do
 * little or nothing until it has run. Requests pass through sendMsgWithID, which turns an
 * identifier into a tiny id through connDic_ and files the callback under a command-and-number key
 * before the packet leaves. Binding fetches a ticket, hands it to the framework, fills connDic_,
 * sends the held requests and then registers the status. Log lines go to a listener on the
 * caller's thread and to a file through a serial queue.
 */
#include "imkit/YORSDK/YorSDKProxy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "YORUserData.pb.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxSDK.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/NalvoSDKForIOS/SGNHelper.h"
#include "imkit/YORSDK/DrxDelegate.h"
#include "imkit/YORSDK/SGNDelegates.h"
#include "imkit/YORSDK/SGNSDKProxy.h"
#include "imkit/YORSDK/YorStatusAdapter.h"
#include "imkit/YORSDK/YorLogDelegate.h"
#include "imkit/YORSDK/YorLogger.h"
#include "imkit/YORSDK/YorStatusDelegate.h"
#include "platform/AppPaths.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/WorkQueue.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/MainLoop.h"
#include "platform/Text.h"
#include "platform/ui/Application.h"

namespace {

constexpr int32_t kTestSsoPort = 80;
constexpr int32_t kStatusTimeout = 5;
constexpr int32_t kUserDataTimeout = 5;
// Seconds kept in hand before the system's background time ends, so the link is dropped while the
// app can still run.
constexpr double kBgMargin = 10;
// The longest background wait a timer is set for (a year); more means the
// system set no limit.
constexpr double kLongestBgDelaySeconds = 365.0 * 24 * 3600;
constexpr const char* kAppChannel = "App Store";
constexpr const char* kBrand = "Apple";
constexpr const char* kApnWifi = "wifi";
constexpr const char* kLoginKitAppVer = "1.0";
constexpr const char* kLogQueueName = "log";
constexpr const char* kNoLoginKit = "sgn nil";
// Ages of a stored guest's last ticket refresh: refreshed in the
// background after a week, refreshed before binding after four weeks.
constexpr int64_t kGuestRefreshSeconds = 604800;
// 28 days: 28 * 86400 = 2419200. Ages between one and four weeks bind with the stored ticket and
// refresh it alongside.
constexpr int64_t kGuestStaleSeconds = 2419200;
constexpr int32_t kLevelError = 3;
constexpr int32_t kLevelWarn = 4;
constexpr int32_t kLevelInfo = 6;
constexpr int64_t kLogKeepSeconds = 604800;
constexpr int64_t kLogCleanPeriod = 3600;

// Looks up in two steps: "imServerSet" names a set, and the host is read from that set. With the
// set "x" the key read is "imServerSets.x.testSsoHost".
std::string TestSsoHostSetting() {
  plat::BuildSettings& s = plat::BuildSettings::shared();
  return s.string("imServerSets." + s.string("imServerSet") + ".testSsoHost");
}

constexpr int kDrxLogThreshold = 6;
// Put back by resetForTesting when it removes the hook that start-up installs with the threshold
// above.
constexpr int kDrxDefaultThreshold = 5;
constexpr const char* kDrxTag = "drx";

// Framework lines of the packet, notice and "@SL" areas keep a type by
// their level; all others are debug lines (listener only).
int32_t DrxLineType(int level, const std::string& tag) {
  // Indexed by level - 1. For "@PK", level 2 gives 1 (error), level 3 gives 2 (warning) and level
  // 6 gives 4 (debug). Levels outside 1 to 6 must not reach the table and count as debug.
  static constexpr int32_t kByLevel[] = {3, 1, 2, 3, 3, 4};
  if (tag != "@SL" && tag != "@PK" && tag != "@NN") return yor::kLogDebug;
  return level >= 1 && level <= 6 ? kByLevel[level - 1] : yor::kLogDebug;
}

// Fills the "%@" marks from left to right, one argument each. Surplus arguments are dropped when
// no mark is left, and an argument left out fills its mark with an empty string: "%@-%@" with "a"
// gives "a-". A fourth mark would stay as it is.
std::string Fmt(const char* format, const std::string& a, const std::string& b = "",
                const std::string& c = "") {
  std::string out = format;
  for (const std::string* arg : {&a, &b, &c}) {
    const size_t at = out.find("%@");
    if (at == std::string::npos) break;
    out.replace(at, 2, *arg);
  }
  return out;
}

// Made, with its thread, by the first line written: no thread may start
// before main, where a fork could copy a lock that thread holds.
plat::WorkQueue& LogQueue() {
  // Never deleted, so the end of the process does not destroy the queue under a thread that is
  // still logging.
  static plat::WorkQueue* queue = new plat::WorkQueue(kLogQueueName);
  return *queue;
}

void ConfigureLogChannels() {
  const std::string caches = plat::AppPaths::caches();
  YorLogger& logger = YorLogger::sharedInstance();
  logger.configure(YorLogger::kSdk, caches + yor::kSdkLogBase, YorLogger::kDefaultPeriod);
  logger.configure(YorLogger::kApp, caches + yor::kAppLogBase, YorLogger::kDefaultPeriod);
}

// Error and warning have file levels of their own and any other type is written as info. Debug
// lines do not get this far, since log() returns before asking.
int32_t FileLevelOfType(int32_t type) {
  if (type == yor::kLogError) return kLevelError;
  if (type == yor::kLogWarning) return kLevelWarn;
  return kLevelInfo;
}

}  // namespace

YorSDKProxy& YorSDKProxy::sharedInstance() {
  // The static's initialiser runs once even when several threads call together. The channels are
  // set up before the object exists, so its first line already has a file to go to. Nothing in the
  // initialiser may call sharedInstance(), which would re-enter the initialisation of the same
  // static.
  static YorSDKProxy* instance = [] {
    ConfigureLogChannels();
    return new YorSDKProxy();
  }();
  return *instance;
}

// Takes effect at start-up: initWithAppid reads the value once, and 1 selects the test host. A
// call after that changes nothing about the link.
void YorSDKProxy::setEnv(int32_t env) {
  env_ = env;
  log(yor::kLogInfo, yor::kTag, "set env success,env=" + std::to_string(env));
}

YorSDKProxy& YorSDKProxy::initWithAppid(int32_t drxAppid, int32_t sdkAppid, int32_t accType) {
  // The flag is tested under the lock, so of two threads starting together one does the work and
  // the other waits, then returns at the test.
  std::lock_guard<std::recursive_mutex> lock(initMutex_);
  if (isInit_) return *this;
  // Installed before the framework is built so that lines from its construction are caught too.
  // The hook captures nothing and reaches the proxy through sharedInstance(), whose object already
  // exists here.
  DrxSetLogHook(
      [](int level, const char* tag, const char*, const char*, int, const std::string& text) {
        const std::string area = tag ? tag : "";
        sharedInstance().log(DrxLineType(level, area), kDrxTag, area + "|" + text);
      },
      kDrxLogThreshold);
  log(yor::kLogInfo, yor::kTag, "begin init");
  clearLog();
  sdkAppid_ = sdkAppid;
  accType_ = accType;
  isReportUser_ = false;
  needReBind_ = 0;

  // Must exist before the framework, which is given a bare pointer to it below, and must outlive
  // it. resetForTesting therefore destroys the framework first.
  delegate_ = std::make_shared<DrxDelegate>(*this, false);
  sendque_.removeAllObjects();
  resendqueue_.removeAllObjects();
  connDic_.removeAllObjects();
  bindedUin_.removeAllObjects();
  bindingUin_.removeAllObjects();
  seq2uin_.removeAllObjects();
  didBgDisconnect_ = false;
  {
    std::lock_guard<std::mutex> l(listenerMutex_);
    // Listeners set before start-up were merely stored, as there was no delegate to pass them to.
    // They are handed over here, before the framework can report anything.
    if (conncb_) delegate_->setConncb(conncb_);
    if (logcb_) delegate_->setLogcb(logcb_);
    if (statuscb_) delegate_->setUserStatuscb(statuscb_);
  }

  plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
  // The tokens are kept because resetForTesting needs them to remove the observers. Without that,
  // a second start-up would leave two sets reacting to each notification.
  observers_.push_back(center.addObserverForName(
      plat::ui::kApplicationDidEnterBackgroundNotification, {},
      [this](const plat::Notification&) { applicationWillEnterBackground(); }));
  observers_.push_back(center.addObserverForName(
      plat::ui::kApplicationWillEnterForegroundNotification, {},
      [this](const plat::Notification&) { applicationWillEnterForeground(); }));

  // An app id of 0 selects the default one, which is what initYor relies on.
  drxsdk_ = std::make_unique<DrxSDK>(drxAppid == 0 ? yor::kDefaultDrxAppid : drxAppid,
                                     delegate_.get());
  if (env_ == 1) {
    // The server has to be assigned before connect() below, or the first connection would be made
    // without it.
    drxsdk_->assignSSOSvr(TestSsoHostSetting(), kTestSsoPort, 0);
    log(yor::kLogInfo, yor::kTag, "connect in init");
  }
  // In short-connection mode the link is not opened here. The first sendMsgWithID that finds it
  // down opens it.
  if (isShortConn_ != 1) drxsdk_->connect();
  drxsdk_->setOpenAppid(std::to_string(sdkAppid));
  {
    std::lock_guard<std::mutex> l(idMutex_);
    // The device identity that status registration needs: regStatus and unregStatus refuse with
    // kErrNoGuid while it is empty. It must be read before the guest branch below, which may bind
    // at once.
    guid_ = drxsdk_->getIMEI();
  }

  auto status = std::make_shared<YorStatusDelegate>();
  // Push listeners are held by the delegate, so these calls have to follow its creation. One
  // object serves both status commands.
  addPushListener(yor::kCmdForceOffline, status);
  addPushListener(yor::kCmdQueryHb, status);
  logDelegate_ = std::make_shared<YorLogDelegate>();
  addPushListener(yor::kCmdLogUpload, logDelegate_);

  adapter_ = std::make_shared<YorStatusAdapter>(*this);
  refreshdelegate_ = std::make_shared<SGNRefreshDelegate>();
  SGNHelper::getInstance().init(sdkAppid, kLoginKitAppVer);
  // Comes last of the set-up steps because it may bind straight away, and binding uses the
  // framework, the guid, the adapter and the refresh delegate made above.
  if (guestmode_ == 1) guestStartUp();
  // Set at the end, so isInit() does not answer true while start-up is still running.
  isInit_ = true;
  return *this;
}

YorSDKProxy& YorSDKProxy::initYor(int32_t sdkAppid) {
  setSupportGuestMode();
  return initWithAppid(0, sdkAppid, 0);
}

// Chooses by the stored guest: none, or one that must sign in again, starts a guest login.
// Otherwise the age of the last refresh decides. At 30 days (2592000 s) the ticket is refreshed
// and no bind is made here, at 10 days (864000 s) it is bound now and refreshed in the background,
// and at 2 days it is simply bound.
void YorSDKProxy::guestStartUp() {
  std::shared_ptr<SGNUserInfo> guest = SGNSDKProxy::getSSOId();
  if (!guest || SGNSDKProxy::needLogin(guest->identifier)) {
    SGNSDKProxy::GuestLogin();
    return;
  }
  const std::string identifier = guest->identifier;
  log(yor::kLogInfo, yor::kTag, Fmt("get guest identify success,identifier:%@", identifier));
  setYorID(identifier);
  // Kept for binding again after an unbind, as a signed-in guest's is.
  setIdentyTemp(identifier);
  const int64_t now = int64_t(plat::Clock::current().unixSeconds());
  const int64_t age = now - SGNSDKProxy::getLastRefreshTime(identifier);
  if (age > kGuestStaleSeconds) {
    Json::Value sigs(Json::objectValue);
    if (std::optional<std::string> tinyId = connDic_.objectForKey(identifier)) sigs["uin"] = *tinyId;
    if (drxsdk_) drxsdk_->notifyClearSigs(sigs);
    connDic_.removeObjectForKey(identifier);
    // Raised before the refresh starts, so an answer that comes back at once already finds it.
    needReBind_ = 1;
    SGNSDKProxy::refreshTicket(identifier, refreshdelegate_);
    return;
  }
  if (age > kGuestRefreshSeconds) {
    // The task holds its own copies of the identifier and the delegate, so it stays valid if the
    // proxy's member is reset before it runs.
    std::shared_ptr<SGNRefreshDelegate> listener = refreshdelegate_;
    plat::WorkQueue::global().async(
        [identifier, listener] { SGNSDKProxy::refreshTicket(identifier, listener); });
  }
  bindID(identifier, std::make_shared<YorBindDelegate>());
}

void YorSDKProxy::login(const std::string& identifier, const std::string& userSig,
                        const std::string&, int32_t, std::shared_ptr<YorBindCallbackProtocol> cb) {
  {
    // Stored before the exchange starts, because thirdId() and logincb() are how the answer finds
    // the pending login. The lock is released first: those getters take the same non-recursive
    // mutex. There is room for one pending login, and a later call replaces the earlier one.
    std::lock_guard<std::mutex> l(idMutex_);
    logincb_ = cb;
    thirdId_ = identifier;
  }
  if (!SGNSDKProxy::exchangeTicket(identifier, userSig, std::make_shared<YorLoginDelegate>())) {
    log(yor::kLogError, kNoLoginKit, kNoLoginKit);
  }
}

// Needs start-up to have run: the list lives in the delegate, and without one the listener is not
// kept. Listeners are appended, so several can share a command, and one added twice is in the list
// twice.
void YorSDKProxy::addPushListener(const std::string& cmd,
                                  std::shared_ptr<YorPushListenerProtocol> listener) {
  if (!delegate_ || !listener) return;
  delegate_->pushcbDic().update(cmd, [&](DrxDelegate::PushListeners& list) {
    if (list.empty()) list.reserve(10);
    list.push_back(listener);
  });
}

// May be called before start-up, which then passes the stored listener on. A null pointer clears
// the current one. The log and user status setters work the same way.
void YorSDKProxy::setConnectionListener(std::shared_ptr<YorConnListenerProtocol> listener) {
  std::lock_guard<std::mutex> l(listenerMutex_);
  conncb_ = listener;
  if (delegate_) delegate_->setConncb(listener);
}

void YorSDKProxy::setLogListener(std::shared_ptr<YorLogListenerProtocol> listener) {
  std::lock_guard<std::mutex> l(listenerMutex_);
  logcb_ = listener;
  if (delegate_) delegate_->setLogcb(listener);
}

void YorSDKProxy::setUserStatusListener(std::shared_ptr<YorUserStatusListenerProtocol> listener) {
  std::lock_guard<std::mutex> l(listenerMutex_);
  statuscb_ = listener;
  if (delegate_) delegate_->setUserStatuscb(listener);
}

// Checks the sender, works out the uin, files the callback and sends. A refusal is told twice,
// through onReqFail and through the result, and onReqFail runs on the caller's thread before this
// returns.
int32_t YorSDKProxy::sendMsgWithID(const std::string& identifier, const std::string& cmd,
                                   const std::string& body, int32_t timeout,
                                   std::shared_ptr<YorReqCallbackProtocol> cb) {
  if (!drxsdk_) {
    if (cb) cb->onReqFail(yor::kErrSendFail);
    return yor::kRefused;
  }
  // Reopens a link that is down, whether through short-connection mode or a drop. The hello
  // command is left out, so it does not open the link by itself.
  if (!drxsdk_->isConnected() && cmd != yor::kCmdStatHello) drxsdk_->connect();
  if (identifier == "0" && !isZeroKeyCmd(cmd) && cmd != yor::kCmdHttp) {
    log(yor::kLogInfo, yor::kTag, "identifier nil,return");
    if (cb) cb->onReqFail(yor::kErrNoTinyId);
    return yor::kRefused;
  }
  // Without a tiny id the command decides: kCmdHttp is held until a bind flushes the queue, a
  // zero-key command goes on with uin "0", and anything else is refused.
  std::optional<std::string> tinyId = connDic_.objectForKey(identifier);
  if (!tinyId) {
    if (cmd == yor::kCmdHttp) {
      log(yor::kLogInfo, yor::kTag, Fmt("add to send queue,cmd:%@", cmd));
      // The key is just a fresh number that keeps entries apart. The callback travels inside the
      // entry and is filed when flushSendQueue sends it again, under the number that send draws.
      YorPackInfo info{identifier, cmd, body, timeout, cb, 0};
      sendque_.setObject(std::move(info), std::to_string(drxsdk_->getNextSendPacketSeqId()));
      return yor::kQueued;
    }
    if (!isZeroKeyCmd(cmd)) {
      log(yor::kLogInfo, yor::kTag, "tinyid nil,return");
      if (cb) cb->onReqFail(yor::kErrNoTinyId);
      return yor::kRefused;
    }
  }
  const std::string uin = (!tinyId || identifier.empty()) ? "0" : *tinyId;

  // Sends the device report once, ahead of the first request that is not a status registration.
  // The exchange lets a single thread through, and it raises the flag before the report comes back
  // through this same method, which ends the recursion.
  if (cmd != yor::kCmdStatReg && !isReportUser_.exchange(true)) reportUserData();

  Json::Value packet(Json::objectValue);
  packet["type"] = "1";
  packet["cmd"] = cmd;
  packet["data"] = body;
  packet["uin"] = uin;
  packet["timeout"] = std::to_string(timeout);
  packet["sendPriority"] = "1";
  packet["answerFlag"] = cb ? "1" : "0";
  packet["resendNum"] = "0";
  packet["isNotResend"] = "0";
  // The callback is in place before the packet goes out: the answer is
  // looked up on the transport's own thread and may arrive before this
  // thread runs again.
  const int32_t seq = drxsdk_->getNextSendPacketSeqId();
  const std::string key = getReqKey(cmd, seq);
  // A number of 0 or a key already filed means the packet cannot be matched to an answer, so
  // nothing is sent. Filing over an existing key would take the earlier request's callback away.
  if (seq == 0 || delegate_->reqDic().contains(key)) {
    log(yor::kLogInfo, yor::kTag, "send packet fail");
    if (cb) cb->onReqFail(yor::kErrSendFail);
    return seq;
  }
  if (cb) {
    delegate_->reqDic().setObject(cb, key);
    // Kept just for packets that have a callback, and filed before the send for the same reason as
    // the callback.
    seq2uin_.setObject(uin, std::to_string(seq));
  }
  packet["seqId"] = std::to_string(seq);
  drxsdk_->sendPacket(packet);
  log(yor::kLogInfo, yor::kTag,
      Fmt("send pack,seq:%@,uin:%@,cmd:%@", std::to_string(seq), uin, cmd) + ",key:" + key);
  return seq;
}

// Works for kCmdHttp requests alone, as the key is built with that command: 42 removes
// "yor.http@42". The packet itself is not recalled.
void YorSDKProxy::clearCb(int32_t seq) {
  if (delegate_) delegate_->reqDic().removeObjectForKey(getReqKey(yor::kCmdHttp, seq));
}

// The steps depend on each other: the ticket gives the tiny id, the tiny id is filed in connDic_,
// and both the flush and the registration look it up there. A null callback is allowed, and
// failures are then just logged.
void YorSDKProxy::bindID(const std::string& identifier,
                         std::shared_ptr<YorBindCallbackProtocol> cb) {
  log(yor::kLogInfo, yor::kTag, Fmt("begin bind,identifier:%@", identifier));
  Json::Value ticket = SGNSDKProxy::getSSOTicket(identifier);
  if (ticket.isNull()) {
    log(yor::kLogInfo, yor::kTag, Fmt("get SSO Ticket fail,identifier:%@", identifier));
    if (cb) cb->onFail(yor::kErrNoTicket);
    return;
  }
  const std::string tinyId = ticket.get("tinyID", "").asString();
  if (tinyId == "0") {
    log(yor::kLogInfo, yor::kTag, "can not bind:tinyid null");
    if (cb) cb->onFail(yor::kErrNoTinyId);
    return;
  }
  // A second bind for a tiny id whose bind is still open is turned away, so the callback already
  // waiting is not replaced.
  if (isBinding(tinyId)) {
    if (cb) {
      log(yor::kLogInfo, yor::kTag, "can not bind:is binding");
      cb->onFail(yor::kErrIsBinding);
    }
    return;
  }
  // Marks the bind as open before the registration goes out, since the packet carries the adapter
  // and not this callback. A bind without a callback leaves no mark.
  if (cb) bindingUin_.setObject(cb, tinyId);
  handOverTicket(identifier, tinyId, ticket);
  flushSendQueue();
  regStatus(tinyId, cb);
}

void YorSDKProxy::handOverTicket(const std::string& identifier, const std::string& tinyId,
                                 const Json::Value& ticket) {
  Json::Value login(Json::objectValue);
  login["uin"] = tinyId;
  login["a2"] = ticket.get("A2", "").asString();
  login["d2"] = ticket.get("D2", "").asString();
  login["key"] = ticket.get("D2Key", "").asString();
  // The framework gets the tickets before the tiny id is filed. In the other order another thread
  // could find the id and send for an account whose tickets are not there yet.
  if (drxsdk_) drxsdk_->notifyLoginSuccess(login);
  connDic_.setObject(tinyId, identifier);
}

void YorSDKProxy::flushSendQueue() {
  const std::string id = yorID();
  // Works on a copy of the keys. If yorID still has no tiny id, sendMsgWithID puts a kCmdHttp
  // request back under a new key, which this loop does not see, so it ends. An entry gone by its
  // turn is skipped.
  for (const std::string& key : sendque_.allKeys()) {
    std::optional<YorPackInfo> info = sendque_.takeObjectForKey(key);
    if (info) sendMsgWithID(id, info->cmd, info->body, info->timeout, info->cb);
  }
}

// With the mapping gone, requests for this identifier are held or refused as before a bind, apart
// from zero-key commands, which go out with uin "0".
void YorSDKProxy::forgetAccount(const std::string& identifier) {
  connDic_.removeObjectForKey(identifier);
}

void YorSDKProxy::unbindID(const std::string& identifier,
                           std::shared_ptr<YorBindCallbackProtocol> cb) {
  log(yor::kLogInfo, yor::kTag, Fmt("begin unbind,identifier:%@", identifier));
  // bindedUin_ maps identifier to tiny id. An identifier that has no entry there has nothing to
  // unregister and gets kErrNotBound.
  std::optional<std::string> tinyId = bindedUin_.objectForKey(identifier);
  if (tinyId) {
    unregStatus(*tinyId, cb);
    return;
  }
  log(yor::kLogInfo, yor::kTag, "can not unbind:already unbind");
  if (cb) cb->onFail(yor::kErrNotBound);
}

void YorSDKProxy::regStatus(const std::string& uin, std::shared_ptr<YorBindCallbackProtocol> cb) {
  // strtoull gives 0 for empty or non-numeric text, so this one test covers those as well as a
  // real 0.
  const uint64_t tinyId = std::strtoull(uin.c_str(), nullptr, 10);
  if (tinyId == 0) {
    log(yor::kLogInfo, yor::kTag, "id == 0,cannot regStatus");
    if (cb) cb->onFail(yor::kErrNoTinyId);
    return;
  }
  const std::string deviceGuid = guid();
  if (deviceGuid.empty()) {
    log(yor::kLogInfo, yor::kTag, "guid == 0,cannot regStatus");
    // Closes the open bind again. If the mark stayed, each later bind of this tiny id would be
    // turned away with kErrIsBinding.
    bindingUin_.removeObjectForKey(uin);
    if (cb) cb->onFail(yor::kErrNoGuid);
    return;
  }
  const std::string body = YorStatusAdapter::frame(
      YorStatusAdapter::pack(tinyId, deviceGuid, YorStatusAdapter::kOpRegister,
                             YorStatusAdapter::kStatusOnline));
  // The send path takes an identifier and not a tiny id, so the lookup is turned round. When
  // several identifiers share the tiny id, the first one found is used.
  const std::vector<std::string> ids = identifiersForUin(uin);
  if (ids.empty()) {
    // Nothing would ever answer the bind: it fails as for a tiny id 0.
    log(yor::kLogInfo, yor::kTag, "tinyid nil,return");
    bindingUin_.removeObjectForKey(uin);
    if (cb) cb->onFail(yor::kErrNoTinyId);
    return;
  }
  const std::string& identifier = ids.front();
  const int32_t seq = sendMsgWithID(identifier, yor::kCmdStatReg, body, kStatusTimeout, adapter_);
  // Accounts other than the current yorID also get a record in resendqueue_, with a timeout of 8
  // and no callback. The test on seq leaves out results that are not sequence numbers: kQueued is
  // -1 and kRefused is -2.
  if (seq > 0 && identifier != getIdentifier()) {
    resendqueue_.setObject(YorPackInfo{identifier, yor::kCmdStatReg, body, 8, nullptr, 2},
                           std::to_string(seq));
  }
}

void YorSDKProxy::unregStatus(const std::string& uin,
                              std::shared_ptr<YorBindCallbackProtocol> cb) {
  const uint64_t tinyId = std::strtoull(uin.c_str(), nullptr, 10);
  if (tinyId == 0) {
    if (cb) cb->onFail(yor::kErrNoTinyId);
    return;
  }
  const std::string deviceGuid = guid();
  if (deviceGuid.empty()) {
    if (cb) cb->onFail(yor::kErrNoGuid);
    return;
  }
  const std::string body = YorStatusAdapter::frame(
      YorStatusAdapter::pack(tinyId, deviceGuid, YorStatusAdapter::kOpUnregister,
                             YorStatusAdapter::kStatusOffline));
  // Success is reported before the packet is sent. The packet goes out without a callback, so no
  // answer from the server can change the result.
  if (cb) cb->onSucc();
  if (adapter_) adapter_->setIsOnline(0);
  const std::vector<std::string> ids = identifiersForUin(uin);
  if (ids.empty()) {
    log(yor::kLogInfo, yor::kTag, "can not unbind,not bind:");
    return;
  }
  // Sent while connDic_ still holds the account. Only the bindedUin_ entry is removed afterwards,
  // so the identifier keeps its tiny id and can still send.
  sendMsgWithID(ids.front(), yor::kCmdStatReg, body, kStatusTimeout, nullptr);
  bindedUin_.removeObjectForKey(ids.front());
}

// Joins command and number, so 42 for kCmdHttp gives "yor.http@42". Filing and clearing a callback
// must both build the key here or they would not meet.
std::string YorSDKProxy::getReqKey(const std::string& cmd, int32_t seq) {
  return cmd + "@" + std::to_string(seq);
}

bool YorSDKProxy::isConnected() const { return drxsdk_ && drxsdk_->isConnected(); }

void YorSDKProxy::disconnect() {
  if (drxsdk_) drxsdk_->disconnect();
}

void YorSDKProxy::setOpenAppid(const std::string& appid) {
  if (drxsdk_) drxsdk_->setOpenAppid(appid);
}

// The listener hears every line, including debug lines and lines logged while the local file is
// closed. It runs before this returns, so a slow listener holds up the caller.
void YorSDKProxy::log(int32_t type, const std::string& tag, const std::string& msg) {
  applog(type, tag, msg);
  if (closeLocal_ == 1 || type == yor::kLogDebug) return;
  const int32_t level = FileLevelOfType(type);
  // The time is the moment the line is made, not when the queue writes it.
  const int64_t now = int64_t(plat::Clock::current().unixSeconds());
  // Everything is captured by value because the task runs after the caller's strings may be gone.
  // Building the line in the task also keeps that work off the caller's thread.
  LogQueue().async([level, tag, msg, now] {
    YorLogger::sharedInstance().write(YorLogger::kSdk, now,
                                      YorLogger::buildLine(level, tag, msg, now));
  });
}

void YorSDKProxy::waitForLogQueue() { LogQueue().drain(); }

void YorSDKProxy::clearLog() {
  const int64_t now = int64_t(plat::Clock::current().unixSeconds());
  // A clock standing less than seven days after the epoch would give a negative cutoff, so nothing
  // is cleaned then.
  if (now < kLogKeepSeconds) return;
  const std::string cutoff =
      YorLogger::stamp(YorLogger::periodStart(now - kLogKeepSeconds, kLogCleanPeriod));
  const std::string folder = plat::AppPaths::caches();
  std::error_code ec;
  std::vector<std::string> names;
  // The names are gathered first so that files are not deleted from under the iterator. A folder
  // that cannot be read sets ec and ends the loop without throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  for (const std::string& name : names) {
    std::optional<std::string> stamp = YorLogFileStamp(name);
    // Stamps are compared as text, which depends on a format whose text order is also time order.
    // A file stamped exactly at the cutoff is kept.
    if (!stamp || !(*stamp < cutoff)) continue;
    std::error_code removeError;
    // Failure is logged and the loop goes on, so one file that cannot be removed does not keep the
    // rest.
    if (!std::filesystem::remove(folder + "/" + name, removeError)) {
      log(yor::kLogInfo, yor::kTag, Fmt("clean log fail,filename:%@", name));
    }
  }
  log(yor::kLogInfo, yor::kTag, "clean log finished");
}

std::optional<std::string> YorSDKProxy::YorLogFileStamp(const std::string& name) {
  // "sdk.log" and "app.log" are both 7 characters, so one length test serves both: 7 + 1 for the
  // dot + 17 for the stamp = 25. A base name of another length would need a test of its own.
  const size_t baseLength = std::strlen(yor::kSdkLogBase) - 1;  // without the "/"
  if (name.size() != baseLength + 1 + YorLogger::kStampLength) return std::nullopt;
  for (const char* base : {yor::kSdkLogBase, yor::kAppLogBase}) {
    // base + 1 skips the leading "/", giving "sdk.log." as the prefix. What follows is returned
    // unchecked beyond its length.
    const std::string prefix = std::string(base + 1) + ".";
    if (name.compare(0, prefix.size(), prefix) == 0) return name.substr(prefix.size());
  }
  return std::nullopt;
}

void YorSDKProxy::applog(int32_t type, const std::string& tag, const std::string& msg) {
  // The listener is copied under the lock and called outside it. It can then call setLogListener
  // or log lines itself without blocking on the non-recursive mutex, and the copy keeps it alive
  // during the call.
  std::shared_ptr<YorLogListenerProtocol> listener;
  {
    std::lock_guard<std::mutex> l(listenerMutex_);
    listener = logcb_;
  }
  if (listener) listener->log(type, tag, msg);
}

// Version and build joined by a dot: "1.4.1.98723".
std::string YorSDKProxy::getSDKVer() {
  return std::string(yor::kSdkVersion) + "." + std::to_string(yor::kSdkBuild);
}

std::string YorSDKProxy::getIdentifier() { return sharedInstance().yorID(); }

// Gives the default id, whichever one initWithAppid was started with.
std::string YorSDKProxy::getDrxAppid() { return std::to_string(yor::kDefaultDrxAppid); }

// Before start-up there is no framework to ask, and the answer is -1.
int32_t YorSDKProxy::getNetType() const { return drxsdk_ ? drxsdk_->getPhoneNetworkType() : -1; }

void YorSDKProxy::reportUserData() {
  Corvane::YOR::UserData::YORUserData data;
  data.set_sdk_version(yor::kSdkVersion);
  const Json::Value appVersion =
      plat::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString");
  if (appVersion.isString() && !appVersion.asString().empty()) {
    data.set_app_version(appVersion.asString());
  }
  data.set_app_channel(kAppChannel);
  const int32_t netType = getNetType();
  // Network type 1 is named "wifi". For other types the field stays unset and the number below is
  // the sole hint.
  if (netType == 1) data.set_apn(kApnWifi);
  data.set_radio_access(netType);
  data.set_os(Corvane::YOR::UserData::iOS);
  const plat::Device& device = plat::Device::current();
  data.set_os_version(device.systemVersion());
  data.set_device(device.machineIdentifier());
  data.set_brand(kBrand);
  const plat::ScreenRect screen = device.screenBounds();
  // Bounds times scale gives pixels: a width of 390 at scale 3 is sent as 1170.
  data.set_screen_width(uint32_t(screen.width * device.screenScale()));
  data.set_screen_height(uint32_t(screen.height * device.screenScale()));
  if (drxsdk_) {
    const std::string imei = drxsdk_->getIMEI();
    if (!imei.empty()) data.set_imei(imei);
    const std::string imsi = drxsdk_->getIMSI();
    if (!imsi.empty()) data.set_imsi(uint32_t(std::strtoul(imsi.c_str(), nullptr, 10)));
  }
  // Sent with an empty identifier, which works because kCmdUserData is a zero-key command: it
  // passes the account checks and goes out with uin "0". No answer is asked for.
  sendMsgWithID("", yor::kCmdUserData, YorStatusAdapter::frame(data.SerializeAsString()),
                kUserDataTimeout, nullptr);
}

// These commands may go out without a bound account. rfind with position 0 tests the start of the
// string, so "nalvo.a" matches and "a.nalvo" does not.
bool YorSDKProxy::isZeroKeyCmd(const std::string& cmd) {
  return cmd.rfind("nalvo", 0) == 0 || cmd == yor::kCmdPassthroughCallback ||
         cmd == yor::kCmdUserData || cmd == yor::kCmdHeartbeat;
}

// connDic_ is keyed by identifier, so finding a tiny id means walking through the values.
bool YorSDKProxy::isUinLogin(const std::string& uin) const {
  for (const std::string& value : connDic_.allValues()) {
    if (value == uin) return true;
  }
  return false;
}

bool YorSDKProxy::isBinding(const std::string& uin) const { return bindingUin_.contains(uin); }

std::vector<std::string> YorSDKProxy::identifiersForUin(const std::string& uin) const {
  std::vector<std::string> out;
  for (const std::string& id : connDic_.allKeys()) {
    // The keys are a copy, so an account can be forgotten between the two calls. The lookup then
    // comes back empty and the identifier is left out.
    std::optional<std::string> value = connDic_.objectForKey(id);
    if (value && *value == uin) out.push_back(id);
  }
  return out;
}

std::optional<std::string> YorSDKProxy::tinyIdForIdentifier(const std::string& identifier) const {
  return connDic_.objectForKey(identifier);
}

// idMutex_ guards the identity strings and the pending login together. The getters return copies,
// so a caller never holds a reference that a later setter changes.
void YorSDKProxy::setYorID(const std::string& id) {
  std::lock_guard<std::mutex> l(idMutex_);
  yorID_ = id;
}

std::string YorSDKProxy::yorID() const {
  std::lock_guard<std::mutex> l(idMutex_);
  return yorID_;
}

void YorSDKProxy::setIdentyTemp(const std::string& id) {
  std::lock_guard<std::mutex> l(idMutex_);
  identyTemp_ = id;
}

std::string YorSDKProxy::identyTemp() const {
  std::lock_guard<std::mutex> l(idMutex_);
  return identyTemp_;
}

std::string YorSDKProxy::thirdId() const {
  std::lock_guard<std::mutex> l(idMutex_);
  return thirdId_;
}

std::shared_ptr<YorBindCallbackProtocol> YorSDKProxy::logincb() const {
  std::lock_guard<std::mutex> l(idMutex_);
  return logincb_;
}

std::string YorSDKProxy::guid() const {
  std::lock_guard<std::mutex> l(idMutex_);
  return guid_;
}

void YorSDKProxy::cancelBgTimer() {
  std::lock_guard<std::mutex> l(bgMutex_);
  if (bgTimer_) plat::MainLoop::main().cancel(bgTimer_);
  // 0 stands for "no timer set". cancel is skipped for it, which makes repeated calls harmless.
  bgTimer_ = 0;
}

void YorSDKProxy::applicationWillEnterBackground() {
  // Drops a timer left from an earlier notification, so two can never be pending.
  cancelBgTimer();
  const double t = plat::ui::Application::sharedApplication().backgroundTimeRemaining();
  // With 30 s left the timer is set for 20 s. With 10 s or less there is no margin to take off,
  // and the whole remaining time is used.
  const double delay = t > kBgMargin ? t - kBgMargin : t;
  // While the application is still active the time left is unbounded (the
  // largest double): the link is never dropped for it. Such a delay has no
  // clock duration and would otherwise wrap round to "now".
  if (!(delay <= kLongestBgDelaySeconds)) return;
  std::lock_guard<std::mutex> l(bgMutex_);
  // The lock is held while the timer is posted, so the callback cannot clear bgTimer_ before the
  // id has been stored in it.
  bgTimer_ = plat::MainLoop::main().postDelayed(plat::seconds(delay), [this] {
        {
          // The inner scope frees the mutex before the link is dropped, so disconnect() does not
          // run with it held.
          std::lock_guard<std::mutex> l2(bgMutex_);
          bgTimer_ = 0;
        }
        bgDisConnect();
      });
}

void YorSDKProxy::applicationWillEnterForeground() {
  cancelBgTimer();
  // Reconnects if the background timer dropped the link, and clears the mark in the same step so
  // it counts once. A link closed through disconnect() stays closed.
  if (didBgDisconnect_.exchange(false) && drxsdk_) drxsdk_->connect();
}

void YorSDKProxy::bgDisConnect() {
  // Marks this drop as one the return to the foreground undoes, which a plain disconnect() does
  // not do.
  didBgDisconnect_ = true;
  if (drxsdk_) drxsdk_->disconnect();
}

void YorSDKProxy::resetForTesting() {
  std::lock_guard<std::recursive_mutex> lock(initMutex_);
  // Lines already queued are written before the channels are configured anew, so they still go
  // where they were meant to.
  waitForLogQueue();
  ConfigureLogChannels();
  // The timer and the observers call into the framework, so they are taken away before it is
  // destroyed.
  cancelBgTimer();
  for (const plat::ObserverToken& token : observers_) {
    plat::NotificationCenter::defaultCenter().removeObserver(token);
  }
  observers_.clear();
  if (adapter_) adapter_->stopStatHB();
  // Goes before the delegate, to which it holds a bare pointer.
  drxsdk_.reset();
  // The framework no longer hands its packet reports on; the ones
  // "drxsafethread" is still running finish against the delegate before it
  // goes.
  DrxSafeRunloop::instance().thread()->perform([] {}, true);
  DrxSetLogHook({}, kDrxDefaultThreshold);
  adapter_.reset();
  delegate_.reset();
  logDelegate_.reset();
  refreshdelegate_.reset();
  needReBind_ = 0;
  sendque_.removeAllObjects();
  resendqueue_.removeAllObjects();
  connDic_.removeAllObjects();
  bindingUin_.removeAllObjects();
  bindedUin_.removeAllObjects();
  seq2uin_.removeAllObjects();
  {
    std::lock_guard<std::mutex> l(listenerMutex_);
    conncb_.reset();
    logcb_.reset();
    statuscb_.reset();
  }
  {
    std::lock_guard<std::mutex> l(idMutex_);
    guid_.clear();
    yorID_.clear();
    identyTemp_.clear();
    thirdId_.clear();
    logincb_.reset();
  }
  env_ = 0;
  sdkAppid_ = 0;
  guestmode_ = 0;
  isShortConn_ = 0;
  closeLocal_ = 0;
  isReportUser_ = false;
  didBgDisconnect_ = false;
  // Lets the next initWithAppid run in full. Both run under initMutex_, so a start-up waiting for
  // the lock finds the tables already empty.
  isInit_ = false;
}
