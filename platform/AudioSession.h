// AudioSession: the process's one audio session, as the phone keeps it: a
// category with its options that says how the application's sound mixes
// with others, whether the session is active, the user's permission to
// record, and the two events the system tells about it: an interruption
// (a call or an alarm takes the sound and gives it back) and a change of
// the output route (headphones plugged in or pulled out). The events are
// posted on the default notification centre with the session as object.
//
// This machine has no speaker or microphone to arbitrate: the category and
// the activation are kept and every change is recorded; the host or a test
// tells the interruptions, route changes and the user's answer to the
// permission question. Process-wide; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "platform/NotificationCenter.h"

namespace plat {

// Categories.
extern const char* const kAudioSessionCategorySoloAmbient;  // the default
extern const char* const kAudioSessionCategoryAmbient;
extern const char* const kAudioSessionCategoryPlayback;
extern const char* const kAudioSessionCategoryRecord;
extern const char* const kAudioSessionCategoryPlayAndRecord;

// Category options, by their system values.
enum AudioSessionCategoryOption : unsigned {
  kAudioSessionOptionMixWithOthers = 1,
  kAudioSessionOptionDuckOthers = 2,
};

// The interruption notification: user information "type" (began 1, ended 0).
extern const char* const kAudioSessionInterruptionNotification;
extern const char* const kAudioSessionInterruptionTypeKey;  // "type"
inline constexpr int kAudioSessionInterruptionEnded = 0;
inline constexpr int kAudioSessionInterruptionBegan = 1;

// The route-change notification: user information "reason" (a number) and
// "previousRoute" (an array of the previous route's outputs, each an object
// with "portType" and "portName").
extern const char* const kAudioSessionRouteChangeNotification;
extern const char* const kAudioSessionRouteChangeReasonKey;    // "reason"
extern const char* const kAudioSessionPreviousRouteKey;        // "previousRoute"
extern const char* const kAudioSessionPortTypeKey;             // "portType"
extern const char* const kAudioSessionPortNameKey;             // "portName"
inline constexpr int kAudioSessionRouteChangeNewDeviceAvailable = 1;
inline constexpr int kAudioSessionRouteChangeOldDeviceUnavailable = 2;
// Port types of outputs.
extern const char* const kAudioSessionPortHeadphones;          // "Headphones"
extern const char* const kAudioSessionPortBluetoothA2DP;       // "BluetoothA2DPOutput"
extern const char* const kAudioSessionPortBuiltInSpeaker;      // "Speaker"

enum class RecordPermission { Undetermined, Denied, Granted };

// Properties of the session's property interface, and the 4-byte value
// that names the loudspeaker. The route override sends the sound to the
// loudspeaker now; the default-route property makes the loudspeaker the
// output whenever nothing else (headphones) is plugged in. Any other value
// clears the property.
inline constexpr uint32_t kAudioSessionPropertyOverrideRoute = 0x6f767264;     // 'ovrd'
inline constexpr uint32_t kAudioSessionPropertyDefaultToSpeaker = 0x63647273;  // 'cdrs'
inline constexpr uint32_t kAudioSessionRouteSpeaker = 0x73706b72;              // 'spkr'
// The phone's earpiece, the output of play-and-record without a speaker
// property.
extern const char* const kAudioSessionPortBuiltInReceiver;  // "Receiver"

class AudioSession {
 public:
  static AudioSession& sharedInstance();

  const std::string& category() const { return category_; }
  unsigned categoryOptions() const { return options_; }
  // Always succeeds for a known category; false (nothing changes) for
  // another text.
  bool setCategory(const std::string& category, unsigned options = 0);
  bool isActive() const { return active_; }
  bool setActive(bool active);

  // Sets a property of the list above to a 4-byte value; false (nothing
  // changes) for an unknown property.
  bool setProperty(uint32_t property, uint32_t value);
  bool routeOverriddenToSpeaker() const { return overrideSpeaker_; }
  bool defaultsToSpeaker() const { return defaultSpeaker_; }
  // The port type sound goes out of now: the loudspeaker when either
  // property names it or the category plays only; the earpiece for
  // play-and-record otherwise.
  std::string currentOutput() const;

  RecordPermission recordPermission() const { return permission_; }
  // Answers at once when the user has answered before; otherwise the user
  // is asked (askedForRecordPermission) and the answer comes, on the main
  // loop, when the host or a test gives it (answerRecordPermission).
  void requestRecordPermission(std::function<void(bool granted)> response);
  bool askedForRecordPermission() const { return !pendingPermission_.empty(); }

  // ---- What the system tells, driven by the host and tests ----
  void answerRecordPermission(bool granted);
  void postInterruption(int type);
  // `previousOutputs`: port types of the previous route's outputs.
  void postRouteChange(int reason, const std::vector<std::string>& previousOutputs);

  // The category changes, activations and properties asked for, oldest
  // first: {"op": "setCategory", "category", "options"}, {"op": "setActive",
  // "active"} or {"op": "setProperty", "property", "value"}.
  const std::vector<Json::Value>& changes() const { return changes_; }

  // The session object the notifications are sent by.
  const NotificationObject& notificationObject() const { return object_; }

  void resetForTesting();

 private:
  AudioSession();
  std::string category_;
  unsigned options_ = 0;
  bool active_ = false;
  bool overrideSpeaker_ = false;
  bool defaultSpeaker_ = false;
  RecordPermission permission_ = RecordPermission::Undetermined;
  std::vector<std::function<void(bool)>> pendingPermission_;
  std::vector<Json::Value> changes_;
  NotificationObject object_;
};

}  // namespace plat
