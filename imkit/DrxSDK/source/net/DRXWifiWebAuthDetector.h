// DRXWifiWebAuthDetector: finds WiFi networks that demand a web login
// before they let traffic through. It fetches the deployment's test page
// twice at once; when both fetches return something that does not begin
// with the page's marker text, the network is reported upward as needing
// web authentication (state 7); fetches that keep failing are retried
// three times, 5 s apart, before the network counts as not usable (state
// 6). A network that passed is not tested again for two hours. Detection
// runs 1 s after launch and after each return to the foreground, and when
// the network environment sees WiFi or no network.
//
// The same object uploads the transport's connection reports
// ("CliLogSvc.YorUpload") each time the application goes to the
// background.
//
// Without the server set's settings "wifiTestPageUrl" and
// "wifiTestPageMarker" it probes nothing. Process-wide; its state is kept
// on "drxthread", the application notifications only set flags and
// schedule work.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imkit/DrxSDK/source/base/CDRXTimer.h"
#include "platform/MainLoop.h"
#include "platform/NotificationCenter.h"

class DRXWifiWebAuthDetectorInternal;

class DRXWifiWebAuthDetectorDelegate {
 public:
  virtual ~DRXWifiWebAuthDetectorDelegate() = default;
  virtual void detectorDidFinishWithResult(DRXWifiWebAuthDetectorInternal* detector,
                                           int32_t result) = 0;
};

// One probe: a GET of the test page that bypasses caches, 30 s time-out.
// Reports on "drxthread".
class DRXWifiWebAuthDetectorInternal
    : public std::enable_shared_from_this<DRXWifiWebAuthDetectorInternal> {
 public:
  static constexpr int32_t kResultPage = 0;       // the test page
  static constexpr int32_t kResultLoginPage = 1;  // something else arrived
  static constexpr int32_t kResultFailed = 3;     // nothing arrived
  static constexpr double kTimeoutSeconds = 30;

  static std::shared_ptr<DRXWifiWebAuthDetectorInternal> initWithDelegate(
      DRXWifiWebAuthDetectorDelegate* delegate, const std::string& ssid, const std::string& url,
      const std::string& marker);
  void start();
  const std::string& ssid() const { return ssid_; }
  const std::string& url() const { return url_; }
  // Forgets the delegate: a later answer is only logged.
  void clearDelegate() { delegate_ = nullptr; }

  // 0 when the page begins with the marker, 1 otherwise.
  static int32_t classify(const std::string& page, const std::string& marker);

 private:
  DRXWifiWebAuthDetectorInternal() = default;
  void finish(int32_t result);
  std::string data_;
  DRXWifiWebAuthDetectorDelegate* delegate_ = nullptr;
  std::string ssid_;
  std::string url_;
  std::string marker_;
};

struct DRXWifiWebAuthDetectorItem {
  std::shared_ptr<DRXWifiWebAuthDetectorInternal> detector1;
  std::shared_ptr<DRXWifiWebAuthDetectorInternal> detector2;
  int32_t lastResult = 0;
};

class DRXWifiWebAuthDetector : public DRXWifiWebAuthDetectorDelegate {
 public:
  static constexpr int32_t kRestarts = 3;
  static constexpr int64_t kPassedKeepSeconds = 7199;
  static constexpr double kLaunchDelaySeconds = 1;
  static constexpr double kRetrySeconds = 5;
  static constexpr int32_t kMoreThanOneBatch = 20;
  static constexpr int32_t kReasonNeedAuth = 14;
  static constexpr int32_t kReasonNotUsable = 11;
  static constexpr int32_t kStateNeedAuth = 7;
  static constexpr int32_t kStateNotUsable = 6;
  static constexpr int32_t kLinkTcp = 1;
  static constexpr const char* kCmdConnReport = "CliLogSvc.YorUpload";

  static DRXWifiWebAuthDetector& instance();

  // `start` on "drxthread", not waiting.
  void startDetect();
  // On "drxthread".
  void start();
  void onReportConn();
  void detectorDidFinishWithResult(DRXWifiWebAuthDetectorInternal* detector,
                                   int32_t result) override;

  // The application notifications (main thread).
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void applicationDidFinishLaunching();

  // The deployment's test page and its marker ("" when not set).
  static std::string testPageUrl();
  static std::string testPageMarker();

  // Read on "drxthread".
  bool inProgress(const std::string& ssid) const { return inprogress_.count(ssid) > 0; }
  const std::map<std::string, int64_t>& timemap() const { return timemap_; }
  int32_t restartCount() const { return restartCount_; }
  bool foreground() const { return foreground_.load(); }
  // The probes of the detection under way for `ssid`, still running.
  std::vector<std::shared_ptr<DRXWifiWebAuthDetectorInternal>> probes(const std::string& ssid) const;

  // Forgets every detection, time and flag (on "drxthread").
  void resetForTesting();

 private:
  DRXWifiWebAuthDetector();
  static std::string CurrentSsid(std::string* bssid);
  static void RetryThunk(void* self);
  // `startDetect` 1 s later, on the main loop.
  void startDetectSoon();

  std::map<std::string, int64_t> timemap_;
  std::map<std::string, DRXWifiWebAuthDetectorItem> inprogress_;
  int32_t restartCount_ = kRestarts;
  std::atomic<bool> foreground_{false};
  CDRXTimer retryTimer_;  // the next try of a failing detection
  TTimerCallBack retryCallback_;
  std::vector<plat::ObserverToken> observers_;
  std::atomic<plat::TimerId> launchTimer_{0};
};
