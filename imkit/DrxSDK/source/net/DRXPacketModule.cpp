#include "imkit/DrxSDK/source/net/DRXPacketModule.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/DrxSDK/source/net/CServerListModule.h"
#include "imkit/DrxSDK/source/net/DRXNetworkEnv.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/DRXTcpEngine.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/Clock.h"

namespace {

constexpr const char* kTagPacket = "@PK";
constexpr const char* kTagConn = "@NC";
constexpr const char* kTagNotice = "@NN";
constexpr const char* kTagRetCode = "@UA";
constexpr const char* kTagProxy = "@LO";

constexpr const char* kCmdPushServiceGet = "PushService.get";
constexpr const char* kCmdSendMsg = "MessageSvc.PbSendMsg";
constexpr const char* kCmdQualityPushList = "QualityTestNew.iPhonePushList";
constexpr const char* kCmdYorUpload = "CliLogSvc.YorUpload";
constexpr const char* kVideoPrefix = "VideoSvc.";
constexpr const char* kAccountNone = "0";

// Return codes.
constexpr int32_t kRetOk = 0;
constexpr int32_t kRetOkAlso = -10000;
constexpr int32_t kRetOkStill = -10007;
constexpr int32_t kRetFullHead = -10008;
constexpr int32_t kRetReport = -10101;
constexpr int32_t kRetServerDisconnect = -10102;
constexpr int32_t kRetForceQuit = -10104;
constexpr int32_t kRetForceQuitToo = -10105;
constexpr int32_t kRetServerFull = -302;

constexpr int32_t kMaxResendNum = 5;
constexpr int32_t kShortTimeout = 30;
constexpr int32_t kTimeoutGrace = 5;
constexpr int64_t kSlowCheckMs = 200;
constexpr size_t kBusyQueue = 10;

// The command sets are never destroyed: "drxthread" sends and receives
// until the process ends, also while its statics are being destroyed.
const std::set<std::string>& NoSignatureCommands() {
  static const auto* commands = new std::set<std::string>{
      "Heartbeat.Alive", "Heartbeat.Ping", "Client.CorrectTime", "GrayUinPro.Check",
      "ConfigService.ClientReq", "PhSigLcId.Check", "login.auth", "nalvo.name2uin",
      "nalvo.login", "nalvo.exchange_emp", "nalvo.trans_emp", "nalvo.fastlogin",
      "account.RequestVerifyNalvo_emp", "account.RequestReBindMblNalvo_emp",
      "nalvo64.exchange_emp", "nalvo64.trans_emp", "nalvo64.login", "nalvo64.login_test",
      "nalvo64.trans_emp_test", "nalvo64.name2uin", "ConnAuthSvr.get_app_info_emp",
      "ConnAuthSvr.get_auth_api_list_emp", "ConnAuthSvr.sdk_auth_api_emp",
      "imopen_passthrough.callback_emp", "yor.userdata", "loginfb.register"};
  return *commands;
}

const std::set<std::string>& NoEncryptCommands() {
  static const auto* commands =
      new std::set<std::string>{"Heartbeat.Alive", "Heartbeat.Ping", "Client.CorrectTime"};
  return *commands;
}

// Replies the transport drops without delivering them.
const std::set<std::string>& DroppedReplies() {
  static const auto* commands =
      new std::set<std::string>{"PhSigLcId.Check", "GrayUinPro.Check", "login.auth",
                                "login.chgTok",    "account.reg",      "account.search",
                                "login.getSid"};
  return *commands;
}

int64_t NowMs() { return plat::Clock::current().unixMillis(); }
uint32_t NowSeconds() { return uint32_t(NowMs() / 1000); }

IDRXNetworkMgrInterface* Mgr() { return DrxGlobals::shared().networkMgr; }
AuthModule* Auth() { return DrxGlobals::shared().authModule; }

int32_t NetworkType() {
  if (auto* env = DrxGlobals::shared().netEnv) return env->currentNetWorkType();
  return -1;
}

std::string ExtraField() {
  return BuildExtraField(DRXDeviceInfo::GetCarrierCode(), DRXDeviceInfo::GetBundleVersion());
}

bool KeyCrypt(const std::string& key, DRXCCrypt* crypt) {
  if (key.size() != size_t(DRXCCrypt::kKeyLength)) return false;
  crypt->Init(0, 0);
  crypt->SetKey(reinterpret_cast<const uint8_t*>(key.data()), DRXCCrypt::kKeyLength);
  return true;
}

std::string DefaultKey() {
  const auto key = DRXKeySettings::DefaultTransportKey();
  return key ? std::string(key->begin(), key->end()) : std::string();
}

const char* LinkWord(int32_t linkType, bool send) {
  if (linkType == kDrxLinkHttp) return send ? "send(http)" : "recv(http)";
  return send ? "send" : "recv";
}

}  // namespace

DRXPacketModule::DRXPacketModule() : blockChecker_(this, this) {
  checkCallback_ = {&DRXPacketModule::CheckThunk, this};
  lastCheckTime_ = NowSeconds();
}

DRXPacketModule::~DRXPacketModule() = default;

void DRXPacketModule::CheckThunk(void* self) {
  static_cast<DRXPacketModule*>(self)->OnCheckRequestTimeout();
}

bool DRXPacketModule::IsNeedSignature(const std::string& cmd) {
  return NoSignatureCommands().count(cmd) == 0;
}

