/*
 * Decides when the client opens its server link, over TCP or HTTP, and when it stays offline.
 * Application commands, network changes and socket errors are each turned into a numeric reason
 * that goes to reconnectCheck or reconnectCheckHttp, which clear old links and start a new one.
 * TCP attempts pass through startConnect, an optional delay and the frequency limit in
 * startConnectImpl, while HTTP attempts go straight to their engine. Engine events come back here,
 * are passed to the observer and the sink, and a failed attempt can arm the automatic check that
 * starts the cycle again. Init has to run first, because the connect methods use the engines
 * without a null check.
 */
#include "imkit/DrxSDK/source/net/DRXNetworkMgrModule.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/DRXTcpConnection.h"
#include "imkit/DrxSDK/source/net/DrxParams.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrObserver.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace {

constexpr const char* kTagNC = "@NC";
constexpr const char* kTagNN = "@NN";
constexpr const char* kTagXX = "@XX";
// The framework's own tag of the connect-frequency lines (tools filter the
// log by it), not a placeholder.
constexpr const char* kTagFrequency = "xxx net";
// Floor in seconds for the delay timer. Delays of zero or less do not reach it, since startConnect
// then connects directly.
constexpr double kShortestDelay = 0.001;

// Numbers the frequency checks so that the log lines of one check share the same "f:" value. It is
// shared by the whole process.
std::atomic<int32_t> gFrequencyLine{0};

// Looked up on each call and possibly null, so the callers test the pointer before use.
DrxEventSink* Sink() { return DrxGlobals::shared().eventSink; }
CConnModeInfo* ModeInfo() { return DrxGlobals::shared().connModeInfo; }

// Uses the name table as the list of valid reasons. A new reason without a name in
// DrxConnectReasonName is refused by both reconnect checks before they change anything.
bool IsKnownReason(int32_t reason) {
  return std::string(DrxConnectReasonName(reason)) != "unknown";
}

}  // namespace

// The name is used in the logs and is also handed to both engines when a connection is built. The
// text "unknown" is reserved for codes that are not accepted, so no valid reason may use it.
const char* DrxConnectReasonName(int32_t reason) {
  switch (reason) {
    case 1: return "AppInvoke_Disconnect";
    case 2: return "AppInvoke_Connect";
    case 3: return "AppInvoke_SwitchIPConnect";
    case 11: return "Apn_NotReachable";
    case 12: return "Apn_ReachableViaWWAN";
    case 13: return "Apn_ReachableViaWIFI";
    case 14: return "Apn_ReachableNeedVerify";
    case 21: return "SocketReset";
    case 22: return "SocketWirteError";
    case 23: return "SocketReadError";
    case 24: return "SocketStreamErrorOccurred";
    case 25: return "SocketStreamEndEncountered";
    case 31: return "InsureConnectCheck";
    case 32: return "ConsecutivePacketTimeout";
    case 33: return "ServerConnectFull";
    case 34: return "ConfigPushReconnect";
    case 35: return "ServerForceDisconnect";
    case 41: return "AutoCheckConnect";
    case 51: return "ModeToHttp";
    case 52: return "ModeToHttpM";
    case 53: return "ModeToTcp";
    case 54: return "ModeToTcpM";
    case 55: return "HttpTimeout";
    case 56: return "HttpError";
    case 57: return "HttpRecvOther";
    case 61: return "TcpCheckToTcp";
    default: return "unknown";
  }
}

DRXNetworkMgrModule::DRXNetworkMgrModule() {
  // Timers are started with the address of these callback members, so the pairs of function and
  // object must stay in place while a timer can still fire.
  delayConnectCallback_ = {&DRXNetworkMgrModule::DelayThunk, this};
  autoCheckCallback_ = {&DRXNetworkMgrModule::AutoCheckThunk, this};
  netChangeCallback_ = {&DRXNetworkMgrModule::NetChangeThunk, this};
}

DRXNetworkMgrModule::~DRXNetworkMgrModule() {
  // The engines report to this object while they close.
  if (tcpEngine_) tcpEngine_->setEvent(nullptr);
  tcpEngine_.reset();
  httpEngineEx_.reset();
  // The environment holds a raw pointer to this object, so it is detached before the remaining
  // members are destroyed.
  if (netEnv_) netEnv_->setEvent(nullptr);
}

// Wall-clock time in whole seconds, rounded down: 1999 ms gives 1. The ring of attempts and the
// idle check both compare these values.
int32_t DRXNetworkMgrModule::Now() { return int32_t(plat::Clock::current().unixMillis() / 1000); }

