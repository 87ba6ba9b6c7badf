/*
 * Models the phone's audio session as plain state behind one recursive mutex. The setters that can
 * be told to fail ask failing() first and only then change the state and append a record to
 * changes_, so a refused call changes nothing. The current route is not stored but worked out from
 * the override, the connected ports, the category and its options. Permission answers go through
 * the main loop, and notices about interruptions, routes and media services are only posted: they
 * change no state here.
 */
#include "platform/AudioSession.h"

#include <algorithm>

#include "platform/MainLoop.h"

namespace plat {

const char* const kAudioSessionCategorySoloAmbient = "SoloAmbient";
const char* const kAudioSessionCategoryAmbient = "Ambient";
const char* const kAudioSessionCategoryPlayback = "Playback";
const char* const kAudioSessionCategoryRecord = "Record";
const char* const kAudioSessionCategoryPlayAndRecord = "PlayAndRecord";

const char* const kAudioSessionModeDefault = "Default";
const char* const kAudioSessionModeVoiceChat = "VoiceChat";

const char* const kAudioSessionInterruptionNotification = "AudioSessionInterruptionNotification";
const char* const kAudioSessionInterruptionTypeKey = "type";
const char* const kAudioSessionRouteChangeNotification = "AudioSessionRouteChangeNotification";
const char* const kAudioSessionMediaServicesLostNotification =
    "AudioSessionMediaServicesWereLostNotification";
const char* const kAudioSessionMediaServicesResetNotification =
    "AudioSessionMediaServicesWereResetNotification";
const char* const kAudioSessionRouteChangeReasonKey = "reason";
const char* const kAudioSessionPreviousRouteKey = "previousRoute";
const char* const kAudioSessionPreviousRouteInputsKey = "previousRouteInputs";
const char* const kAudioSessionPortTypeKey = "portType";
const char* const kAudioSessionPortNameKey = "portName";
const char* const kAudioSessionPortHeadphones = "Headphones";
const char* const kAudioSessionPortBluetoothA2DP = "BluetoothA2DPOutput";
const char* const kAudioSessionPortBluetoothHFP = "BluetoothHFP";
const char* const kAudioSessionPortBuiltInSpeaker = "Speaker";
const char* const kAudioSessionPortBuiltInReceiver = "Receiver";
const char* const kAudioSessionPortBuiltInMic = "MicrophoneBuiltIn";

namespace {
// The session's identity as a notification sender.
struct SessionTag {};

// Answered by sampleRate() and ioBufferDuration() while no preference above 0 is set.
constexpr double kHardwareRate = 48000.0;
constexpr double kHardwareIODuration = 0.02;

// One object per port, in the given order; the port's type also serves as its name. No ports give
// an empty array, not null.
Json::Value portList(const std::vector<std::string>& ports) {
  Json::Value list(Json::arrayValue);
  for (const auto& port : ports) {
    Json::Value entry(Json::objectValue);
    entry[kAudioSessionPortTypeKey] = port;
    entry[kAudioSessionPortNameKey] = port;
    list.append(entry);
  }
  return list;
}

Json::Value changeOf(const char* op) {
  Json::Value change(Json::objectValue);
  change["op"] = op;
  return change;
}
}  // namespace

AudioSession& AudioSession::sharedInstance() {
  // Allocated and never deleted, so the session can still be used while other static objects are
  // destroyed at exit.
  static AudioSession* session = new AudioSession();
  return *session;
}

// Starts with the same category and mode that resetForTesting() puts back. object_ is made once
// here and is the sender of every notification posted below.
AudioSession::AudioSession()
    : category_(kAudioSessionCategorySoloAmbient),
      mode_(kAudioSessionModeDefault),
      object_(NotificationObject::make(SessionTag{})) {}

// Tells whether failCall() has named this operation. The entry stays after a hit, so the call
// keeps failing until clearFailures() or resetForTesting(). The caller must hold mutex_.
bool AudioSession::failing(const std::string& op, std::string* error) const {
  auto it = failures_.find(op);
  if (it == failures_.end()) return false;
  if (error) *error = it->second;
  return true;
}

// Needs mutex_ held by the caller, which keeps the list in the order in which the calls took
// effect.
void AudioSession::record(Json::Value change) { changes_.push_back(std::move(change)); }

std::string AudioSession::category() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return category_;
}