bool DRXPacketModule::IsNoEncrypt(const std::string& cmd) {
  return NoEncryptCommands().count(cmd) > 0;
}

int32_t DRXPacketModule::ConnMode() const {
  auto* mgr = Mgr();
  return mgr ? mgr->GetConnMode() : 1;
}

bool DRXPacketModule::HasSigs(const CNetworkRequestSO& request) const {
  if (!IsNeedSignature(request.event.cmd)) return true;
  auto* auth = Auth();
  return auth && auth->FindSigs(request.event.uin.uin) != nullptr;
}

// --- accepting and queueing -------------------------------------------------

void DRXPacketModule::OnAccountReady() {
  if (auto* config = DrxGlobals::shared().configModule) config->SendCorrectTime(false);
  TakeWaitingBack();
}

void DRXPacketModule::DrxSendPacket(const CNetworkRequestSO& request, bool abortWhenNoNet) {
  auto* mgr = Mgr();
  if (abortWhenNoNet && (!mgr || mgr->NetStatus() == 0)) {
    DRX_LOG(1, kTagPacket, "no net, abort:%s", request.event.cmd.c_str());
    OnPacketState(kDrxPacketFailed, kDrxFailNoNetwork, &request, nullptr, false);
    return;
  }
  sendPacketNoCombine(request);
}

void DRXPacketModule::sendPacketNoCombine(const CNetworkRequestSO& source) {
  auto request = std::make_unique<CNetworkRequestSO>(source);
  if (request->timeout <= kShortTimeout) request->timeout += kTimeoutGrace;
  request->retryTimeout = request->timeout;
  const std::string& cmd = request->event.cmd;
  const RegProxyCommands& reg = DrxGlobals::shared().regProxy;
  const int32_t mode = ConnMode();
  if (mode == 1 && reg.IsHttp(cmd)) {
    DRX_LOG(1, kDrxTagGeneral, "send packet error: tcp link --- %s", cmd.c_str());
    OnPacketState(kDrxPacketFailed, kDrxFailWrongLink, request.get(), nullptr, false);
    return;
  }
  if (mode == 2 && reg.IsTcp(cmd)) {
    DRX_LOG(1, kDrxTagGeneral, "send packet error: http link --- %s", cmd.c_str());
    OnPacketState(kDrxPacketFailed, kDrxFailWrongLink, request.get(), nullptr, false);
    return;
  }
  request->sendPriority = std::clamp<int8_t>(request->sendPriority, 0, kDrxPriorityCallerMax);
  request->resendNum = std::clamp<int8_t>(request->resendNum, 0, kMaxResendNum);
  if (cmd.size() > 9 && cmd.compare(0, 9, kVideoPrefix) == 0) {
    request->sendPriority = kDrxPriorityVideo;
  }
  if (auto* mgr = Mgr(); mgr && (mgr->IsTcpConnected() || mgr->IsHttpConnected())) {
    request->sentWhileConnected = true;
  }
  if (IsNeedSignature(cmd) && !HasSigs(*request)) {
    const CNetworkRequestSO& r = *request;
    if (cmd == kCmdSendMsg) {
      DRX_LOG(1, kDrxTagGeneral, "send MessageSvc.PbSendMsg uin:%s, ssocmd:%s, data:%d, seq:%d, timeout:%d",
              r.event.uin.uin.c_str(), cmd.c_str(), int(r.event.data.size()), r.seq, r.timeout);
    }
    DRX_LOG(1, kDrxTagGeneral, "without AuthPacket uin:%s, ssocmd:%s, data:%d, seq:%d, timeout:%d",
            r.event.uin.uin.c_str(), cmd.c_str(), int(r.event.data.size()), r.seq, r.timeout);
    waitSigList_.push_back(std::move(request));
  } else {
    CheckedEnqueue(std::move(request));
  }
  EnsureCheckTimer();
}

void DRXPacketModule::CheckedEnqueue(Request request) {
  if (IsNeedSignature(request->event.cmd) && request->event.uin.uin.empty()) {
    OnPacketState(kDrxPacketFailed, kDrxFailCancelled, request.get(), nullptr, false);
    return;
  }
  Queue(std::move(request));
  TriggerSend();
}

void DRXPacketModule::Queue(Request request) {
  if (request->event.uin.uin.empty()) request->event.uin.uin = kAccountNone;
  const int8_t priority = request->sendPriority;
  auto item = std::make_unique<CSendQueueItem>(std::move(request));
  auto pos = sendQueue_.end();
  while (pos != sendQueue_.begin()) {
    auto before = std::prev(pos);
    if ((*before)->request()->sendPriority >= priority) break;
    pos = before;
  }
  sendQueue_.insert(pos, std::move(item));
}

void DRXPacketModule::Requeue(Request request, int8_t priority) {
  request->seq = NetSeqIdMgr::shared().fixSeq(request->seq);
  request->sendPriority = priority;
  Queue(std::move(request));
  TriggerSend();
}

void DRXPacketModule::SendUrgentPacket(Request request) { Requeue(std::move(request), kDrxPriorityUrgent); }

void DRXPacketModule::ResendPacket(Request request) { Requeue(std::move(request), kDrxPriorityResend); }

void DRXPacketModule::EnsureCheckTimer() {
  if (checkTimer_) return;
  checkTimer_ = std::make_unique<CDRXTimer>();
  checkTimer_->Start(true, &checkCallback_, kCheckIntervalSeconds);
  lastCheckTime_ = NowSeconds();
}