// 1. Start-up.
void DRXNetworkMgrModule::Init(IDRXNetworkMgrObserver* observer, IDRXDataDelegate* delegate) {
  observer_ = observer;
  reason_ = 0;
  lastConnectReason_ = 0;
  delayConnectTimer_.reset();
  // Nothing connects after Init until DrxConnect or DrxSwitchIPConnect clears this flag. Network
  // changes and timers that arrive earlier stop in startConnect or startHttpConnect.
  isKeepDisconnect_ = true;
  netEnv_ = std::make_unique<DRXNetworkEnv>();
  netEnv_->setEvent(this);
  tcpEngine_ = std::make_unique<DRXTcpEngine>();
  tcpEngine_->setEvent(this);
  tcpEngine_->setDataDelegate(delegate);
  // A time of 0 marks a slot as unused, and isConnectOpTooFrequent relies on that to tell whether
  // the ring has wrapped.
  connectOps_.fill(ConnectOp{});
  connectOpPos_ = 0;
  isTooFrequent_ = false;
  autoCheckTimer_.reset();
  netChangeTimer_.reset();
  connMode_ = kDrxConnModeTcp;
  httpEngineEx_ = std::make_unique<DRXHttpEngineEx>(this, delegate);
  tcpChecker_ = std::make_unique<DRXTcpChecker>([this] { TcpCheckOkConnect(); });
  networkChecker_ = std::make_unique<DRXNetworkChecker>();
  // Seconds to wait before a TCP connect: index 0 after a change to WiFi, 1 after a change to
  // mobile, 2 after a stream, read or write error and for a connect asked for by insureConnected.
  networkDelay_ = {0.1f, 0.1f, 0.1f};
}

// Reports.
void DRXNetworkMgrModule::Report(int32_t reason, int32_t linkType, int32_t state) {
  if (auto* sink = Sink()) sink->OnNetworkState(reason, linkType, state, "", 0, 0);
}

// Reads the address, port and attempt number from the engine that owns the link, so it should be
// called while that engine still holds the connection.
void DRXNetworkMgrModule::ReportConnected(int32_t linkType) {
  auto* sink = Sink();
  if (!sink) return;
  if (linkType == kDrxLinkTcp) {
    sink->OnNetworkState(reason_, kDrxLinkTcp, kDrxConnConnected, tcpEngine_->connIP().value_or(""),
                         tcpEngine_->connPort(), tcpEngine_->connNum());
  } else {
    sink->OnNetworkState(reason_, kDrxLinkHttp, kDrxConnConnected, httpEngineEx_->ip(),
                         httpEngineEx_->port(), httpEngineEx_->tryCount());
  }
}

// Plays the connecting and connected states in order for a link that already exists, so the sink
// sees the same sequence as for a new one.
void DRXNetworkMgrModule::ReportReuse() {
  Report(reason_, kDrxLinkTcp, kDrxConnConnecting);
  ReportConnected(kDrxLinkTcp);
}

void DRXNetworkMgrModule::ClearTcp(int32_t reason) { tcpEngine_->clearConnect(reason); }

void DRXNetworkMgrModule::ClearHttp() { httpEngineEx_->clearHttpConnect(); }

void DRXNetworkMgrModule::CancelCheckers() {
  tcpChecker_->Cancel();
  networkChecker_->Cancel();
}

// Without mode information the answer is TCP.
int32_t DRXNetworkMgrModule::ModeFromInfo() const {
  CConnModeInfo* info = ModeInfo();
  return info ? info->GetConnMode() : kDrxConnModeTcp;
}

// Goes by connMode_ as it stands. Callers that want the configured mode must load it with
// ModeFromInfo first, as DrxConnect does. DrxDisConnect and DrxSwitchIPConnect stay with the
// current mode.
void DRXNetworkMgrModule::ModeCheck(int32_t reason) {
  if (connMode_ == kDrxConnModeHttp) {
    reconnectCheckHttp(reason);
  } else {
    reconnectCheck(reason);
  }
}

// 2. Application commands.
bool DRXNetworkMgrModule::ConnectInProgress(bool log) {
  // Covers attempts still under way. An established link does not count, so a command may go on to
  // replace it.
  if (tcpEngine_->isConnecting()) {
    if (log) DRX_LOG(1, kTagNC, "====## tcp already connecting, return");
    return true;
  }
  if (httpEngineEx_->state() == DRXHttpEngineEx::kConnecting) {
    if (log) DRX_LOG(1, kTagNC, "====## http already connecting, return");
    return true;
  }
  return false;
}

void DRXNetworkMgrModule::DrxConnect(bool isBgConn) {
  DRX_LOG(1, kTagNC, "====## DrxConnect, isBgConn:%d", isBgConn ? 1 : 0);
  // A live link opened in the background is taken over when the application comes to the
  // foreground. In other cases a connect command drops an established TCP link and builds a new
  // one through reconnectCheck.
  if (!isBgConn && connState_ == kDrxConnSourceBackground && tcpEngine_->isConnected()) {
    DRX_LOG(1, kTagNC, "====## Reuse bg connection");
    connState_ = kDrxConnSourceForeground;
    ReportReuse();
    return;
  }
  connState_ = isBgConn ? kDrxConnSourceBackground : kDrxConnSourceForeground;
  ClearHttp();
  if (ConnectInProgress(true)) {
    DrxDataAdapter* cache = DrxGlobals::shared().dataAdapter;
    // The running attempt is left alone. If the state cache already says TCP is connected, the
    // sink is told so, because this call starts nothing that would report it later.
    if (cache && cache->isTcpConnected()) ReportReuse();
    return;
  }
  connMode_ = ModeFromInfo();
  ModeCheck(kDrxReasonAppConnect);
}

void DRXNetworkMgrModule::DrxSwitchIPConnect() {
  if (ConnectInProgress(true)) return;
  ModeCheck(kDrxReasonAppSwitchIPConnect);
}

