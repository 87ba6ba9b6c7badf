// AudioSession: the process's one audio session, as the phone keeps it: a
// category with its options that says how the application's sound mixes
// with others, whether the session is active, the user's permission to
// record, and the two events the system tells about it: an interruption
// (a call or an alarm takes the sound and gives it back) and a change of
// the output route (headphones plugged in or pulled out). The events are
// posted on the default notification centre with the session as object.
//
// It also keeps what a voice engine configures: the mode, the preferred
// sample rate and I/O buffer duration (which become the current ones), the
// channel counts, the current route's inputs and outputs by port type, the
// input gain, the output override, and the two media-services events.
//
// This machine has no speaker or microphone to arbitrate: the settings are
// kept and every change is recorded; the host or a test tells the
// interruptions, route changes, the connected ports and the user's answer
// to the permission question (or the system's prompt does, when one is
// installed), and may make any call fail with a description (failCall). Process-wide; safe from any thread (the audio
// engine configures it from its own threads).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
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
  kAudioSessionOptionAllowBluetooth = 4,
  kAudioSessionOptionDefaultToSpeaker = 8,
};

// Modes.
extern const char* const kAudioSessionModeDefault;    // "Default", the default
extern const char* const kAudioSessionModeVoiceChat;  // "VoiceChat"

// setActive options: tell other sessions when this one deactivates.
inline constexpr unsigned kAudioSessionSetActiveNotifyOthersOnDeactivation = 1;

// Output overrides.
enum class AudioSessionPortOverride { None, Speaker };