void DRXPacketModule::TriggerSend() {
  if (sendQueue_.empty()) return;
  EnsureCheckTimer();
  auto* mgr = Mgr();
  if (mgr && mgr->insureConnected()) mgr->trySendPacket();
}

void DRXPacketModule::DrxCancelPacket(int32_t seq) {
  auto bySeq = [seq](const auto& entry) { return entry && entry->seq == seq; };
  auto itemSeq = [seq](const Item& item) { return item->request() && item->request()->seq == seq; };
  if (auto it = std::find_if(sendQueue_.begin(), sendQueue_.end(), itemSeq); it != sendQueue_.end()) {
    sendQueue_.erase(it);
    DRX_LOG(1, kDrxTagGeneral, "drx cancel packet,seq:%d", seq);
  }
  for (auto* list : {&waitSigList_, &resendList_}) {
    if (auto it = std::find_if(list->begin(), list->end(), bySeq); it != list->end()) {
      list->erase(it);
      DRX_LOG(1, kDrxTagGeneral, "drx cancel packet,seq:%d", seq);
    }
  }
}

void DRXPacketModule::FailAll(int32_t reason) {
  // Taken out first: a report may lead to new requests.
  std::list<Item> waiting, queued;
  std::list<Request> resend, sigs;
  waiting.swap(waitRespQueue_);
  queued.swap(sendQueue_);
  resend.swap(resendList_);
  sigs.swap(waitSigList_);
  for (auto& item : waiting) OnPacketState(kDrxPacketFailed, reason, item->request(), nullptr, false);
  for (auto& item : queued) OnPacketState(kDrxPacketFailed, reason, item->request(), nullptr, false);
  for (auto& r : resend) OnPacketState(kDrxPacketFailed, reason, r.get(), nullptr, false);
  for (auto& r : sigs) OnPacketState(kDrxPacketFailed, reason, r.get(), nullptr, false);
}

void DRXPacketModule::CancelAllPackets() { FailAll(kDrxFailCancelled); }

void DRXPacketModule::ClearSendQueue() {
  DRX_LOG(1, kTagConn, "==## ClearSendQueue");
  std::list<Item> queued;
  queued.swap(sendQueue_);
  for (auto& item : queued) OnPacketState(kDrxPacketFailed, kDrxFailCancelled, item->request(), nullptr, false);
}

// --- building frames ----------------------------------------------------------

std::vector<const CNetworkRequestSO*> DRXPacketModule::queuedRequests() const {
  std::vector<const CNetworkRequestSO*> out;
  for (const auto& item : sendQueue_) out.push_back(item->request());
  return out;
}

CSendQueueItem* DRXPacketModule::GetPacketToSend() {
  for (auto& item : sendQueue_) {
    if (item->request() && HasSigs(*item->request())) return item.get();
  }
  return nullptr;
}

bool DRXPacketModule::onToSendPacket(int32_t linkType, int32_t* sendId, std::string* frame,
                                     std::string* description, int32_t* seq, std::string* cmd,
                                     int32_t* timeout) {
  for (;;) {
    CSendQueueItem* item = GetPacketToSend();
    if (!item) return false;
    CRequestBase base;
    int32_t failReason = 0;
    if (!CreateRequestBase(linkType, *item, &base, &failReason)) {
      // A request that cannot be sealed fails instead of sending a frame
      // the server cannot open.
      auto it = std::find_if(sendQueue_.begin(), sendQueue_.end(),
                             [item](const Item& i) { return i.get() == item; });
      Item dead = std::move(*it);
      sendQueue_.erase(it);
      OnPacketState(kDrxPacketFailed, failReason, dead->request(), nullptr, false);
      continue;
    }
    CNetworkRequestSO& r = *item->request();
    *frame = base.Serialize();
    item->sendId = nextSendId_++;
    *sendId = item->sendId;
    char text[256];
    std::snprintf(text, sizeof text, "[sso seq:%d, sso cmd:%s, packet size:%d]", r.seq,
                  r.event.cmd.c_str(), int(frame->size()));
    *description = text;
    *seq = r.seq;
    *cmd = r.event.cmd;
    *timeout = r.timeout;
    item->sendTimeMs = NowMs();
    if (r.sendTime == 0) r.sendTime = item->sendTimeMs;
    DRXRDMEventReporter::instance().updateConnAndRecvEvent_PacketTime(r.sendTime, 0);
    const std::string version = DRXDeviceInfo::GetBundleVersion();
    if (!r.msgLogStr.empty()) {
      std::string ip;
      int32_t port = 0;
      if (auto* mgr = Mgr(); mgr && mgr->TcpEngine()) {
        ip = mgr->TcpEngine()->connIP().value_or("");
        port = mgr->TcpEngine()->connPort();
      }
      DRX_LOG(1, kTagPacket,
              "%s|%s|%d|%d|%s|%d|%s, pcmd:%s, seqId:%d, send priority:%d, timeout:%d, answer "
              "flag:%d, resend num:%d, packet size:%d - %s",
              LinkWord(linkType, true), ip.c_str(), port, int(DrxGlobals::shared().appId),
              DRXDeviceInfo::getIMEI().c_str(), r.seq, r.msgLogStr.c_str(), r.event.cmd.c_str(),
              r.seq, r.sendPriority, r.timeout, r.answerFlag, r.resendNum, int(frame->size()),
              version.c_str());
    } else {
      DRX_LOG(1, kTagPacket,
              "%s, pcmd:%s, seqId:%d, send priority:%d, timeout:%d, answer flag:%d, resend "
              "num:%d, packet size:%d - %s",
              LinkWord(linkType, true), r.event.cmd.c_str(), r.seq, r.sendPriority, r.timeout,
              r.answerFlag, r.resendNum, int(frame->size()), version.c_str());
    }
    if (DrxGlobals::shared().regProxy.IsAny(r.event.cmd)) {
      DRX_LOG(1, kTagNotice, "[reg begin]+++++++++++++++++++reg packet in sdk: to send - %s",
              r.event.cmd.c_str());
    }
    return true;
  }
}