void DRXNetworkMgrModule::DrxDisConnect() {
  DRX_LOG(5, kTagXX, "DrxDisConnect");
  connState_ = kDrxConnSourceNone;
  // The disconnect reason makes the reconnect check set isKeepDisconnect_, which blocks
  // insureConnected and later automatic attempts until the application asks to connect again.
  ModeCheck(kDrxReasonAppDisconnect);
  DRX_LOG(1, kTagNN, "DoAutoConnCheck-OnAppDisconn");
}

std::string DRXNetworkMgrModule::GetClientIP() const {
  return tcpEngine_ ? tcpEngine_->connClinetIP().value_or("") : std::string();
}

// 3. Network changes.
void DRXNetworkMgrModule::onNetChange(int32_t status) {
  // The sink hears of the network before ModeCheck runs, so it learns the new network state ahead
  // of the connection states that follow from it. A status other than these three is ignored.
  auto* sink = Sink();
  if (status == kDrxNotReachable) {
    if (sink) sink->OnApnState(kDrxApnNotReachable);
    DRX_LOG(1, kTagNN, "DoAutoConnCheck-OnNetNotReach");
    ModeCheck(kDrxReasonApnNotReachable);
  } else if (status == kDrxReachableViaWWAN) {
    if (sink) sink->OnApnState(kDrxApnMobile);
    // A usable network is the moment to return to the configured mode, for example to TCP after a
    // fallback to HTTP.
    connMode_ = ModeFromInfo();
    ModeCheck(kDrxReasonApnReachableViaWWAN);
  } else if (status == kDrxReachableViaWiFi) {
    if (sink) sink->OnApnState(kDrxApnWifi);
    connMode_ = ModeFromInfo();
    ModeCheck(kDrxReasonApnReachableViaWIFI);
  }
}

// 4. TCP reconnect check.
bool DRXNetworkMgrModule::reconnectCheck(int32_t reason) {
  if (!IsKnownReason(reason)) return false;
  DRX_LOG(1, kTagNC, "====## reconnectCheck, reason = %s", DrxConnectReasonName(reason));
  // Stops checks begun for the previous situation, whose late result could otherwise start another
  // reconnect on top of this one.
  CancelCheckers();
  if (reason == kDrxReasonAppDisconnect || reason == kDrxReasonApnNotReachable || reason == kDrxReasonApnReachableViaWWAN || reason == kDrxReasonApnReachableViaWIFI || reason == kDrxReasonServerForceDisconnect) {
    DRXRDMEventReporter::instance().cancelConnAndRecvEvent();
  }
  // Set before the links are cleared, because events raised while they close are reported with
  // reason_. A delayed attempt also reads it when its timer fires, so a later reason replaces this
  // one.
  reason_ = reason;
  // Sampled before anything is cleared. On a change to WiFi a working link is kept; with other
  // reasons, or without a link, both engines are cleared.
  const bool linkUp = tcpEngine_->isConnected() || IsHttpConnected();
  if (reason == kDrxReasonApnReachableViaWIFI && linkUp) {
    isNetworkNotStable_ = false;
    isNetworkDelayConnect_ = false;
  } else {
    ClearTcp(reason);
    ClearHttp();
    isNetworkNotStable_ = false;
    isNetworkDelayConnect_ = false;
    // A connect request made without a network is remembered across these two reasons, so that the
    // arrival of a network can start it with no delay. Other reasons drop it.
    if (reason != kDrxReasonApnReachableViaWWAN && reason != kDrxReasonApnReachableViaWIFI) {
      isConnectingNoNet_ = false;
    }
  }
  switch (reason) {
    case kDrxReasonAppDisconnect:
    case kDrxReasonServerForceDisconnect:
      isKeepDisconnect_ = true;
      break;
    case kDrxReasonAppConnect:
      if (auto* sink = Sink()) sink->OnPollIpOver(0);
      // Must come before startConnect, which returns at once while the flag is set.
      isKeepDisconnect_ = false;
      startConnect(false, 0);
      break;
    case kDrxReasonAppSwitchIPConnect:
      isKeepDisconnect_ = false;
      startConnect(true, 0);
      break;
    // These reasons leave isKeepDisconnect_ as it is, so a late timeout or automatic check cannot
    // reconnect after DrxDisConnect.
    case kDrxReasonConsecutivePacketTimeout:
    case kDrxReasonServerConnectFull:
    case kDrxReasonConfigPushReconnect:
    case kDrxReasonAutoCheckConnect:
      startConnect(true, 0);
      break;
    case kDrxReasonApnNotReachable:
    case kDrxReasonApnReachableNeedVerify:
      break;
    case kDrxReasonApnReachableViaWWAN:
      netChangeTimer_.reset();
      startConnect(false, isConnectingNoNet_ ? 0 : networkDelay_[1]);
      break;
    case kDrxReasonApnReachableViaWIFI:
      netChangeTimer_.reset();
      // The live link was built over mobile. It stays in use while the checker runs, and if the
      // wait ends first, DoNetChangeTimeout rebuilds it. Without such a link a normal connect
      // follows, which startConnectImpl ends early if a link built over WiFi is still up.
      if (lastConnectNetStatus_ == kDrxReachableViaWWAN &&
          (tcpEngine_->isConnected() || IsHttpConnected())) {
        netChangeTimer_ = std::make_unique<CDRXTimer>();
        netChangeTimer_->Start(false, &netChangeCallback_, DrxCurrentParams().networkChangeTimeout);
        networkChecker_->Start();
      } else {
        startConnect(false, isConnectingNoNet_ ? 0 : networkDelay_[0]);
      }
      break;
    case kDrxReasonSocketReset:
      startConnect(true, kSocketResetDelaySeconds);
      break;
    case kDrxReasonSocketWriteError:
    case kDrxReasonSocketReadError:
    case kDrxReasonSocketStreamErrorOccurred:
    case kDrxReasonSocketStreamEndEncountered:
      // Makes insureConnected refuse senders until the delayed attempt begins, so that they do not
      // start attempts of their own in between.
      isNetworkNotStable_ = true;
      startConnect(true, networkDelay_[2]);
      break;
    case kDrxReasonInsureConnectCheck:
      startConnect(false, networkDelay_[2]);
      break;
    case kDrxReasonModeToTcp:
    case kDrxReasonTcpCheckToTcp:
      // Changed after the links were cleared, so an HTTP disconnect raised by that clearing still
      // finds the HTTP mode and reaches the observer.
      connMode_ = kDrxConnModeTcp;
      startConnect(false, 0);
      break;
    default:  // 51, 52, 54 to 57
      DRX_LOG(1, kTagXX, "no, tcp not here, reason:%s", DrxConnectReasonName(reason));
      break;
  }
  return true;
}