unsigned AudioSession::categoryOptions() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return options_;
}

bool AudioSession::setCategory(const std::string& category, unsigned options, std::string* error) {
  static const char* const known[] = {kAudioSessionCategorySoloAmbient, kAudioSessionCategoryAmbient,
                                      kAudioSessionCategoryPlayback, kAudioSessionCategoryRecord,
                                      kAudioSessionCategoryPlayAndRecord};
  if (std::none_of(std::begin(known), std::end(known),
                   [&](const char* k) { return category == k; })) {
    if (error) *error = "The category is not known.";
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failing("setCategory", error)) return false;
  // Options are replaced, not merged: a later call with 0 takes back an earlier default to the
  // speaker.
  category_ = category;
  options_ = options;
  Json::Value change = changeOf("setCategory");
  change["category"] = category;
  change["options"] = options;
  record(change);
  return true;
}

bool AudioSession::isActive() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return active_;
}

bool AudioSession::setActive(bool active, unsigned options, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failing("setActive", error)) return false;
  // Only the flag changes: the options go into the record and are not kept. Setting the state it
  // already has is recorded again.
  active_ = active;
  Json::Value change = changeOf("setActive");
  change["active"] = active;
  change["options"] = options;
  record(change);
  return true;
}

std::string AudioSession::mode() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return mode_;
}

bool AudioSession::setMode(const std::string& mode, std::string* error) {
  if (mode != kAudioSessionModeDefault && mode != kAudioSessionModeVoiceChat) {
    if (error) *error = "The mode is not known.";
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failing("setMode", error)) return false;
  mode_ = mode;
  Json::Value change = changeOf("setMode");
  change["mode"] = mode;
  record(change);
  return true;
}

double AudioSession::preferredSampleRate() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return preferredRate_;
}

bool AudioSession::setPreferredSampleRate(double rate, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failing("setPreferredSampleRate", error)) return false;
  // Any value is kept as it is. sampleRate() then grants it unchanged, such as 44100, while 0 or
  // less makes it answer 48000.
  preferredRate_ = rate;
  Json::Value change = changeOf("setPreferredSampleRate");
  change["value"] = rate;
  record(change);
  return true;
}

double AudioSession::preferredIOBufferDuration() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return preferredIODuration_;
}

bool AudioSession::setPreferredIOBufferDuration(double seconds, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failing("setPreferredIOBufferDuration", error)) return false;
  preferredIODuration_ = seconds;
  Json::Value change = changeOf("setPreferredIOBufferDuration");
  change["value"] = seconds;
  record(change);
  return true;
}

double AudioSession::sampleRate() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return preferredRate_ > 0 ? preferredRate_ : kHardwareRate;
}

double AudioSession::ioBufferDuration() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return preferredIODuration_ > 0 ? preferredIODuration_ : kHardwareIODuration;
}

int AudioSession::inputNumberOfChannels() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return inputAvailable_ ? 1 : 0;
}

int AudioSession::outputNumberOfChannels() const { return 2; }

bool AudioSession::isInputAvailable() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return inputAvailable_;
}

std::vector<std::string> AudioSession::currentInputs() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // No route at all, or no input, empties the list even while ports are connected. Without
  // connected ports the built-in microphone stands in.
  if (!routeAvailable_ || !inputAvailable_) return {};
  if (!connectedInputs_.empty()) return connectedInputs_;
  return {kAudioSessionPortBuiltInMic};
}

std::vector<std::string> AudioSession::currentOutputs() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!routeAvailable_) return {};
  // All connected outputs are listed only without the speaker override. Otherwise there is exactly
  // one output, chosen by currentOutputLocked().
  if (!overrideSpeaker_ && !connectedOutputs_.empty()) return connectedOutputs_;
  return {currentOutputLocked()};
}