bool DRXPacketModule::CreateRequestBase(int32_t linkType, CSendQueueItem& item,
                                        CRequestBase* frame, int32_t* failReason) {
  (void)linkType;
  CNetworkRequestSO& r = *item.request();
  std::string uin = r.event.uin.uin;
  AuthModule* auth = Auth();
  if (uin == kAccountNone && auth && !auth->currentUin().empty()) {
    DRX_LOG(1, kDrxTagGeneral, "drx fix send packet uin, %s:%d:%s - %s", r.event.cmd.c_str(), r.seq,
            uin.c_str(), auth->currentUin().c_str());
    uin = auth->currentUin();
  }
  const int32_t netType = NetworkType();
  if (netType == 0) DRX_LOG(1, kDrxTagGeneral, "FIXME: networkType is NotReachable when sending packet!");
  CRequestContent content(kSsoVersionContent, DrxGlobals::shared().openAppId);
  content.setNetType(uint8_t(netType));
  content.setSeq(r.seq);
  content.setAppId(DrxGlobals::shared().appId);
  content.setCmd(r.event.cmd);
  content.setData(r.event.data);
  const std::string imei = DRXDeviceInfo::getIMEI();
  content.setImei(imei);
  DRX_LOG(1, kDrxTagGeneral, "seqno:%d, imei:%s, trim:%d, protocol:v%d", r.seq, imei.c_str(), 0,
          int(kSsoVersionContent));
  std::string extra;
  if (r.event.cmd == kCmdPushServiceGet) extra = stat_.FormatAndReset();
  content.setExtra(extra + ExtraField());
  content.setCookie(cookie_);
  const bool needSigs = IsNeedSignature(r.event.cmd);
  if (needSigs) {
    const SigInfo* sigs = auth ? auth->FindSigs(uin) : nullptr;
    if (sigs) {
      if (sigs->a2.empty()) DRX_LOG(2, kDrxTagGeneral, "!!!sso pack, A2 is null");
      content.setA2(sigs->a2);
      content.setKsid(sigs->ksid);
    } else {
      DRX_LOG(1, kDrxTagGeneral, "FATAL ERROR:shit, sigs lost, uin:%s, pcmd:%s, seqId:%d", uin.c_str(),
              r.event.cmd.c_str(), r.seq);
    }
  }
  const std::string plain = content.Serialize();
  frame->setVersion(kSsoVersionFrame);
  frame->setEncryptType(kSsoEncryptDefaultKey);
  frame->setUin(r.event.uin.type, uin);
  frame->setSeq(r.seq);
  if (IsNoEncrypt(r.event.cmd)) {
    frame->setEncryptType(kSsoEncryptNone);
    frame->setBody(plain);
    return true;
  }
  return EncodeRequestContentL(frame, plain, needSigs ? 1 : 2, failReason);
}

bool DRXPacketModule::EncodeRequestContentL(CRequestBase* frame, const std::string& plain,
                                            int mode, int32_t* failReason) {
  std::string key;
  if (mode == 1) {
    AuthModule* auth = Auth();
    const SigInfo* sigs = auth ? auth->FindSigs(frame->uin()) : nullptr;
    if (sigs) {
      if (sigs->key.empty()) DRX_LOG(2, kDrxTagGeneral, "!!!sso pack, key is null");
      if (sigs->key.size() != size_t(DRXCCrypt::kKeyLength)) {
        DRX_LOG(1, kDrxTagGeneral, "sso pack, session key of uin:%s is %d bytes, not sent",
                frame->uin().c_str(), int(sigs->key.size()));
        *failReason = kDrxFailSsoError;
        return false;
      }
      frame->setEncryptType(kSsoEncryptSessionKey);
      frame->setTicket(sigs->d2);
      key = sigs->key;
    } else {
      DRX_LOG(1, kDrxTagGeneral, "FATAL ERROR:shit, sigs lost, uin:%s", frame->uin().c_str());
      mode = 2;
    }
  }
  if (mode == 2) {
    frame->setEncryptType(kSsoEncryptDefaultKey);
    frame->setTicket(std::string());
    key = DefaultKey();
  }
  DRXCCrypt crypt;
  if (!KeyCrypt(key, &crypt)) {
    DRX_LOG(1, kDrxTagGeneral, "sso pack, no default key, not sent");
    *failReason = kDrxFailSsoError;
    return false;
  }
  frame->setBody(crypt.Encrypt(plain));
  return true;
}

bool DRXPacketModule::BuildHeartbeatPacket(int32_t seq, std::string* out) const {
  HeartbeatParams params;
  params.seq = seq;
  params.appId = DrxGlobals::shared().appId;
  params.openAppId = DrxGlobals::shared().openAppId;
  params.netType = uint8_t(NetworkType());
  params.imei = DRXDeviceInfo::getIMEI();
  params.extra = ExtraField();
  params.uin = kAccountNone;
  *out = BuildHeartbeatFrame(params);
  return true;
}