// 5. HTTP reconnect check.
bool DRXNetworkMgrModule::reconnectCheckHttp(int32_t reason) {
  if (!IsKnownReason(reason)) return false;
  DRX_LOG(1, kTagNC, "====## reconnectCheckHttp, reason = %s", DrxConnectReasonName(reason));
  CancelCheckers();
  if (reason == kDrxReasonAppDisconnect || reason == kDrxReasonApnNotReachable || reason == kDrxReasonApnReachableViaWWAN || reason == kDrxReasonApnReachableViaWIFI || reason == kDrxReasonServerForceDisconnect) {
    DRXRDMEventReporter::instance().cancelConnAndRecvEvent();
  }
  reason_ = reason;
  // Unlike the TCP check, this one clears both links for every accepted reason, also on a change
  // to WiFi, and it connects without a delay.
  ClearTcp(reason);
  ClearHttp();
  switch (reason) {
    case kDrxReasonAppDisconnect:
    case kDrxReasonServerForceDisconnect:
      isKeepDisconnect_ = true;
      break;
    case kDrxReasonApnNotReachable:
      break;
    case kDrxReasonAppConnect:
      if (auto* sink = Sink()) sink->OnPollIpOver(0);
      isKeepDisconnect_ = false;
      startHttpConnect(false);
      break;
    case kDrxReasonAppSwitchIPConnect:
      isKeepDisconnect_ = false;
      startHttpConnect(true);
      break;
    case kDrxReasonConsecutivePacketTimeout:
    case kDrxReasonServerConnectFull:
    case kDrxReasonConfigPushReconnect:
    case kDrxReasonAutoCheckConnect:
    case kDrxReasonHttpTimeout:
    case kDrxReasonHttpError:
    case kDrxReasonHttpRecvOther:
      startHttpConnect(true);
      break;
    case kDrxReasonApnReachableViaWWAN:
    case kDrxReasonApnReachableViaWIFI:
    case kDrxReasonInsureConnectCheck:
      startHttpConnect(false);
      break;
    case kDrxReasonModeToHttp:
      // Set after ClearTcp, so a TCP disconnect raised there is still reported. onPacketTimeout
      // sets the mode beforehand and so keeps that disconnect quiet.
      connMode_ = kDrxConnModeHttp;
      startHttpConnect(false);
      break;
    default:  // 14, 21 to 25, 52, 53, 54, 61
      DRX_LOG(1, kTagXX, "no, http not here, reason:%s", DrxConnectReasonName(reason));
      break;
  }
  return true;
}

// 6. Starting a TCP connect.
void DRXNetworkMgrModule::startConnect(bool changeIP, double delaySeconds) {
  if (isKeepDisconnect_) {
    DRX_LOG(5, kTagXX, "network keep disconnect, return");
    return;
  }
  if (NetStatus() == kDrxNotReachable) {
    // Remembers that the application is waiting for a network. When one appears, reconnectCheck
    // passes a delay of 0 instead of the configured one.
    if (reason_ == kDrxReasonAppConnect) {
      DRX_LOG(1, kTagNC, "Connecting but net not reach");
      isConnectingNoNet_ = true;
    }
    if (auto* sink = Sink()) sink->OnApnState(kDrxApnNotReachable);
    DRX_LOG(1, kTagNC, "DoAutoConnCheck-OnNetNotReach");
    return;
  }
  // A newer request replaces the one still waiting, so at most one delayed attempt exists.
  delayConnectTimer_.reset();
  if (delaySeconds <= 0) {
    startConnectImpl(changeIP);
    return;
  }
  // The timer callback receives just the object pointer, so the choice of address has to wait in a
  // member.
  delayConnectIsChangeIP_ = changeIP;
  // Marks the wait when there is no link to send on. With a link kept across a change to WiFi the
  // flag stays clear and sending goes on.
  if (!tcpEngine_->isConnected() && !tcpEngine_->isConnecting()) {
    DRX_LOG(6, kTagXX, "_isNetworkDelayConnect:set");
    isNetworkDelayConnect_ = true;
  }
  delayConnectTimer_ = std::make_unique<CDRXTimer>();
  delayConnectTimer_->Start(false, &delayConnectCallback_, std::max(delaySeconds, kShortestDelay));
}

