#include "platform/AudioSession.h"

#include <algorithm>

#include "platform/MainLoop.h"

namespace plat {

const char* const kAudioSessionCategorySoloAmbient = "SoloAmbient";
const char* const kAudioSessionCategoryAmbient = "Ambient";
const char* const kAudioSessionCategoryPlayback = "Playback";
const char* const kAudioSessionCategoryRecord = "Record";
const char* const kAudioSessionCategoryPlayAndRecord = "PlayAndRecord";

const char* const kAudioSessionInterruptionNotification = "AudioSessionInterruptionNotification";
const char* const kAudioSessionInterruptionTypeKey = "type";
const char* const kAudioSessionRouteChangeNotification = "AudioSessionRouteChangeNotification";
const char* const kAudioSessionRouteChangeReasonKey = "reason";
const char* const kAudioSessionPreviousRouteKey = "previousRoute";
const char* const kAudioSessionPortTypeKey = "portType";
const char* const kAudioSessionPortNameKey = "portName";
const char* const kAudioSessionPortHeadphones = "Headphones";
const char* const kAudioSessionPortBluetoothA2DP = "BluetoothA2DPOutput";
const char* const kAudioSessionPortBuiltInSpeaker = "Speaker";
const char* const kAudioSessionPortBuiltInReceiver = "Receiver";

namespace {
// The session's identity as a notification sender.
struct SessionTag {};
}  // namespace

AudioSession& AudioSession::sharedInstance() {
  static AudioSession* session = new AudioSession();
  return *session;
}

AudioSession::AudioSession()
    : category_(kAudioSessionCategorySoloAmbient), object_(NotificationObject::make(SessionTag{})) {}

bool AudioSession::setCategory(const std::string& category, unsigned options) {
  static const char* const known[] = {kAudioSessionCategorySoloAmbient, kAudioSessionCategoryAmbient,
                                      kAudioSessionCategoryPlayback, kAudioSessionCategoryRecord,
                                      kAudioSessionCategoryPlayAndRecord};
  if (std::none_of(std::begin(known), std::end(known),
                   [&](const char* k) { return category == k; })) {
    return false;
  }
  category_ = category;
  options_ = options;
  Json::Value change(Json::objectValue);
  change["op"] = "setCategory";
  change["category"] = category;
  change["options"] = options;
  changes_.push_back(change);
  return true;
}

bool AudioSession::setActive(bool active) {
  active_ = active;
  Json::Value change(Json::objectValue);
  change["op"] = "setActive";
  change["active"] = active;
  changes_.push_back(change);
  return true;
}

bool AudioSession::setProperty(uint32_t property, uint32_t value) {
  if (property == kAudioSessionPropertyOverrideRoute) {
    overrideSpeaker_ = value == kAudioSessionRouteSpeaker;
  } else if (property == kAudioSessionPropertyDefaultToSpeaker) {
    defaultSpeaker_ = value == kAudioSessionRouteSpeaker;
  } else {
    return false;
  }
  Json::Value change(Json::objectValue);
  change["op"] = "setProperty";
  change["property"] = property;
  change["value"] = value;
  changes_.push_back(change);
  return true;
}

std::string AudioSession::currentOutput() const {
  if (overrideSpeaker_ || defaultSpeaker_ || category_ != kAudioSessionCategoryPlayAndRecord) {
    return kAudioSessionPortBuiltInSpeaker;
  }
  return kAudioSessionPortBuiltInReceiver;
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
  if (permission_ != RecordPermission::Undetermined) {
    const bool granted = permission_ == RecordPermission::Granted;
    if (response) postToMain([response, granted] { response(granted); });
    return;
  }
  pendingPermission_.push_back(response ? std::move(response) : [](bool) {});
}

void AudioSession::answerRecordPermission(bool granted) {
  permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
  auto waiting = std::move(pendingPermission_);
  pendingPermission_.clear();
  for (auto& response : waiting) postToMain([response, granted] { response(granted); });
}

void AudioSession::postInterruption(int type) {
  Json::Value info(Json::objectValue);
  info[kAudioSessionInterruptionTypeKey] = type;
  NotificationCenter::defaultCenter().postNotificationName(kAudioSessionInterruptionNotification,
                                                           object_, info);
}

void AudioSession::postRouteChange(int reason, const std::vector<std::string>& previousOutputs) {
  Json::Value info(Json::objectValue);
  info[kAudioSessionRouteChangeReasonKey] = reason;
  Json::Value outputs(Json::arrayValue);
  for (const auto& port : previousOutputs) {
    Json::Value output(Json::objectValue);
    output[kAudioSessionPortTypeKey] = port;
    output[kAudioSessionPortNameKey] = port;
    outputs.append(output);
  }
  info[kAudioSessionPreviousRouteKey] = outputs;
  NotificationCenter::defaultCenter().postNotificationName(kAudioSessionRouteChangeNotification,
                                                           object_, info);
}

void AudioSession::resetForTesting() {
  category_ = kAudioSessionCategorySoloAmbient;
  options_ = 0;
  active_ = false;
  overrideSpeaker_ = false;
  defaultSpeaker_ = false;
  permission_ = RecordPermission::Undetermined;
  pendingPermission_.clear();
  changes_.clear();
}

}  // namespace plat
