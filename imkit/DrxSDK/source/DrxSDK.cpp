#include "imkit/DrxSDK/source/DrxSDK.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdlib>

#include "imkit/DrxSDK/source/DrxAdapter.h"
#include "imkit/DrxSDK/source/DrxDict.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/DrxSafeRunloop.h"
#include "imkit/DrxSDK/source/base/DRXCCrypt.h"
#include "imkit/DrxSDK/source/base/DRXDeviceInfo.h"
#include "imkit/DrxSDK/source/net/CConnModeInfo.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/IDRXNetworkMgrInterface.h"
#include "imkit/DrxSDK/source/service/CConfigModule.h"
#include "platform/Crypto.h"
#include "platform/MainLoop.h"

namespace {

constexpr int32_t kConnStateForeground = 1;
constexpr int32_t kConnStateBackground = 2;
constexpr int32_t kServerListRefresh = 2;

std::atomic<DrxSDK*>& Shared() {
  static std::atomic<DrxSDK*> shared{nullptr};
  return shared;
}

IDRXNetworkMgrInterface* Mgr() { return DrxGlobals::shared().networkMgr; }

int32_t ConnState() {
  auto* mgr = Mgr();
  return mgr ? mgr->GetConnState() : 0;
}

// A decimal text as an unsigned number; 0 when it is no number.
uint32_t Unsigned(const std::string& text) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  return end && end != text.c_str() && *end == '\0' ? uint32_t(v) : 0;
}

}  // namespace

DrxSDK* DrxSDK::sharedInstance() { return Shared().load(); }

DrxSDK::DrxSDK(int32_t appId, DrxSDKCallbackProtocol* callback)
    : pAPPID_(appId), callback_(callback) {
  initDRXSDK();
  Shared().store(this);
}

DrxSDK::~DrxSDK() {
  alive_->store(false);
  if (Shared().load() == this) Shared().store(nullptr);
  // The modules live on "drxthread": they end there. The connection
  // reports still waiting in memory go to their file.
  OnDrx([this] {
    adapter_.reset();
    DRXRDMEventReporter::instance().Flush();
  }, true);
}

void DrxSDK::OnDrx(std::function<void()> fn, bool wait) {
  DrxRunloop::instance().thread()->perform(std::move(fn), wait);
}

void DrxSDK::MainFirst(std::function<void()> fn, bool wait) {
  if (plat::isMainThread()) {
    OnDrx(std::move(fn), wait);
  } else {
    plat::postToMain([fn = std::move(fn), wait] { OnDrx(fn, wait); });
  }
}