void DRXNetworkMgrModule::DelayThunk(void* self) {
  auto* mgr = static_cast<DRXNetworkMgrModule*>(self);
  // Takes the timer out of the member but keeps it alive until the callback returns, since the
  // connect below may lead to a new delay timer being stored.
  std::unique_ptr<CDRXTimer> fired = std::move(mgr->delayConnectTimer_);
  mgr->startConnectImpl(mgr->delayConnectIsChangeIP_);
}

void DRXNetworkMgrModule::startConnectImpl(bool changeIP) {
  // Tested again because a delay may have passed: a disconnect sets the flag but leaves the delay
  // timer running. The network status below is read anew for the same reason.
  if (isKeepDisconnect_) {
    DRX_LOG(5, kTagXX, "network keep disconnect in impl, return");
    return;
  }
  const int32_t status = NetStatus();
  if (status == kDrxNotReachable) {
    if (auto* sink = Sink()) sink->OnApnState(kDrxApnNotReachable);
    DRX_LOG(1, kTagNC, "DoAutoConnCheck-OnNetNotReach");
    return;
  }
  isNetworkNotStable_ = false;
  isNetworkDelayConnect_ = false;
  bool isStart = false;
  if (isConnectOpTooFrequent(reason_, &isStart)) {
    DRX_LOG(1, kTagNC, "Network connection is too frequent, so return. Net change reason: %s, isStart: %d",
            DrxConnectReasonName(reason_), isStart ? 1 : 0);
    // Reported for the first refusal of a series, so repeated attempts do not flood the sink.
    if (isStart) Report(reason_, kDrxLinkTcp, kDrxConnTooFrequent);
    // Nothing else would retry while the series of refusals lasts: the
    // automatic check ends it.
    if (!autoCheckTimer_) {
      autoCheckTimer_ = std::make_unique<CDRXTimer>();
      autoCheckTimer_->Start(false, &autoCheckCallback_, kAutoCheckSeconds);
    }
    return;
  }
  const int32_t now = Now();
  // Recorded before the two checks below, so requests that find a link already up or being built
  // count towards the limit too. Refused requests are not recorded, which lets the window run out.
  connectOps_[size_t(connectOpPos_)] = {reason_, now};
  connectOpPos_ = (connectOpPos_ + 1) % kRingSize;
  lastConnectOpTime_ = now;
  if (tcpEngine_->isConnected()) {
    DRX_LOG(6, kTagXX, "startConnectImpl: already connected");
    return;
  }
  if (tcpEngine_->isConnecting()) {
    DRX_LOG(6, kTagXX, "startConnectImpl: already connecting");
    return;
  }
  lastConnectReason_ = reason_;
  // Written when a connection is really built, so it names the network the current link was made
  // on. reconnectCheck compares it on a change to WiFi.
  lastConnectNetStatus_ = status;
  if (reason_ == kDrxReasonAppConnect) tcpEngine_->resetConnLog();
  tcpEngine_->buildConnect(DrxConnectReasonName(reason_), reason_, connState_,
                           status == kDrxReachableViaWiFi, changeIP);
}

// 7. Frequency limit.
bool DRXNetworkMgrModule::isConnectOpTooFrequent(int32_t reason, bool* isStart) {
  *isStart = false;
  const int32_t now = Now();
  int32_t limit = kRingSize;
  switch (reason) {
    case kDrxReasonAppDisconnect:
    case kDrxReasonApnNotReachable:
    case kDrxReasonApnReachableNeedVerify:
      // These reasons do not ask for a connection, so they end a running series of refusals.
      isTooFrequent_ = false;
      return false;
    case kDrxReasonApnReachableViaWWAN:
    case kDrxReasonApnReachableViaWIFI:
      // During a series these reasons are refused without a look at the ring. Reasons in the
      // default case, such as the automatic check, go on to the window test and can end the
      // series.
      if (isTooFrequent_) return true;
      limit = 20;
      break;
    case kDrxReasonSocketReset:
    case kDrxReasonSocketWriteError:
    case kDrxReasonSocketReadError:
    case kDrxReasonSocketStreamErrorOccurred:
    case kDrxReasonSocketStreamEndEncountered:
    case kDrxReasonConsecutivePacketTimeout:
    case kDrxReasonServerConnectFull:
    case kDrxReasonConfigPushReconnect:
      if (isTooFrequent_) return true;
      limit = 15;
      break;
    case kDrxReasonInsureConnectCheck:
      if (isTooFrequent_) return true;
      // Senders may ask very often, so their reason also needs a minimum gap since the last
      // recorded attempt. This refusal does not start a series and is not reported as one.
      if (now - lastConnectOpTime_ < kInsureMinSeconds) return true;
      limit = 15;
      break;
    default:
      break;
  }
  const int32_t line = ++gFrequencyLine;
  DRX_LOG(6, kTagFrequency, "f:%d, MaxConnectCnt:%d, TimeInterval:%d, reason:%d", line, limit,
          kFrequencyWindowSeconds, reason);
  DRX_LOG(6, kTagFrequency, "f:%d, _connectOpPos:%d", line, connectOpPos_);
  // The position points at the slot to be written next. If it holds a time, the ring has wrapped
  // and that slot is the oldest record.
  const bool isFullRecord = connectOps_[size_t(connectOpPos_)].time != 0;
  DRX_LOG(6, kTagFrequency, "f:%d, isFullRecord:%d", line, isFullRecord ? 1 : 0);
  int32_t head = 0;
  int32_t headTime = now;
  if (isFullRecord) {
    // Steps back by the limit to the oldest attempt that matters, wrapping round the start of the
    // ring. With an empty ring the head time stays at now and the count is 0, so the attempt is
    // allowed.
    head = (connectOpPos_ - limit + kRingSize) % kRingSize;
    headTime = connectOps_[size_t(head)].time;
  } else if (connectOpPos_ != 0) {
    head = std::max(connectOpPos_ - limit, 0);
    headTime = connectOps_[size_t(head)].time;
  }
  DRX_LOG(6, kTagFrequency, "f:%d, headPos:%d, headTime:%d, tailTime:%d", line, head, headTime, now);
  // If that attempt lies outside the window, fewer than the limit fall inside it. An age exactly
  // equal to the window still counts as inside.
  if (now - headTime > kFrequencyWindowSeconds) {
    isTooFrequent_ = false;
    return false;
  }
  // Before the ring wraps, position 16 with limit 15 gives head 1 and a count of 15, which is
  // refused; position 10 gives head 0 and a count of 10, which passes. Where the head lies behind
  // the wrap, the difference is negative and as an unsigned number becomes huge, so it also
  // reaches the limit.
  if (uint32_t(connectOpPos_ - head) >= uint32_t(limit)) {
    if (!isTooFrequent_) {
      isTooFrequent_ = true;
      *isStart = true;
    }
    return true;
  }
  isTooFrequent_ = false;
  return false;
}