void DRXPacketModule::onSendPacketDone(int32_t linkType, int32_t sendId, int32_t totalLength) {
  (void)linkType;
  DrxGlobals::shared().idle.lastSendTime = NowSeconds();
  auto it = std::find_if(sendQueue_.begin(), sendQueue_.end(),
                         [sendId](const Item& i) { return i->sendId == sendId; });
  if (it == sendQueue_.end()) {
    TriggerSend();
    return;
  }
  Item item = std::move(*it);
  sendQueue_.erase(it);
  CNetworkRequestSO& r = *item->request();
  r.totalLength = totalLength;
  if (r.answerFlag & CNetworkRequestSO::kAnswerExpected) {
    waitRespQueue_.push_back(std::move(item));
  } else {
    OnPacketState(kDrxPacketDone, 0, &r, nullptr, false);
  }
  TriggerSend();
}

// --- receiving ------------------------------------------------------------------

std::string DRXPacketModule::DecodeResponseContentL(const CResponseBase& frame) {
  std::string key;
  const SigInfo* sigs = nullptr;
  switch (frame.encryptType()) {
    case kSsoEncryptNone:
      return frame.body();
    case kSsoEncryptDefaultKey:
      key = DefaultKey();
      break;
    case kSsoEncryptSessionKey:
      sigs = Auth() ? Auth()->FindSigs(frame.uin()) : nullptr;
      if (sigs && !sigs->key.empty()) {
        key = sigs->key;
      } else {
        DRX_LOG(2, kDrxTagGeneral, "decode packet, no key of uin:%s", frame.uin().c_str());
      }
      break;
    default:
      DRX_LOG(2, kDrxTagGeneral, "aRspBase.Enc type unknown!");
      return {};
  }
  DRXCCrypt crypt;
  std::string plain;
  if (KeyCrypt(key, &crypt) && crypt.Decrypt(frame.body(), &plain)) return plain;
  DRX_LOG(1, kDrxTagGeneral, "DRX Decrypt result false with newkey");
  if (frame.encryptType() == kSsoEncryptSessionKey && sigs && !sigs->oldKey.empty()) {
    DRX_LOG(1, kDrxTagGeneral, "DRX Decrypt with oldKey");
    DRXCCrypt old;
    if (KeyCrypt(sigs->oldKey, &old) && old.Decrypt(frame.body(), &plain)) return plain;
    DRX_LOG(1, kDrxTagGeneral, "DRX Decrypt result false with oldkey");
  }
  return {};
}

bool DRXPacketModule::CreateNetworkResponseSO(const uint8_t* bytes, int32_t length,
                                              CNetworkResponseSO* out, bool keepCookie) {
  CResponseBase base;
  if (!bytes || length <= 0 ||
      !base.Parse(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)))) {
    DRX_LOG(2, kDrxTagGeneral, "DeSerializeFromDataL error!");
    return false;
  }
  const std::string plain = DecodeResponseContentL(base);
  if (plain.empty()) {
    DRX_LOG(2, kDrxTagGeneral, "data decoded is empty, skip this packet");
    return false;
  }
  CResponseContent content;
  if (!content.Parse(plain)) {
    DRX_LOG(2, kDrxTagGeneral, "DeSerializeFromDataL error!");
    return false;
  }
  if (keepCookie && !content.cookie().empty()) {
    DRX_LOG(7, kDrxTagGeneral, "Cookie length = %d", int(content.cookie().size()));
    if (cookie_.empty()) cookie_ = content.cookie();
  }
  out->seq = content.seq();
  out->retCode = content.retCode();
  out->errMsg = content.errMsg();
  out->event = CNetworkEvent(content.cmd(), CAccountUin(base.uinType(), base.uin()), content.data());
  return true;
}

bool DRXPacketModule::CanParseRespPacket(const uint8_t* bytes, int32_t length) {
  CNetworkResponseSO response;
  if (!CreateNetworkResponseSO(bytes, length, &response, false)) return false;
  DRX_LOG(1, kDrxTagGeneral, "can parse result cmd:%s, seq:%d", response.event.cmd.c_str(), response.seq);
  return true;
}

CNetworkResponseSO DRXPacketModule::parseRespPacket(const uint8_t* bytes, int32_t length) {
  CNetworkResponseSO response;
  if (!CreateNetworkResponseSO(bytes, length, &response, false)) return CNetworkResponseSO();
  DRX_LOG(1, kDrxTagGeneral, "can parse result cmd:%s, seq:%d", response.event.cmd.c_str(), response.seq);
  return response;
}

void DRXPacketModule::onRecvPacket(int32_t linkType, const uint8_t* bytes, int32_t length) {
  CNetworkResponseSO response;
  if (!CreateNetworkResponseSO(bytes, length, &response, true)) {
    DRX_LOG(2, kDrxTagGeneral, "No NetworkResponse object created, return immediately");
    return;
  }
  onRecvPacket(&response, linkType);
  TriggerSend();
}