float AudioSession::inputGain() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return inputGain_;
}

bool AudioSession::isInputGainSettable() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return inputGainSettable_ && inputAvailable_;
}

bool AudioSession::setInputGain(float gain, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!inputGainSettable_ || !inputAvailable_) {
    if (error) *error = "The input gain cannot be set.";
    return false;
  }
  if (failing("setInputGain", error)) return false;
  // The record below holds the clamped gain: 1.4 is kept and recorded as 1.0.
  inputGain_ = std::clamp(gain, 0.0f, 1.0f);
  Json::Value change = changeOf("setInputGain");
  change["value"] = inputGain_;
  record(change);
  return true;
}

bool AudioSession::overrideOutputAudioPort(AudioSessionPortOverride port, std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failing("overrideOutputAudioPort", error)) return false;
  // Every value but Speaker removes the override. setProperty() writes the same flag, so the later
  // of the two calls counts.
  overrideSpeaker_ = port == AudioSessionPortOverride::Speaker;
  Json::Value change = changeOf("overrideOutputAudioPort");
  change["speaker"] = overrideSpeaker_;
  record(change);
  return true;
}

bool AudioSession::setProperty(uint32_t property, uint32_t value) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Each of the two properties is a switch: the speaker value turns it on, any other value turns
  // it off. An unknown property changes nothing and is not recorded. failCall() has no effect on
  // this method.
  if (property == kAudioSessionPropertyOverrideRoute) {
    overrideSpeaker_ = value == kAudioSessionRouteSpeaker;
  } else if (property == kAudioSessionPropertyDefaultToSpeaker) {
    defaultSpeaker_ = value == kAudioSessionRouteSpeaker;
  } else {
    return false;
  }
  Json::Value change = changeOf("setProperty");
  change["property"] = property;
  change["value"] = value;
  record(change);
  return true;
}

bool AudioSession::routeOverriddenToSpeaker() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return overrideSpeaker_;
}

bool AudioSession::defaultsToSpeaker() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return defaultSpeaker_;
}

std::string AudioSession::currentOutput() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return currentOutputLocked();
}

// The caller must hold mutex_. The first rule that fits decides: override, then the first
// connected port, then the category. Headphones beat defaultSpeaker_ but not overrideSpeaker_. The
// receiver is left only for PlayAndRecord without any default to the speaker; Ambient, for
// example, gives the speaker.
std::string AudioSession::currentOutputLocked() const {
  if (overrideSpeaker_) return kAudioSessionPortBuiltInSpeaker;
  if (!connectedOutputs_.empty()) return connectedOutputs_.front();
  if (defaultSpeaker_ || category_ != kAudioSessionCategoryPlayAndRecord ||
      (options_ & kAudioSessionOptionDefaultToSpeaker) != 0) {
    return kAudioSessionPortBuiltInSpeaker;
  }
  return kAudioSessionPortBuiltInReceiver;
}

RecordPermission AudioSession::recordPermission() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return permission_;
}

bool AudioSession::askedForRecordPermission() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return !pendingPermission_.empty();
}

void AudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Once answered, later requests get the same answer without a new question, still by way of the
  // main loop.
  if (permission_ != RecordPermission::Undetermined) {
    const bool granted = permission_ == RecordPermission::Granted;
    if (response) postToMain([response, granted] { response(granted); });
    return;
  }
  // Must be read before the push: only the first of several waiting requests raises the question.
  const bool firstAsked = pendingPermission_.empty();
  // A missing response becomes one that does nothing, so answerRecordPermission() can call each
  // without a test and the request still counts as asked.
  pendingPermission_.push_back(response ? std::move(response) : [](bool) {});
  if (firstAsked && questionObserver_) {
    postToMain([observer = questionObserver_] { observer(true); });
  }
}

void AudioSession::setRecordPermissionQuestionObserver(std::function<void(bool asking)> observer) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  questionObserver_ = std::move(observer);
}