// 8. Starting an HTTP connect.
void DRXNetworkMgrModule::startHttpConnect(bool changeIP) {
  if (isKeepDisconnect_) {
    DRX_LOG(5, kTagXX, "http network keep disconnect, return");
    return;
  }
  const int32_t status = NetStatus();
  if (status == kDrxNotReachable) {
    if (auto* sink = Sink()) sink->OnApnState(kDrxApnNotReachable);
    DRX_LOG(1, kTagNC, "DoAutoConnCheck-OnNetNotReach");
    return;
  }
  // Any state but idle means an attempt or a link exists. There is no frequency limit on this
  // path.
  if (httpEngineEx_->state() != DRXHttpEngineEx::kIdle) {
    DRX_LOG(6, kTagXX, "startHttpConnect: already connected");
    return;
  }
  lastConnectReason_ = reason_;
  lastConnectNetStatus_ = status;
  httpEngineEx_->buildHttpConnect(DrxConnectReasonName(reason_), reason_,
                                  status == kDrxReachableViaWiFi, changeIP);
}

// 9. Sending.
bool DRXNetworkMgrModule::insureConnected() {
  if (isKeepDisconnect_) {
    DRX_LOG(5, kTagXX, "network keep disconnect, return");
    return false;
  }
  const int32_t status = NetStatus();
  if (connMode_ == kDrxConnModeHttp) {
    // True means a link exists or is on its way, not that it is ready. False tells the sender to
    // wait, and a connect is started below if there is a network.
    if (httpEngineEx_->state() != DRXHttpEngineEx::kIdle) return true;
    if (status != kDrxNotReachable) {
      DRX_LOG(5, kTagXX, "http nework need connect, return");
      reconnectCheckHttp(kDrxReasonInsureConnectCheck);
    }
    return false;
  }
  if (isNetworkNotStable_) {
    DRX_LOG(5, kTagXX, "network not stable, return");
    return false;
  }
  if (isNetworkDelayConnect_) {
    DRX_LOG(5, kTagXX, "network delay connect, return");
    return false;
  }
  const DrxIdleMarker& idle = DrxGlobals::shared().idle;
  // Comes before the connected test because a link that was quiet too long is replaced even if it
  // still looks connected. A send at 1000 is too old from 1001 + kIdleLimitSeconds on. The test is
  // skipped before the first send and after a clock change, when the times cannot be compared.
  if (idle.lastSendTime != 0 && idle.clockChanged == 0 &&
      uint32_t(Now()) > idle.lastSendTime + kIdleLimitSeconds) {
    if (status != kDrxNotReachable) {
      DRX_LOG(5, kTagXX, "network need connect, for idle too long, return");
      reconnectCheck(kDrxReasonInsureConnectCheck);
    }
    return false;
  }
  if (tcpEngine_->isConnecting() || tcpEngine_->isConnected()) return true;
  if (status != kDrxNotReachable) {
    DRX_LOG(5, kTagXX, "network need connect, return");
    reconnectCheck(kDrxReasonInsureConnectCheck);
  }
  return false;
}

void DRXNetworkMgrModule::trySendPacket() {
  if (connMode_ == kDrxConnModeHttp) {
    httpEngineEx_->trySendPacket();
    // Sending in HTTP mode also drives the check for a way back to TCP, which ends in
    // TcpCheckOkConnect when it succeeds.
    tcpChecker_->Check();
    return;
  }
  // The queued task may run after this object is gone. The weak token lets it notice that before
  // it touches a member.
  std::weak_ptr<int> alive = alive_;
  DrxRunloop::instance().thread()->perform(
      [this, alive] {
        if (!alive.expired() && tcpEngine_) tcpEngine_->tryWrite();
      },
      false);
}

