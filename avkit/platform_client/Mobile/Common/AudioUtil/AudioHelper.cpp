#include "avkit/platform_client/Mobile/Common/AudioUtil/AudioHelper.h"

#include <vector>

#include "platform/AudioSession.h"
#include "platform/ConsoleLog.h"

const char* const AudioHelper::kPluggInHeadSet = "PluggInHeadSet";
const char* const AudioHelper::kUnPluggingHeadset = "UnPluggingHeadset";
const char* const AudioHelper::kLostMicroPhone = "LostMicroPhone";

namespace {

const char* YesNo(bool v) { return v ? "YES" : "NO"; }

long Status(bool ok) { return ok ? 0L : -1L; }

struct CategoryName {
  const char* const* category;
  const char* name;
};

// The session's categories by the names of their constants.
const CategoryName kCategoryNames[] = {
    {&plat::kAudioSessionCategoryAmbient, "kAudioSessionCategory_AmbientSound"},
    {&plat::kAudioSessionCategoryPlayback, "kAudioSessionCategory_MediaPlayback"},
    {&plat::kAudioSessionCategoryPlayAndRecord, "kAudioSessionCategory_PlayAndRecord"},
    {&plat::kAudioSessionCategoryRecord, "kAudioSessionCategory_RecordAudio"},
    {&plat::kAudioSessionCategorySoloAmbient, "kAudioSessionCategory_SoloAmbientSound"},
};

}  // namespace

AudioHelper::~AudioHelper() {
  if (listener_.isValid()) plat::NotificationCenter::defaultCenter().removeObserver(listener_);
}

bool AudioHelper::hasMicphone() const { return plat::AudioSession::sharedInstance().isInputAvailable(); }

std::string AudioHelper::currentRouteName() {
  const plat::AudioSession& session = plat::AudioSession::sharedInstance();
  std::vector<std::string> ports = session.currentOutputs();
  for (const std::string& input : session.currentInputs()) ports.push_back(input);
  std::string name;
  for (const std::string& port : ports) name += (name.empty() ? "" : "And") + port;
  return name;
}

bool AudioHelper::hasHeadset() {
  const std::string route = currentRouteName();
  if (route.empty()) {
    plat::ConsoleLog::log("AudioRoute: SILENT, do nothing!");
    return false;
  }
  plat::ConsoleLog::logf("AudioRoute: %s", route.c_str());
  return route.find("Headphone") != std::string::npos || route.find("Headset") != std::string::npos;
}

void AudioHelper::setHeadSet() {
  const bool ok = plat::AudioSession::sharedInstance().overrideOutputAudioPort(plat::AudioSessionPortOverride::None);
  plat::ConsoleLog::logf("setHeadSet error %ld .", Status(ok));
}

void AudioHelper::setSpeaker() {
  const bool ok =
      plat::AudioSession::sharedInstance().overrideOutputAudioPort(plat::AudioSessionPortOverride::Speaker);
  plat::ConsoleLog::logf("setSpeaker error %ld .", Status(ok));
}

void AudioHelper::resetOutputTarget() {
  const bool headset = hasHeadset();
  plat::ConsoleLog::logf("Will Set output target is_headset = %s .", YesNo(headset));
  if (headset) {
    setHeadSet();
  } else {
    setSpeaker();
  }
}

bool AudioHelper::checkAndPrepareCategoryForRecording() {
  recording_ = true;
  const bool microphone = hasMicphone();
  plat::ConsoleLog::logf("Will Set category for recording! hasMicophone = %s", YesNo(microphone));
  if (microphone) plat::AudioSession::sharedInstance().setCategory(plat::kAudioSessionCategoryPlayAndRecord);
  resetOutputTarget();
  return microphone;
}

void AudioHelper::resetCategory() {
  if (recording_) return;
  plat::ConsoleLog::log("Will Set category to static value = udioSessionCategoryPlayback!");
  plat::AudioSession::sharedInstance().setCategory(plat::kAudioSessionCategoryPlayback);
}

void AudioHelper::resetSettings() {
  resetOutputTarget();
  resetCategory();
  if (!plat::AudioSession::sharedInstance().setActive(true)) plat::ConsoleLog::log("Reset audio session settings failed!");
}

void AudioHelper::cleanUpForEndRecording() {
  recording_ = false;
  resetSettings();
}

void AudioHelper::printCurrentCategory() const { printCategory(plat::AudioSession::sharedInstance().category()); }

void AudioHelper::printCategory(const std::string& category) {
  for (const CategoryName& entry : kCategoryNames) {
    if (category == *entry.category) {
      plat::ConsoleLog::logf("current category is : %s", entry.name);
      return;
    }
  }
  plat::ConsoleLog::log("current category is : unknow");
}

void AudioHelper::initSession() {
  recording_ = false;
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  if (!listener_.isValid()) {
    std::weak_ptr<AudioHelper> weak = weak_from_this();
    listener_ = plat::NotificationCenter::defaultCenter().addObserverForName(
        plat::kAudioSessionRouteChangeNotification, session.notificationObject(),
        [weak](const plat::Notification& notification) {
          if (std::shared_ptr<AudioHelper> self = weak.lock()) self->routeChanged(notification);
        });
  }
  printCurrentCategory();
  session.setActive(true);
}

void AudioHelper::unInitSession() {
  if (!listener_.isValid()) return;
  plat::NotificationCenter::defaultCenter().removeObserver(listener_);
  listener_ = {};
}

void AudioHelper::routeChanged(const plat::Notification& notification) {
  const Json::Value& reasonValue = notification.userInfo[plat::kAudioSessionRouteChangeReasonKey];
  const long reason = reasonValue.isIntegral() ? static_cast<long>(reasonValue.asInt64()) : 0;
  plat::ConsoleLog::logf(" ===================================== RouteChangeReason : %ld", reason);
  plat::NotificationCenter& center = plat::NotificationCenter::defaultCenter();
  if (reason == kReasonNewDeviceAvailable) {
    if (hasHeadset()) center.postNotificationName(kPluggInHeadSet);
  } else if (reason == kReasonOldDeviceUnavailable) {
    if (!hasHeadset()) center.postNotificationName(kUnPluggingHeadset);
  } else if (reason == kReasonNoSuitableRouteForCategory) {
    resetSettings();
    center.postNotificationName(kLostMicroPhone);
  }
}