void DRXPacketModule::onRecvPacket(CNetworkResponseSO* response, int32_t linkType) {
  if (!response) return;
  const std::string cmd = response->event.cmd;
  const bool registered = DrxGlobals::shared().regProxy.IsAny(cmd);
  if (registered) DRX_LOG(1, kTagProxy, "recved - %s", cmd.c_str());
  auto match = std::find_if(waitRespQueue_.begin(), waitRespQueue_.end(), [&](const Item& i) {
    return i->request() && i->request()->seq == response->seq;
  });
  const int64_t now = NowMs();
  int64_t cost = -1;
  if (match != waitRespQueue_.end()) {
    CNetworkRequestSO& r = *(*match)->request();
    cost = now - (*match)->sendTimeMs;
    r.recvTime = now;
    stat_.AddReply((*match)->sendTimeMs, now);
    DRXRDMEventReporter::instance().updateConnAndRecvEvent_PacketTime(r.sendTime, r.recvTime);
    DRXRDMEventReporter::instance().endConnAndRecvEvent(1);
  }
  DRX_LOG(1, kTagPacket, "%s, pcmd:%s, time cost:%d, seqId:%d, uin:%s, retCode:%d, packet size:%d - %s",
          LinkWord(linkType, false), cmd.c_str(), int(cost), response->seq,
          response->event.uin.uin.c_str(), response->retCode, int(response->event.data.size()),
          DRXDeviceInfo::GetBundleVersion().c_str());
  if (registered) {
    DRX_LOG(1, kTagNotice, "[reg end]+++++++++++++++++++reg packet in sdk: recved - %s", cmd.c_str());
  }
  if (cmd == kCmdQualityPushList) return;
  if (cmd == kCmdYorUpload) {
    DRXRDMEventReporter::ClearConnReports();
    return;
  }
  const int32_t code = response->retCode;
  const bool matched = match != waitRespQueue_.end();
  if (code == kRetFullHead) {
    if (matched) {
      Request request = (*match)->TakeRequest();
      waitRespQueue_.erase(match);
      request->needFullHead = true;
      ResendPacket(std::move(request));
    }
    DRX_LOG(1, kDrxTagGeneral, "process complete header required:%d", kRetFullHead);
    return;
  }
  if (code != kRetOk && code != kRetOkAlso && code != kRetOkStill) {
    if (matched) {
      Item item = std::move(*match);
      waitRespQueue_.erase(match);
      OnPacketState(kDrxPacketFailed, kDrxFailSsoError, item->request(), response, false);
    } else {
      OnPacketState(kDrxPacketFailed, kDrxFailSsoError, nullptr, response, false);
    }
    DRX_LOG(1, kDrxTagGeneral, "process sso error code:%d", code);
    HandleSSORetCode(response->event.uin.uin, code, response->errMsg);
    return;
  }
  if (!matched) {
    HandleUnmatched(*response, nullptr);
    return;
  }
  CNetworkRequestSO* waiting = (*match)->request();
  if ((waiting->answerFlag & CNetworkRequestSO::kAnswerSameCommand) && cmd != waiting->event.cmd) {
    HandleUnmatched(*response, waiting);
    return;
  }
  Request request = (*match)->TakeRequest();
  waitRespQueue_.erase(match);
  response->seq = request->seq;
  if (cmd == kCmdCorrectTime) {
    if (auto* config = DrxGlobals::shared().configModule) {
      config->OnConfigPacket(*response, cost < 1 ? 0 : cost, now);
    }
  } else if (DroppedReplies().count(cmd)) {
    // consumed here
  } else if (cmd == kHeartbeatCommand) {
    blockChecker_.onResponse(*response);
  } else {
    OnPacketState(kDrxPacketDone, 0, request.get(), response, false);
  }
}

void DRXPacketModule::HandleUnmatched(const CNetworkResponseSO& response,
                                      const CNetworkRequestSO* request) {
  if (ConnMode() != 1) return;
  auto* config = DrxGlobals::shared().configModule;
  if (response.event.cmd == kCmdConfigPush) {
    if (config && config->OnConfigPacket(response, 0, 0)) return;
  } else if (response.event.cmd == kCmdHelloPush) {
    if (config) config->OnConfigPacket(response, 0, 0);
    return;
  }
  OnPacketState(kDrxPacketDone, 0, request, &response, false);
}

void DRXPacketModule::ResendPacketBySeq(int32_t seq) {
  auto it = std::find_if(waitRespQueue_.begin(), waitRespQueue_.end(),
                         [seq](const Item& i) { return i->request() && i->request()->seq == seq; });
  if (it == waitRespQueue_.end()) return;
  Request request = (*it)->TakeRequest();
  waitRespQueue_.erase(it);
  ResendPacket(std::move(request));
}

// --- reports and return codes ------------------------------------------------------

void DRXPacketModule::OnPacketState(int32_t state, int32_t reason, const CNetworkRequestSO* request,
                                    const CNetworkResponseSO* response, bool sentByHttp) {
  DrxEventSink* sink = DrxGlobals::shared().eventSink;
  if (state == kDrxPacketFailed) {
    if (!request) {
      DRX_LOG(2, kDrxTagGeneral, "this is impossible");
      return;
    }
    if (sink) {
      sink->OnPacketFail(reason, request->event.cmd, request->seq, request->totalLength,
                         request->sendTime, request->recvTime, std::string());
    }
    return;
  }
  if (state != kDrxPacketDone || !sink) return;
  if (response) {
    sink->OnPacketSuccess(response->event.cmd, response->seq, request ? request->totalLength : 0,
                          request ? request->sendTime : 0, request ? request->recvTime : 0,
                          response->event.uin.uin, response->event.data, sentByHttp ? 1 : 0);
  } else if (request) {
    sink->OnPacketSuccess(request->event.cmd, request->seq, request->totalLength, request->sendTime,
                          request->recvTime, std::string(), std::string(), sentByHttp ? 1 : 0);
  }
}