// 10. Engine events.
void DRXNetworkMgrModule::onConnectStartInternal() {
  if (observer_) observer_->ResetBlockCheck();
}

void DRXNetworkMgrModule::onConnectStart() {
  DRX_LOG(1, kTagNN, "DoAutoConnCheck-OnToConn:%d", connMode_);
  if (observer_) observer_->NotifyToConnect(reason_);
  if (connMode_ == kDrxConnModeTcp) Report(reason_, kDrxLinkTcp, kDrxConnConnecting);
}

void DRXNetworkMgrModule::onConnectEnd(bool ok) {
  if (ok) {
    if (observer_) observer_->NotifyConnectSuccess();
    // A working TCP connection withdraws the fallback, so the next failure does not go to HTTP
    // unless the flag is set again.
    if (CConnModeInfo* info = ModeInfo()) info->setFallbackToHttp(false);
    return;
  }
  if (connMode_ != kDrxConnModeTcp) return;
  if (observer_) observer_->NotifyConnectFail();
  Report(reason_, kDrxLinkTcp, kDrxConnFailed);
  Report(reason_, kDrxLinkTcp, kDrxConnNetUnusable);
  CConnModeInfo* info = ModeInfo();
  const int32_t mode = ModeFromInfo();
  if (mode == kDrxConnModeTcp && info && info->fallbackToHttp()) {
    DRX_LOG(1, kTagXX, "goto http mode");
    // Returns before the automatic check is armed. If HTTP fails as well, onHttpConnectEnd takes
    // care of that.
    reconnectCheckHttp(kDrxReasonModeToHttp);
    return;
  }
  if (mode == kDrxConnModeTcp) DRX_LOG(1, kTagXX, "no to use http");
  if (auto* sink = Sink()) sink->OnPollIpOver(1);
  DoAutoConnCheck_OnConnFail();
}

void DRXNetworkMgrModule::onConnectError(int32_t code) {
  switch (code) {
    // These three share the fixed reset delay and leave isNetworkNotStable_ clear. The other
    // errors below use the configurable delay and set it. Codes not listed cause no reconnect.
    case kTcpErrReset:
    case kTcpErrFrameLength:
    case kTcpErrPingBlocked:
      reconnectCheck(kDrxReasonSocketReset);
      break;
    case kTcpErrStream:
      reconnectCheck(kDrxReasonSocketStreamErrorOccurred);
      break;
    case kTcpErrStreamEnd:
      reconnectCheck(kDrxReasonSocketStreamEndEncountered);
      break;
    case kTcpErrRead:
      reconnectCheck(kDrxReasonSocketReadError);
      break;
    case kTcpErrWrite:
      reconnectCheck(kDrxReasonSocketWriteError);
      break;
    default:
      break;
  }
}

void DRXNetworkMgrModule::onDisConnect() {
  if (connMode_ != kDrxConnModeTcp) return;
  if (observer_) observer_->NotifyDisConnect();
  Report(reason_, kDrxLinkTcp, kDrxConnDisconnected);
  if (auto* sink = Sink()) sink->OnSocketFlow(-1, 0, "");
}

void DRXNetworkMgrModule::onSigleDisConnect() {
  if (connMode_ == kDrxConnModeTcp && observer_) observer_->NotifySigleDisConnect();
}

void DRXNetworkMgrModule::onPreSendData(int32_t socketHandle) {
  if (connMode_ != kDrxConnModeTcp) return;
  if (observer_) observer_->NotifyPreSendData();
  if (auto* sink = Sink()) sink->OnSocketHandle(socketHandle);
  // The sink hears of the connected state here and not in onConnectEnd, which tells the observer
  // alone.
  ReportConnected(kDrxLinkTcp);
}

void DRXNetworkMgrModule::onPreSendDataFail() {
  if (connMode_ == kDrxConnModeTcp && observer_) observer_->NotifyPreSendDataFail();
}

void DRXNetworkMgrModule::onHttpConnectStart() {
  if (connMode_ != kDrxConnModeHttp) return;
  DRX_LOG(1, kTagNN, "DoAutoConnCheck-OnToConn:%d", connMode_);
  if (observer_) observer_->NotifyToConnect(reason_);
  Report(reason_, kDrxLinkHttp, kDrxConnConnecting);
}

void DRXNetworkMgrModule::onHttpConnectEnd(bool ok) {
  if (ok) {
    if (connMode_ != kDrxConnModeHttp) return;
    if (observer_) observer_->NotifyConnectSuccess();
    CConnModeInfo* info = ModeInfo();
    // HTTP serves as a stopgap unless the mode information asks for it, so the return to TCP is
    // armed. Missing mode information counts as not asking.
    if (!(info && info->useHttp())) tcpChecker_->Arm();
    return;
  }
  // The mode went back to TCP while the HTTP attempt was running, so its failure starts a TCP
  // attempt, with the delay and limit of a change to mobile.
  if (connMode_ == kDrxConnModeTcp) {
    reconnectCheck(kDrxReasonApnReachableViaWWAN);
    return;
  }
  if (observer_) observer_->NotifyConnectFail();
  Report(reason_, kDrxLinkHttp, kDrxConnFailed);
  Report(reason_, kDrxLinkHttp, kDrxConnNetUnusable);
  CConnModeInfo* info = ModeInfo();
  // With HTTP chosen on purpose no automatic check follows. A later insureConnected can start the
  // next attempt once the engine is idle.
  if (info && info->useHttp()) return;
  if (auto* sink = Sink()) sink->OnPollIpOver(1);
  DoAutoConnCheck_OnConnFail();
}

