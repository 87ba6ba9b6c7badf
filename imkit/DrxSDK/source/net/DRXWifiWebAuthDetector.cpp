#include "imkit/DrxSDK/source/net/DRXWifiWebAuthDetector.h"

#include <cstring>
#include <memory>

#include "imkit/DrxSDK/source/DrxDataAdapter.h"
#include "imkit/DrxSDK/source/DrxEventSink.h"
#include "imkit/DrxSDK/source/DrxGlobals.h"
#include "imkit/DrxSDK/source/DrxLog.h"
#include "imkit/DrxSDK/source/DrxRunloop.h"
#include "imkit/DrxSDK/source/NetSeqIdMgr.h"
#include "imkit/DrxSDK/source/base/CNetworkRequestSO.h"
#include "imkit/DrxSDK/source/base/DRXFileUtil.h"
#include "imkit/DrxSDK/source/base/DRXKeySettings.h"
#include "imkit/DrxSDK/source/net/DRXPacketModule.h"
#include "imkit/DrxSDK/source/net/DRXRDMEventReporter.h"
#include "imkit/DrxSDK/source/net/SSIDMgr.h"
#include "imkit/DrxSDK/source/net/SsoWire.h"
#include "imkit/DrxSDK/source/service/AuthModule.h"
#include "monitor.pb.h"
#include "platform/BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/MainLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"

namespace {

constexpr const char* kTagWebAuth = "@XX";
constexpr int kWifiNameBuffer = 64;
constexpr const char* kUrlSetting = "wifiTestPageUrl";
constexpr const char* kMarkerSetting = "wifiTestPageMarker";

void OnNetworkThread(std::function<void()> fn) {
  DrxRunloop::instance().thread()->perform(std::move(fn), false);
}

std::string WithR(const std::string& url, uint32_t r) {
  const char joint = url.find('?') == std::string::npos ? '?' : '&';
  return url + joint + "r=" + std::to_string(r);
}

int64_t WallSeconds() { return int64_t(plat::Clock::current().unixSeconds()); }

}  // namespace

// ---- One probe ----

std::shared_ptr<DRXWifiWebAuthDetectorInternal> DRXWifiWebAuthDetectorInternal::initWithDelegate(
    DRXWifiWebAuthDetectorDelegate* delegate, const std::string& ssid, const std::string& url,
    const std::string& marker) {
  std::shared_ptr<DRXWifiWebAuthDetectorInternal> probe(new DRXWifiWebAuthDetectorInternal());
  probe->delegate_ = delegate;
  probe->ssid_ = ssid;
  probe->url_ = url;
  probe->marker_ = marker;
  return probe;
}

int32_t DRXWifiWebAuthDetectorInternal::classify(const std::string& page,
                                                 const std::string& marker) {
  return page.starts_with(marker) ? kResultPage : kResultLoginPage;
}

void DRXWifiWebAuthDetectorInternal::start() {
  std::weak_ptr<DRXWifiWebAuthDetectorInternal> weak = weak_from_this();
  const std::string url = url_;
  // The platform's requests are made and started on the main thread; the
  // answers come back to "drxthread", where the detector lives.
  plat::MainLoop::main().post([weak, url] {
    auto request = plat::net::HttpRequest::requestWithURL(url);
    request->setTimeOutSeconds(kTimeoutSeconds);
    request->addRequestHeader("Cache-Control", "no-cache");
    request->addRequestHeader("Pragma", "no-cache");
    request->setCompletionBlock([weak](plat::net::HttpRequest& r) {
      std::string page(r.responseData().begin(), r.responseData().end());
      OnNetworkThread([weak, page = std::move(page)] {
        auto self = weak.lock();
        if (!self) return;
        self->data_ += page;
        DRX_LOG(1, kTagWebAuth, "wifi web auth detection return:%s", self->data_.c_str());
        self->finish(classify(self->data_, self->marker_));
      });
    });
    request->setFailedBlock([weak](plat::net::HttpRequest& r) {
      const std::string why = r.error() ? r.error()->description : std::string();
      OnNetworkThread([weak, why] {
        auto self = weak.lock();
        if (!self) return;
        DRX_LOG(1, kTagWebAuth, "wifi web auth detection fail:%s", why.c_str());
        self->finish(kResultFailed);
      });
    });
    request->startAsynchronous();
  });
}

void DRXWifiWebAuthDetectorInternal::finish(int32_t result) {
  if (!delegate_) {
    DRX_LOG(1, kTagWebAuth, "no delegate");
    return;
  }
  delegate_->detectorDidFinishWithResult(this, result);
}

// ---- The detector ----

DRXWifiWebAuthDetector& DRXWifiWebAuthDetector::instance() {
  // Lives for the process: probes and timers may still report after the
  // transport ends.
  static DRXWifiWebAuthDetector* detector = new DRXWifiWebAuthDetector();
  return *detector;
}