void DrxSDK::initDRXSDK() {
  if (!plat::isMainThread()) {
    // Start-up belongs to the main thread; the caller waits for it there.
    std::mutex done;
    std::condition_variable cv;
    bool finished = false;
    plat::postToMain([&] {
      initDRXSDK();
      std::lock_guard<std::mutex> lock(done);
      finished = true;
      cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done);
    cv.wait(lock, [&] { return finished; });
    return;
  }
  DrxRunloop::instance();
  DrxSafeRunloop::instance();
  int32_t firstAppSeq = 0;
  adapter_ = std::make_unique<DrxAdapter>(uint32_t(pAPPID_), callback_, &firstAppSeq);
  {
    std::lock_guard<std::mutex> lock(seqLock_);
    appSeqId_ = firstAppSeq;
  }
  OnDrx([this] { adapter_->doInitImpl(); }, true);
}

DrxDataAdapter& DrxSDK::cache() const { return adapter_->dataAdapter(); }

int32_t DrxSDK::getNextAppSeqId() {
  std::lock_guard<std::mutex> lock(seqLock_);
  return ++appSeqId_;
}

int32_t DrxSDK::sendPacket(const Json::Value& packet) {
  Json::Value copy = packet.isObject() ? packet : Json::Value(Json::objectValue);
  int32_t seq = 0;
  if (copy.isMember("seqId")) {
    seq = int32_t(DrxDictInt(copy, "seqId"));
  } else {
    seq = getNextAppSeqId();
    copy["seqId"] = std::to_string(seq);
  }
  if (plat::isMainThread()) {
    DrxAdapter* adapter = adapter_.get();
    OnDrx([adapter, copy] { adapter->sendPacketImpl(copy); }, false);
  } else {
    plat::postToMain([this, alive = alive_, copy] {
      if (alive->load()) sendPacket(copy);
    });
  }
  return seq;
}

void DrxSDK::cancelPacket(const Json::Value& info) {
  const int32_t seq = int32_t(DrxDictInt(info, "seqId"));
  OnDrx([seq] { DrxGlobals::shared().packetModule->DrxCancelPacket(seq); }, false);
}

void DrxSDK::clearSendQueue() {
  OnDrx([] { DrxGlobals::shared().packetModule->ClearSendQueue(); }, false);
}

int32_t DrxSDK::getBlockPakcetCount() {
  // Carried back as decimal text, as the framework's waiting calls answer.
  std::string ret;
  OnDrx([&ret] { ret = std::to_string(DrxGlobals::shared().packetModule->GetSlowPacketCount()); },
        true);
  return int32_t(std::strtol(ret.c_str(), nullptr, 10));
}

void DrxSDK::notifyPreLogin(const Json::Value& info) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, info] { a->notifyPreLoginImpl(info); }, false);
}

void DrxSDK::notifyLoginSuccess(const Json::Value& info) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, info] { a->notifyLoginSuccessImpl(info); }, false);
}

void DrxSDK::notifyRefreshSigs(const Json::Value& info) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, info] { a->notifyRefreshSigsImpl(info); }, false);
}

void DrxSDK::notifyClearSigs(const Json::Value& info) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, info] { a->notifyClearSigsImpl(info); }, false);
}

void DrxSDK::notifyLogout(const Json::Value&) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a] { a->notifyLogoutImpl(); }, false);
}

void DrxSDK::assignAuthForQuickReply(const Json::Value& info) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, info] { a->assignAuthForQuickReplyImpl(info); }, true);
}

void DrxSDK::connect() {
  MainFirst([] { if (auto* m = Mgr()) m->DrxConnect(false); }, false);
}

void DrxSDK::disconnect() {
  MainFirst([] { if (auto* m = Mgr()) m->DrxDisConnect(); }, true);
}

void DrxSDK::switchIPConnect() {
  MainFirst([] {
    if (auto* m = Mgr(); m && ConnState() != kConnStateBackground) m->DrxSwitchIPConnect();
  }, true);
}

void DrxSDK::bgConnect() {
  MainFirst([] {
    if (auto* m = Mgr(); m && ConnState() != kConnStateForeground) m->DrxConnect(true);
  }, true);
}

void DrxSDK::bgDisconnect() {
  MainFirst([] {
    if (auto* m = Mgr(); m && ConnState() != kConnStateForeground) m->DrxDisConnect();
  }, true);
}

void DrxSDK::switchHttpConn(const Json::Value& info) {
  const int32_t isHttp = int32_t(DrxDictInt(info, "isHttp"));
  OnDrx([isHttp] {
    DRX_LOG(1, kDrxTagGeneral, "switchHttpConnImpl,isHttp:%d", isHttp);
    if (auto* modes = DrxGlobals::shared().connModeInfo) modes->setUseHttp(isHttp != 0);
    if (auto* m = Mgr()) {
      m->DrxDisConnect();
      m->DrxConnect(false);
    }
  }, false);
}

void DrxSDK::assignSSOSvr(const std::string& host, int32_t port, int32_t protocol) {
  OnDrx([host, port, protocol] {
    if (auto* config = DrxGlobals::shared().configModule) config->SetSsoServer(host, port, protocol);
  }, true);
}