// The two media-services notifications (no user information).
extern const char* const kAudioSessionMediaServicesLostNotification;
extern const char* const kAudioSessionMediaServicesResetNotification;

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
extern const char* const kAudioSessionPortBluetoothHFP;        // "BluetoothHFP"
extern const char* const kAudioSessionPortBuiltInMic;          // "MicrophoneBuiltIn"
// The route-change notification's previous inputs, beside the outputs of
// "previousRoute": an array of objects with "portType" and "portName".
extern const char* const kAudioSessionPreviousRouteInputsKey;  // "previousRouteInputs"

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

  std::string category() const;
  unsigned categoryOptions() const;
  // Succeeds for a known category unless a failure is set; false (nothing
  // changes) for another text. `error` gets the failure's description.
  bool setCategory(const std::string& category, unsigned options = 0, std::string* error = nullptr);
  bool isActive() const;
  bool setActive(bool active, unsigned options = 0, std::string* error = nullptr);

  std::string mode() const;
  // A known mode ("Default", "VoiceChat"); false for another text.
  bool setMode(const std::string& mode, std::string* error = nullptr);

  // The preferred values; 0 until set. Setting one makes it current.
  double preferredSampleRate() const;
  bool setPreferredSampleRate(double rate, std::string* error = nullptr);
  double preferredIOBufferDuration() const;
  bool setPreferredIOBufferDuration(double seconds, std::string* error = nullptr);
  // The hardware's values: 48000 Hz and 0.02 s until a preference is set.
  double sampleRate() const;
  double ioBufferDuration() const;
  // 1 while an input is available (else 0), 2 outputs.
  int inputNumberOfChannels() const;
  int outputNumberOfChannels() const;
  int preferredInputNumberOfChannels() const { return inputNumberOfChannels(); }
  int preferredOutputNumberOfChannels() const { return outputNumberOfChannels(); }
  bool isInputAvailable() const;

  // The current route, port types in order: the connected inputs (the
  // built-in microphone when none is connected and input is available),
  // and the outputs (currentOutput(), or the connected outputs). Both
  // empty while the test says there is no route.
  std::vector<std::string> currentInputs() const;
  std::vector<std::string> currentOutputs() const;

  float inputGain() const;
  bool isInputGainSettable() const;
  bool setInputGain(float gain, std::string* error = nullptr);

  // Speaker sends the sound to the loudspeaker whatever is connected; None
  // gives the route back (the same state as the route-override property).
  bool overrideOutputAudioPort(AudioSessionPortOverride port, std::string* error = nullptr);

  // Sets a property of the list above to a 4-byte value; false (nothing
  // changes) for an unknown property.
  bool setProperty(uint32_t property, uint32_t value);
  bool routeOverriddenToSpeaker() const;
  bool defaultsToSpeaker() const;
  // The port type sound goes out of now: the loudspeaker when it is
  // overridden to; else the first connected output; else the loudspeaker
  // when the default-route property or option names it or the category
  // plays only; the earpiece for play-and-record otherwise.
  std::string currentOutput() const;

  RecordPermission recordPermission() const;
  // Answers at once when the user has answered before; otherwise the user
  // is asked (askedForRecordPermission) and the answer comes, on the main
  // loop, when the host or a test gives it (answerRecordPermission).
  void requestRecordPermission(std::function<void(bool granted)> response);
  bool askedForRecordPermission() const;
  // Told on the main loop when the question is put to the user (true) and
  // when it is answered (false): the system's prompt comes and goes with
  // it (plat::ui::PermissionPrompt). One observer; an empty one removes it.
  void setRecordPermissionQuestionObserver(std::function<void(bool asking)> observer);

  // ---- What the system tells, driven by the host and tests ----
  void answerRecordPermission(bool granted);
  void postInterruption(int type);
  // `previousOutputs`: port types of the previous route's outputs.
  void postRouteChange(int reason, const std::vector<std::string>& previousOutputs);
  // The same with the previous route's inputs.
  void postRouteChange(int reason, const std::vector<std::string>& previousOutputs,
                       const std::vector<std::string>& previousInputs);
  void postMediaServicesLost();
  void postMediaServicesReset();
  // Ports plugged in (port types); empty outputs: the built-in ones.
  void setConnectedPorts(const std::vector<std::string>& inputs,
                         const std::vector<std::string>& outputs);
  void setRouteAvailable(bool available);
  void setInputAvailable(bool available);
  void setInputGainSettable(bool settable);
  // Makes every later call of `op` fail with `description` until cleared:
  // "setCategory", "setActive", "setMode", "setPreferredSampleRate",
  // "setPreferredIOBufferDuration", "setInputGain", "overrideOutputAudioPort".
  // An empty description fails without an error object.
  void failCall(const std::string& op, const std::string& description);
  void clearFailures();

  // The changes asked for, oldest first: {"op": "setCategory", "category",
  // "options"}, {"op": "setActive", "active", "options"}, {"op":
  // "setProperty", "property", "value"}, {"op": "setMode", "mode"}, {"op":
  // "setPreferredSampleRate" / "setPreferredIOBufferDuration" /
  // "setInputGain", "value"}, {"op": "overrideOutputAudioPort", "speaker"}.
  // Failed calls are not recorded. Read it while no other thread changes
  // the session.
  const std::vector<Json::Value>& changes() const { return changes_; }

  // The session object the notifications are sent by.
  const NotificationObject& notificationObject() const { return object_; }

  void resetForTesting();

 private:
  AudioSession();
  // Whether `op` is set to fail; fills `error` with its description.
  bool failing(const std::string& op, std::string* error) const;
  void record(Json::Value change);
  std::string currentOutputLocked() const;

  mutable std::recursive_mutex mutex_;
  std::string category_;
  unsigned options_ = 0;
  bool active_ = false;
  bool overrideSpeaker_ = false;
  bool defaultSpeaker_ = false;
  std::string mode_;
  double preferredRate_ = 0;
  double preferredIODuration_ = 0;
  float inputGain_ = 1.0f;
  bool inputGainSettable_ = true;
  bool inputAvailable_ = true;
  bool routeAvailable_ = true;
  std::vector<std::string> connectedInputs_;
  std::vector<std::string> connectedOutputs_;
  std::map<std::string, std::string> failures_;
  RecordPermission permission_ = RecordPermission::Undetermined;
  std::vector<std::function<void(bool)>> pendingPermission_;
  std::function<void(bool)> questionObserver_;
  std::vector<Json::Value> changes_;
  NotificationObject object_;
};

}  // namespace plat