DRXWifiWebAuthDetector::DRXWifiWebAuthDetector() {
  retryCallback_.callback = &DRXWifiWebAuthDetector::RetryThunk;
  retryCallback_.userData = this;
  plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserverForName(
      plat::ui::kApplicationDidEnterBackgroundNotification, {},
      [this](const plat::Notification&) { applicationDidEnterBackground(); }));
  observers_.push_back(center.addObserverForName(
      plat::ui::kApplicationWillEnterForegroundNotification, {},
      [this](const plat::Notification&) { applicationWillEnterForeground(); }));
  observers_.push_back(center.addObserverForName(
      plat::ui::kApplicationDidFinishLaunchingNotification, {},
      [this](const plat::Notification&) { applicationDidFinishLaunching(); }));
}

std::string DRXWifiWebAuthDetector::testPageUrl() {
  return plat::BuildSettings::shared().string("imServerSets." + DRXKeySettings::ServerSet() +
                                              "." + kUrlSetting);
}

std::string DRXWifiWebAuthDetector::testPageMarker() {
  return plat::BuildSettings::shared().string("imServerSets." + DRXKeySettings::ServerSet() +
                                              "." + kMarkerSetting);
}

void DRXWifiWebAuthDetector::RetryThunk(void* self) {
  static_cast<DRXWifiWebAuthDetector*>(self)->start();
}

std::string DRXWifiWebAuthDetector::CurrentSsid(std::string* bssid) {
  char ssid[kWifiNameBuffer + 1] = {0};
  char bssidText[kWifiNameBuffer + 1] = {0};
  SSIDMgr::instance().getSSID(ssid, kWifiNameBuffer, bssidText, kWifiNameBuffer);
  if (bssid) *bssid = bssidText;
  return ssid;
}

void DRXWifiWebAuthDetector::startDetect() {
  OnNetworkThread([this] { start(); });
}

void DRXWifiWebAuthDetector::start() {
  std::string bssid;
  const std::string ssid = CurrentSsid(&bssid);
  const int64_t now = WallSeconds();
  auto passed = timemap_.find(ssid);
  if (passed != timemap_.end() && now - passed->second <= kPassedKeepSeconds) {
    DRX_LOG(5, kTagWebAuth, "ssid:%s, bssid:%s, last time:%ld, now:%ld", ssid.c_str(),
            bssid.c_str(), long(passed->second), long(now));
    return;
  }
  if (inprogress_.count(ssid)) {
    DRX_LOG(1, kTagWebAuth, "in progress");
    return;
  }
  const std::string url = testPageUrl();
  const std::string marker = testPageMarker();
  if (url.empty() || marker.empty()) {
    DRX_LOG(5, kTagWebAuth, "no test page, no detection");
    return;
  }
  uint32_t r = 0;
  plat::Crypto::randomBytes(&r, sizeof r);
  r &= 0x7fffffff;
  DRXWifiWebAuthDetectorItem& item = inprogress_[ssid];
  item.detector1 = DRXWifiWebAuthDetectorInternal::initWithDelegate(this, ssid, WithR(url, r), marker);
  item.detector2 =
      DRXWifiWebAuthDetectorInternal::initWithDelegate(this, ssid, WithR(url, r + 1), marker);
  item.lastResult = 0;
  // Started from copies: a probe that fails at once clears its slot.
  auto first = item.detector1;
  auto second = item.detector2;
  first->start();
  second->start();
}

void DRXWifiWebAuthDetector::detectorDidFinishWithResult(DRXWifiWebAuthDetectorInternal* detector,
                                                         int32_t result) {
  DRX_LOG(5, kTagWebAuth, "detector result:%d", int(result));
  const std::string probeSsid = detector->ssid();
  auto found = inprogress_.find(probeSsid);
  if (found == inprogress_.end()) return;
  DRXWifiWebAuthDetectorItem& item = found->second;
  if (item.detector1.get() == detector) item.detector1.reset();
  if (item.detector2.get() == detector) item.detector2.reset();
  if (item.detector1 || item.detector2) {
    item.lastResult = result;
    return;
  }
  const int32_t first = item.lastResult;
  inprogress_.erase(found);
  const std::string current = CurrentSsid(nullptr);
  if (current != probeSsid) {
    DRX_LOG(5, kTagWebAuth, "started with ssid:%s, current ssid:%s", probeSsid.c_str(),
            current.c_str());
    return;
  }
  if (result == DRXWifiWebAuthDetectorInternal::kResultPage) {
    timemap_[probeSsid] = WallSeconds();
    restartCount_ = kRestarts;
    DRX_LOG(5, kTagWebAuth, "ssid:%s detect ok", probeSsid.c_str());
    return;
  }
  DRX_LOG(5, kTagWebAuth, "first:%d, second:%d", int(first), int(result));
  DrxGlobals& g = DrxGlobals::shared();
  DrxDataAdapter* const cache = g.dataAdapter.load();
  DrxEventSink* const sink = g.eventSink.load();
  if (cache && cache->isPingSuccess()) {
    DRX_LOG(1, kTagWebAuth, "already connected");
    return;
  }
  if (first == DRXWifiWebAuthDetectorInternal::kResultLoginPage &&
      result == DRXWifiWebAuthDetectorInternal::kResultLoginPage) {
    if (sink) sink->OnNetworkState(kReasonNeedAuth, kLinkTcp, kStateNeedAuth, "", 0, 0);
    restartCount_ = kRestarts;
    return;
  }
  if (restartCount_ < 1) {
    DRX_LOG(5, kTagWebAuth, "must be error");
    if (sink) {
      sink->OnNetworkState(kReasonNotUsable, kLinkTcp, kStateNotUsable, "", 0, 0);
    }
    // The next detection of this network starts with every retry again.
    restartCount_ = kRestarts;
    return;
  }
  DRX_LOG(5, kTagWebAuth, "error, detect later");
  retryTimer_.Start(false, &retryCallback_, kRetrySeconds);
  --restartCount_;
}