void DrxSDK::refreshSSOServerList() {
  OnDrx([] {
    if (auto* config = DrxGlobals::shared().configModule) {
      config->RequestHttpServerList(kServerListRefresh);
    }
  }, false);
}

void DrxSDK::updateDRXParam(const Json::Value& params) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, params] { a->updateDRXParamImpl(params); }, false);
}

void DrxSDK::updateRegProxyInDRX(const Json::Value& commands) {
  DrxAdapter* a = adapter_.get();
  OnDrx([a, commands] { a->updateRegProxyInDRXImpl(commands); }, false);
}

void DrxSDK::setLanguageLCID(const std::string& lcid) {
  OnDrx([lcid] {
    const uint32_t v = Unsigned(lcid);
    DRX_LOG(1, kDrxTagGeneral, "setLanguageLCIDImpl,lcid:%u", v);
    if (v != 0) DrxGlobals::shared().languageId = uint16_t(v);
  }, false);
}

void DrxSDK::setOpenAppid(const std::string& appid) {
  OnDrx([appid] {
    const uint32_t v = Unsigned(appid);
    DRX_LOG(1, kDrxTagGeneral, "setOpenAppid,lcid:%u", v);
    if (v != 0) DrxGlobals::shared().openAppId = v;
  }, false);
}

std::optional<std::string> DrxSDK::getClientSecurity(const Json::Value& info) {
  const std::string uin = DrxDictStr(info, "uin");
  const std::string a2 = DrxDictStr(info, "a2");
  if (uin.empty() || a2.empty()) {
    DRX_LOG(1, kDrxTagGeneral, "getClientSecurityImpl,param error,uin len:%d, a2 len:%d", int(uin.size()),
            int(a2.size()));
    return std::nullopt;
  }
  const std::string h1 = plat::Crypto::hex(DRXCCrypt::Md5(uin));
  return plat::Crypto::hex(DRXCCrypt::Md5(h1 + uin));
}

std::string DrxSDK::getIMEI() {
  std::string ret;
  OnDrx([&ret] { ret = DRXDeviceInfo::getIMEI(); }, true);
  return ret;
}

void DrxSDK::setExternalIMEI(const std::string& imei) {
  OnDrx([imei] { DRXDeviceInfo::setExternalIMEI(imei); }, true);
}

std::string DrxSDK::getIMSI() { return DRXDeviceInfo::GetCarrierCode(); }

std::string DrxSDK::GetClientIP() {
  std::string ret;
  OnDrx([&ret] { if (auto* m = Mgr()) ret = m->GetClientIP(); }, true);
  return ret;
}

void DrxSDK::reportConnCost() { DRXRDMEventReporter::ClearConnReports(); }

bool DrxSDK::checkDRXHistorySigs(const std::string& account, Json::Value* sigs) {
  OnDrx([&] {
    if (!account.empty() && sigs && (sigs->isObject() || sigs->isNull())) {
      (*sigs)["account"] = account;
      (*sigs)["ret"] = "0";
    }
  }, true);
  return false;
}

std::optional<Json::Value> DrxSDK::SSOPack(const Json::Value& info) {
  const int32_t seq = getNextAppSeqId();
  OnDrx([&info, seq] {
    Json::Value copy = info;
    copy["seqId"] = std::to_string(seq);
    if (DrxDictStr(copy, "cmd").empty() || DrxDictStr(copy, "data").empty()) {
      DRX_LOG(1, kDrxTagGeneral, "SSOPackImpl, param error: cmd or data is nil");
    }
  }, true);
  return std::nullopt;
}

std::optional<Json::Value> DrxSDK::SSOUnpack(const Json::Value& info) {
  OnDrx([&info] {
    if (DrxDictStr(info, "packetStreamData").empty()) DRX_LOG(1, kDrxTagGeneral, "SSOUnpackImpl,param error");
  }, true);
  return std::nullopt;
}