void DRXPacketModule::ReconnectCheck(int32_t reason) {
  auto* mgr = Mgr();
  if (!mgr) return;
  if (mgr->GetConnMode() == 1) {
    mgr->reconnectCheck(reason);
  } else {
    mgr->reconnectCheckHttp(reason);
  }
}

void DRXPacketModule::HandleSSORetCode(const std::string& uin, int32_t code,
                                       const std::string& message) {
  DRX_LOG(1, kTagRetCode, "SSO error code:%d, str:%s", code, message.c_str());
  DrxEventSink* sink = DrxGlobals::shared().eventSink;
  switch (code) {
    case kRetReport:
      if (sink) sink->OnSSOReturn(uin, code, message);
      return;
    case kRetServerDisconnect:
      ReconnectCheck(kDrxReasonServerForceDisconnect);
      if (!message.empty() && sink) sink->OnSSOReturn(uin, code, message);
      return;
    case kRetForceQuit:
    case kRetForceQuitToo:
      // The server ends the session, not the process: the caller is told
      // and can sign out; nothing pending survives, and the link closes.
      DRX_LOG(1, kTagRetCode, "server force quit");
      if (sink) sink->OnSSOReturn(uin, code, message);
      FailAll(kDrxFailSsoError);
      if (auto* mgr = Mgr()) mgr->DrxDisConnect();
      return;
    case -10106:
    case -10103:
    case -10009:
    case -10006:
    case -10005:
    case -10004:
    case -10003:
    case -10001:
      if (sink) sink->OnSSOReturn(uin, code, message);
      FailAll(kDrxFailSsoError);
      return;
    case kRetServerFull:
      ReconnectCheck(kDrxReasonServerConnectFull);
      return;
    default:
      if (sink) sink->OnSSOReturn(uin, code, message);
      return;
  }
}

// --- time-outs -------------------------------------------------------------------------