void AudioSession::answerRecordPermission(bool granted) {
  std::vector<std::function<void(bool)>> waiting;
  std::function<void(bool)> observer;
  {
    // The lock covers only the change of state and the taking over of the waiting list; the
    // posting below works on local copies.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    permission_ = granted ? RecordPermission::Granted : RecordPermission::Denied;
    waiting = std::move(pendingPermission_);
    pendingPermission_.clear();
    // An answer nobody waited for sets the permission without telling the observer.
    if (!waiting.empty()) observer = questionObserver_;
  }
  // The end of the question is posted before the answers. Two requests answered with true lead to
  // one observer(false) and two response(true).
  if (observer) postToMain([observer] { observer(false); });
  for (auto& response : waiting) postToMain([response, granted] { response(granted); });
}

// Only announces: active_ stays as it is, so a caller that wants the flag to follow must also call
// setActive().
void AudioSession::postInterruption(int type) {
  Json::Value info(Json::objectValue);
  info[kAudioSessionInterruptionTypeKey] = type;
  NotificationCenter::defaultCenter().postNotificationName(kAudioSessionInterruptionNotification,
                                                           object_, info);
}

void AudioSession::postRouteChange(int reason, const std::vector<std::string>& previousOutputs) {
  postRouteChange(reason, previousOutputs, {});
}

// The ports given are those from before the change. setConnectedPorts() posts nothing, so calling
// it before this lets observers read the new route from the session.
void AudioSession::postRouteChange(int reason, const std::vector<std::string>& previousOutputs,
                                   const std::vector<std::string>& previousInputs) {
  Json::Value info(Json::objectValue);
  info[kAudioSessionRouteChangeReasonKey] = reason;
  info[kAudioSessionPreviousRouteKey] = portList(previousOutputs);
  info[kAudioSessionPreviousRouteInputsKey] = portList(previousInputs);
  NotificationCenter::defaultCenter().postNotificationName(kAudioSessionRouteChangeNotification,
                                                           object_, info);
}

void AudioSession::postMediaServicesLost() {
  NotificationCenter::defaultCenter().postNotificationName(
      kAudioSessionMediaServicesLostNotification, object_);
}

void AudioSession::postMediaServicesReset() {
  NotificationCenter::defaultCenter().postNotificationName(
      kAudioSessionMediaServicesResetNotification, object_);
}

void AudioSession::setConnectedPorts(const std::vector<std::string>& inputs,
                                     const std::vector<std::string>& outputs) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Both lists are replaced; an empty one brings back the built-in ports. The first output is the
  // one currentOutput() names.
  connectedInputs_ = inputs;
  connectedOutputs_ = outputs;
}

void AudioSession::setRouteAvailable(bool available) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The connected ports are kept and show again when the route comes back.
  routeAvailable_ = available;
}

void AudioSession::setInputAvailable(bool available) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  inputAvailable_ = available;
}

void AudioSession::setInputGainSettable(bool settable) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  inputGainSettable_ = settable;
}

void AudioSession::failCall(const std::string& op, const std::string& description) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The key must be the name the method passes to failing(), such as "setMode"; a second call for
  // it replaces the message.
  failures_[op] = description;
}

void AudioSession::clearFailures() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  failures_.clear();
}

// Waiting permission requests are dropped without being answered. object_ is kept, so
// notifications have the same sender before and after.
void AudioSession::resetForTesting() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  category_ = kAudioSessionCategorySoloAmbient;
  options_ = 0;
  active_ = false;
  overrideSpeaker_ = false;
  defaultSpeaker_ = false;
  mode_ = kAudioSessionModeDefault;
  preferredRate_ = 0;
  preferredIODuration_ = 0;
  inputGain_ = 1.0f;
  inputGainSettable_ = true;
  inputAvailable_ = true;
  routeAvailable_ = true;
  connectedInputs_.clear();
  connectedOutputs_.clear();
  failures_.clear();
  permission_ = RecordPermission::Undetermined;
  pendingPermission_.clear();
  questionObserver_ = nullptr;
  changes_.clear();
}

}  // namespace plat