void DRXNetworkMgrModule::onHttpDisConnect() {
  if (connMode_ == kDrxConnModeHttp) {
    if (observer_) observer_->NotifyDisConnect();
    Report(reason_, kDrxLinkHttp, kDrxConnDisconnected);
  }
  if (auto* sink = Sink()) sink->OnSocketFlow(-1, 0, "");
}

void DRXNetworkMgrModule::onHttpSigleDisConnect() {
  if (connMode_ == kDrxConnModeHttp && observer_) observer_->NotifySigleDisConnect();
}

void DRXNetworkMgrModule::onHttpPreSendData() {
  if (connMode_ != kDrxConnModeHttp) return;
  if (observer_) observer_->NotifyPreSendData();
  ReportConnected(kDrxLinkHttp);
}

// 11. Automatic connection check.
void DRXNetworkMgrModule::DoAutoConnCheck_OnConnFail() {
  DRX_LOG(1, kTagNN, "DoAutoConnCheck-OnConnFail:%d", connMode_);
  Report(reason_, kDrxLinkTcp, kDrxConnFailed);
  Report(reason_, kDrxLinkTcp, kDrxConnNetUnusable);
  // Replaces a pending check, so the interval counts from the latest failure.
  autoCheckTimer_ = std::make_unique<CDRXTimer>();
  autoCheckTimer_->Start(false, &autoCheckCallback_, kAutoCheckSeconds);
}

void DRXNetworkMgrModule::AutoCheckThunk(void* self) {
  auto* mgr = static_cast<DRXNetworkMgrModule*>(self);
  // Empties the member before the check runs. If the attempt is refused as too frequent,
  // startConnectImpl arms a new timer only when the member is null, and a spent timer left here
  // would end the retries.
  std::unique_ptr<CDRXTimer> fired = std::move(mgr->autoCheckTimer_);
  mgr->DoAutoConnCheckTimeout();
}

void DRXNetworkMgrModule::DoAutoConnCheckTimeout() {
  DRX_LOG(1, kTagNN, "DoAutoConnCheckTimeout");
  OnAutoConnCheckTimeout();
}

void DRXNetworkMgrModule::OnAutoConnCheckTimeout() {
  // Reloads the configured mode, so a temporary fallback to HTTP lasts until this check at the
  // latest.
  connMode_ = ModeFromInfo();
  DRX_LOG(1, kTagNN, "OnAutoConnCheckTimeout:%d", connMode_);
  ModeCheck(kDrxReasonAutoCheckConnect);
}

// 12. Network-change wait, TCP check and quick switch.
void DRXNetworkMgrModule::NetChangeThunk(void* self) {
  auto* mgr = static_cast<DRXNetworkMgrModule*>(self);
  std::unique_ptr<CDRXTimer> fired = std::move(mgr->netChangeTimer_);
  mgr->DoNetChangeTimeout();
}

void DRXNetworkMgrModule::DoNetChangeTimeout() {
  DRX_LOG(1, kTagNN, "DoNetChangeTimeout");
  // This reason clears the old mobile link and connects over TCP without a delay.
  reconnectCheck(kDrxReasonModeToTcp);
}

void DRXNetworkMgrModule::TcpCheckOkConnect() {
  DRX_LOG(1, kTagXX, "TcpCheckOkConnect");
  // The check already leads to a new connection. Left running, this wait would end in
  // DoNetChangeTimeout and tear that connection down again.
  netChangeTimer_.reset();
  ClearHttp();
  reconnectCheck(kDrxReasonTcpCheckToTcp);
}

void DRXNetworkMgrModule::onPacketTimeout() {
  if (!DrxCurrentParams().openQuickHttp || connMode_ != kDrxConnModeTcp) return;
  // Set ahead of the reconnect so that the TCP events raised while the old link closes are
  // ignored, and the observer and sink see no disconnect from a quick switch.
  connMode_ = kDrxConnModeHttp;
  networkChecker_->Start();
  reconnectCheckHttp(kDrxReasonModeToHttp);
}

// 13. Delay configuration.
void DRXNetworkMgrModule::config(const std::string& delayConfig) {
  DRX_LOG(1, kTagNC, "DRXNetworkMgrModule config:%s", delayConfig.c_str());
  // Takes three millisecond values in the order of networkDelay_: "500|200|100" gives 0.5, 0.2 and
  // 0.1 seconds. With fewer than three parts the old delays stay, and further parts are ignored. A
  // part that is not a number reads as 0, which means no delay.
  const auto parts = plat::text::componentsSeparatedByString(delayConfig, "|");
  if (parts.size() < 3) return;
  for (size_t i = 0; i < 3; ++i) networkDelay_[i] = float(std::atoi(parts[i].c_str())) / 1000.0f;
}