void DRXPacketModule::OnCheckRequestTimeout() {
  const int64_t startMs = NowMs();
  if (sendQueue_.size() > kBusyQueue) {
    DRX_LOG(5, kDrxTagGeneral, "OnCheckRequestTimeout, too many packets in send queue!!! - %d", int(sendQueue_.size()));
  }
  if (waitRespQueue_.size() > kBusyQueue) {
    DRX_LOG(5, kDrxTagGeneral, "OnCheckRequestTimeout, too many packets in recv queue!!! - %d",
            int(waitRespQueue_.size()));
  }
  const uint32_t now = NowSeconds();
  const int32_t step = std::max<int32_t>(int32_t(now - lastCheckTime_), 5);
  lastCheckTime_ = now;
  const std::string version = DRXDeviceInfo::GetBundleVersion();
  uint32_t slow = 0;
  bool blockCheck = false;

  // Deducts the request's share of this step; true when it expires now.
  auto expires = [&](CNetworkRequestSO& r, int32_t* deducted) {
    *deducted = std::min<int32_t>(int32_t(now - r.createTime), step);
    r.timeout -= *deducted;
    if (r.timeout > 0) return false;
    if (r.resendNum > 0) {
      r.timeout = r.retryTimeout;
      --r.resendNum;
      return false;
    }
    return true;
  };
  auto logExpiry = [&](const char* format, const CNetworkRequestSO& r) {
    DRX_LOG(1, kDrxTagGeneral, format, r.event.cmd.c_str(), r.seq, version.c_str());
  };

  std::vector<std::pair<int32_t, Request>> expired;
  for (auto it = sendQueue_.begin(); it != sendQueue_.end();) {
    int32_t d = 0;
    if (expires(*(*it)->request(), &d)) {
      logExpiry("process request timeout(not sent), pcmd:%s, seqId:%d - %s", *(*it)->request());
      expired.emplace_back(kDrxFailTimeoutNotSent, (*it)->TakeRequest());
      it = sendQueue_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = waitRespQueue_.begin(); it != waitRespQueue_.end();) {
    CNetworkRequestSO& r = *(*it)->request();
    int32_t d = 0;
    const bool gone = expires(r, &d);
    if (r.sentWhileConnected) r.waitSeconds += d;
    if (gone) {
      logExpiry("process request timeout(recv), pcmd:%s, seqId:%d - %s", r);
      if (r.sentWhileConnected) {
        stat_.AddRecvTimeout();
        blockCheck = true;
      }
      expired.emplace_back(kDrxFailTimeoutRecv, (*it)->TakeRequest());
      it = waitRespQueue_.erase(it);
    } else {
      if (r.waitSeconds > kSlowSeconds) ++slow;
      ++it;
    }
  }
  auto walk = [&](std::list<Request>& list, const char* format) {
    for (auto it = list.begin(); it != list.end();) {
      int32_t d = 0;
      if (expires(**it, &d)) {
        logExpiry(format, **it);
        expired.emplace_back(kDrxFailTimeoutNotSent, std::move(*it));
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  };
  walk(resendList_, "process request timeout(to resend), pcmd:%s, seqId:%d - %s");
  walk(waitSigList_, "process request timeout(to send), pcmd:%s, seqId:%d - %s");
  for (auto& [reason, request] : expired) {
    OnPacketState(kDrxPacketFailed, reason, request.get(), nullptr, false);
  }
  if (blockCheck) StartBlockCheck();

  if (sendQueue_.empty() && waitRespQueue_.empty() && resendList_.empty() && waitSigList_.empty()) {
    checkTimer_.reset();
    if (auto* lists = DrxGlobals::shared().serverList; lists && lists->TakeReconnectPending()) {
      ReconnectCheck(kDrxReasonConfigPushReconnect);
    }
    slowPacketCount_ = 0;
  } else {
    slowPacketCount_ = slow;
  }
  TriggerSend();
  const int64_t tookMs = NowMs() - startMs;
  if (tookMs > kSlowCheckMs) DRX_LOG(1, kDrxTagGeneral, "too long!!!!%ld", long(tookMs));
}

// --- connection events -------------------------------------------------------------------

void DRXPacketModule::ResetBlockCheck() {
  slowPacketCount_ = 0;
  blockChecker_.Reset();
}

void DRXPacketModule::NotifyToConnect(int32_t reason) {
  (void)reason;
  DRX_LOG(1, kTagConn, "==## NotifyToConnect");
  auto* mgr = Mgr();
  if (DRXTcpEngine* tcp = mgr ? mgr->TcpEngine() : nullptr) {
    if (AuthModule* auth = Auth(); auth && !auth->historyUins().empty() &&
                                   !auth->historyUins().front().empty()) {
      tcp->setUin(uint32_t(std::strtoul(auth->historyUins().front().c_str(), nullptr, 10)));
    }
    tcp->setAppId(DrxGlobals::shared().appId);
    tcp->setIMEI(DRXDeviceInfo::getIMEI());
  }
  const bool onWifi = mgr && mgr->NetStatus() == 1;
  std::string ssid, bssid;
  if (onWifi) {
    char ssidBuf[64] = {}, bssidBuf[64] = {};
    SSIDMgr::instance().getSSID(ssidBuf, sizeof ssidBuf, bssidBuf, sizeof bssidBuf);
    ssid = ssidBuf;
    bssid = bssidBuf;
  } else {
    ssid = bssid = DRXDeviceInfo::GetCarrierCode();
  }
  if (auto* lists = DrxGlobals::shared().serverList; lists && lists->CheckNetwork(onWifi, ssid, bssid)) {
    if (auto* config = DrxGlobals::shared().configModule) config->RequestHttpServerList(0);
  }
  ResetBlockCheck();
}

void DRXPacketModule::NotifyConnectSuccess() {
  DRX_LOG(1, kTagConn, "==## NotifyConnectSuccess");
  DrxGlobals::shared().idle = DrxIdleMarker();
  if (DrxDataAdapter* cache = DrxGlobals::shared().dataAdapter) cache->setPingSuccess(true);
  stat_.Reset();
  TriggerSend();
}

void DRXPacketModule::NotifyConnectFail() {
  DRX_LOG(1, kTagConn, "==## NotifyConnectFail");
  if (auto* config = DrxGlobals::shared().configModule) config->RequestHttpServerList(3);
}

void DRXPacketModule::MoveQueuesToResend() {
  std::list<Item> waiting, queued;
  waiting.swap(waitRespQueue_);
  queued.swap(sendQueue_);
  for (auto* list : {&waiting, &queued}) {
    for (auto& item : *list) {
      Request request = item->TakeRequest();
      if (request->isNotResend) {
        OnPacketState(kDrxPacketFailed, kDrxFailDisconnected, request.get(), nullptr, false);
      } else {
        resendList_.push_back(std::move(request));
      }
    }
  }
}

void DRXPacketModule::NotifyDisConnect() {
  DRX_LOG(1, kTagConn, "==## NotifyDisConnect");
  DrxGlobals::shared().idle = DrxIdleMarker();
  MoveQueuesToResend();
}

void DRXPacketModule::NotifySigleDisConnect() {
  DRX_LOG(1, kDrxTagGeneral, "sigle dis conn");
  MoveQueuesToResend();
}

void DRXPacketModule::NotifyPreSendData() {
  DRX_LOG(1, kTagConn, "==## NotifyPreSendData");
  cookie_.clear();
  TakeWaitingBack();
}

void DRXPacketModule::NotifyPreSendDataFail() { DRX_LOG(1, kTagConn, "==## NotifyPreSendDataFail"); }

void DRXPacketModule::TakeWaitingBack() {
  std::list<Request> resend;
  resend.swap(resendList_);
  for (auto& request : resend) {
    if (HasSigs(*request)) {
      request->waitSeconds = 0;
      request->sentWhileConnected = false;
      ResendPacket(std::move(request));
    } else {
      resendList_.push_back(std::move(request));
    }
  }
  std::list<Request> sigs;
  sigs.swap(waitSigList_);
  for (auto& request : sigs) {
    if (HasSigs(*request)) {
      CheckedEnqueue(std::move(request));
    } else {
      waitSigList_.push_back(std::move(request));
    }
  }
}

void DRXPacketModule::onDRXNetworkBlockCheckResult(bool blocked) {
  if (!blocked) return;
  auto* mgr = Mgr();
  const int32_t mode = mgr ? mgr->GetConnMode() : 0;
  if (mode == 1) {
    mgr->reconnectCheck(kDrxReasonConsecutivePacketTimeout);
  } else if (mode == 2) {
    mgr->reconnectCheckHttp(kDrxReasonConsecutivePacketTimeout);
  } else {
    DRX_LOG(1, kTagConn, "error:EDRXConnMode_Unknown");
  }
}