std::vector<std::shared_ptr<DRXWifiWebAuthDetectorInternal>> DRXWifiWebAuthDetector::probes(
    const std::string& ssid) const {
  std::vector<std::shared_ptr<DRXWifiWebAuthDetectorInternal>> out;
  auto found = inprogress_.find(ssid);
  if (found == inprogress_.end()) return out;
  if (found->second.detector1) out.push_back(found->second.detector1);
  if (found->second.detector2) out.push_back(found->second.detector2);
  return out;
}

void DRXWifiWebAuthDetector::onReportConn() {
  const std::string path = DRXFileUtil::GetConnReportPath();
  DRX_LOG(5, kTagWebAuth, "get ConnReportPath|%s", path.c_str());
  size_t pieces = 0;
  const std::vector<Corvane::Yor::Monitor::Request_Conn> records =
      DRXRDMEventReporter::ReadConnReports(&pieces);
  // Nothing stored (or nothing that reads): no report to send.
  if (records.empty()) return;
  Corvane::Yor::Monitor::Request report;
  report.set_seq(uint32_t(NetSeqIdMgr::shared().NextNetSeq()));
  for (const auto& record : records) *report.add_conn() = record;
  const std::string bytes = report.SerializeAsString();
  DrxGlobals& g = DrxGlobals::shared();
  if (!g.packetModule) return;
  auto request = std::make_unique<CNetworkRequestSO>();
  request->seq = NetSeqIdMgr::shared().NextNetSeq();
  request->event.cmd = kCmdConnReport;
  ssowire::SsoWriter(request->event.data).string32(bytes);
  request->event.uin = CAccountUin(CAccountUin::kDefaultType,
                                   g.authModule ? g.authModule->currentUin() : std::string());
  request->answerFlag = 0;
  g.packetModule->ResendPacket(std::move(request));
  if (pieces > size_t(kMoreThanOneBatch)) DRXRDMEventReporter::ClearConnReports();
}

void DRXWifiWebAuthDetector::applicationDidEnterBackground() {
  foreground_ = false;
  DRXRDMEventReporter::setForeground(false);
  OnNetworkThread([this] { onReportConn(); });
}

void DRXWifiWebAuthDetector::applicationWillEnterForeground() {
  DrxRunloop::instance().setIsTerminal(false);
  foreground_ = true;
  DRXRDMEventReporter::setForeground(true);
  DRX_LOG(1, kTagWebAuth, "willEnterForeground: start detect");
  startDetectSoon();
}

void DRXWifiWebAuthDetector::applicationDidFinishLaunching() {
  foreground_ = true;
  DRXRDMEventReporter::setForeground(true);
  DRX_LOG(1, kTagWebAuth, "didFinishLaunching: start detect");
  startDetectSoon();
}

void DRXWifiWebAuthDetector::startDetectSoon() {
  // A later notice replaces a start that has not run yet.
  plat::MainLoop& loop = plat::MainLoop::main();
  loop.cancel(launchTimer_.exchange(0));
  launchTimer_ = loop.postDelayed(plat::seconds(kLaunchDelaySeconds), [this] {
    launchTimer_ = 0;
    startDetect();
  });
}

void DRXWifiWebAuthDetector::resetForTesting() {
  plat::MainLoop::main().cancel(launchTimer_.exchange(0));
  retryTimer_.Stop();
  for (auto& [ssid, item] : inprogress_) {
    (void)ssid;
    if (item.detector1) item.detector1->clearDelegate();
    if (item.detector2) item.detector2->clearDelegate();
  }
  inprogress_.clear();
  timemap_.clear();
  restartCount_ = kRestarts;
  foreground_ = false;
}
