/*
 * Puts the platform's shared audio session behind plain functions that answer 0 or -1, and gathers
 * most of them in a function table filled once per process. Configuration picks category, sample
 * rate and buffer length from the engine mode and the wide-band flag; activation then starts the
 * session and applies the category again with mixing allowed. Once registered, one static handler
 * logs notifications and, on a route change, may call back into the route function to leave the
 * built-in receiver. The telephony part stands apart: it holds one call centre for the process and
 * logs the call states it is handed.
 */
#include "avkit/comp/libSpeechEngine/KavoAudioSession.h"

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <json/value.h>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libOSCpp/local_machine_info_iOS.h"
#include "avkit/comp/libSpeechEngine/KavoDeviceState.h"
#include "platform/AudioSession.h"
#include "platform/CallCenter.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

namespace kavo_audio_session {

// Counts the terminating zero, so a port name keeps at most 63 characters. The route getter
// refuses smaller buffers, and the route setter sizes its local array with the same constant.
constexpr int32_t kRouteBufferSize = 64;
const char* const kNotAvailable = "NA";

KavoAudioSessionTable gTable;
// Guards both the table and the first setting of the wide-band flag, so concurrent first callers
// wait until both are done.
std::once_flag gTableOnce;

// The session's identity as the notifications' observer.
const char gObserverTag = 0;

// Phones and pads with a nonzero generation count as wide-band; other machines do not. The flag
// matters in KavoConfigAudioSession, where it chooses 16000 or 8000 Hz outside modes 1 to 3.
void SetWideBandFromMachine() {
  const LocalMachineInfo& m = KavoDeviceMachineInfo();
  SetKavoWideBandDevice((m.modelKind == kMachineKindPhone || m.modelKind == kMachineKindPad) &&
                        m.modelGeneration != 0);
}

// Logs `format` with the error's description, when the platform gave one.
void LogError(const char* format, const std::string& error) {
  // The format must hold exactly one %s. With an empty description nothing is logged here, though
  // the callers still set their error flag and return -1.
  if (!error.empty()) KAVOLogPrint(3, __FILE__, __LINE__, format, error.c_str());
}

std::string FirstPortOr(const std::vector<std::string>& ports) { return ports.empty() ? kNotAvailable : ports[0]; }

std::string FirstPortOf(const Json::Value& info, const char* key) {
  // The order of these tests matters: JsonCpp raises an error when a name is looked up in a value
  // that is neither an object nor null, so the type is checked before the key. A missing key, a
  // non-array or an empty array gives "NA".
  if (!info.isObject() || !info.isMember(key) || !info[key].isArray() || info[key].empty()) return kNotAvailable;
  const Json::Value& first = info[key][0];
  if (!first.isObject() || !first[plat::kAudioSessionPortTypeKey].isString()) return kNotAvailable;
  return first[plat::kAudioSessionPortTypeKey].asString();
}

// The cast keeps the low 32 bits, so the value wraps about every 49.7 days. The notification
// handler uses it as a stamp in log lines, not for measuring time.
uint32_t WallMs() { return static_cast<uint32_t>(plat::Clock::current().unixMillis()); }

}  // namespace kavo_audio_session

namespace kas = kavo_audio_session;

void KavoFillAudioSessionTable() {
  std::call_once(kas::gTableOnce, [] {
    kas::gTable.configAudioSession = &KavoConfigAudioSession;
    kas::gTable.activateAudioSession = &KavoActivateAudioSession;
    kas::gTable.setAudioRoute = &SetAudioSessionAudioRoute;
    kas::gTable.getAudioOutputRoute = &GetAudioSessionAudioOutputRoute;
    kas::gTable.setInputGain = &SetAudioSessionInputGain;
    kas::gTable.getCategoryName = &GetAudioSessionCategoryName;
    kas::gTable.getHardwareIOBufferDuration = &GetHardwareIOBufferDuration;
    kas::gTable.registerNotifications = &RegisterAudioSessionNotifications;
    // Set together with the table, so a configuration call reached through KavoAudioSessionOps
    // finds the flag already decided.
    kas::SetWideBandFromMachine();
  });
}

const KavoAudioSessionTable& KavoAudioSessionOps() {
  KavoFillAudioSessionTable();
  return kas::gTable;
}

// The once flag stops a second fill from reading the machine description again, hence the separate
// call. On the very first use the flag is simply set twice.
void KavoRefreshAudioSessionTableForTesting() {
  KavoFillAudioSessionTable();
  kas::SetWideBandFromMachine();
}

int32_t KavoConfigAudioSession() {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  const int32_t mode = KavoEngineMode();
  // Adding to the session's current options keeps bits set earlier, such as the mixing option that
  // activation adds. The loudspeaker default is added in every mode but 0.
  unsigned options = session.categoryOptions() | plat::kAudioSessionOptionAllowBluetooth;
  if (mode != 0) options |= plat::kAudioSessionOptionDefaultToSpeaker;
  std::string error;
  if (!session.setCategory(plat::kAudioSessionCategoryPlayAndRecord, options, &error)) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionCategory);
    kas::LogError("KavoConfigAudioSession, %s\n", error);
    return -1;
  }
  // Missing input is flagged and logged but does not end the configuration, so the function can
  // still return 0 with this error bit set.
  if (!session.isInputAvailable()) {
    KAVOLogPrint(2, __FILE__, __LINE__, "Input is not available!\n");
    KavoSetDeviceErrorFlag(kKavoDevErrSessionNoInput);
  }
  double rate = 0;
  bool ok = true;
  // Modes 1 to 3 ask for 48000 Hz. Mode 1 with the loopback source also asks for 5 ms buffers (240
  // frames at that rate) and mode 3 for 10 ms (480 frames). Each step runs only if the one before
  // succeeded, so error still describes the first refusal when the shared check below reads it.
  if (mode >= 1 && mode <= 3) {
    rate = 48000.0;
    ok = session.setPreferredSampleRate(rate, &error);
    if (ok && mode == 1 && KavoLoopbackSourceEnabled()) ok = session.setPreferredIOBufferDuration(0.005, &error);
    if (ok && mode == 3) ok = session.setPreferredIOBufferDuration(0.01, &error);
  } else {
    // Mode 0, like any value outside 1 to 3, leaves the preferred buffer duration untouched.
    rate = KavoIsWideBandDevice() ? 16000.0 : 8000.0;
    ok = session.setPreferredSampleRate(rate, &error);
  }
  if (!ok) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionPreferred);
    kas::LogError("KavoConfigAudioSession, %s\n", error);
    return -1;
  }
  // These are the preferred values; the ones the hardware actually runs at are logged after
  // activation.
  KAVOLogPrint(1, __FILE__, __LINE__, "Preferred hardware sampling rate: %f, input channels: %d, output channels: %d\n",
               session.preferredSampleRate(), session.preferredInputNumberOfChannels(),
               session.preferredOutputNumberOfChannels());
  return 0;
}

int32_t KavoActivateAudioSession(bool active) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  std::string error;
  const bool ok = session.setActive(active, plat::kAudioSessionSetActiveNotifyOthersOnDeactivation, &error);
  // Deactivation ends here, before the error flag, the logging and the category change, which
  // belong to activation alone.
  if (!active) return ok ? 0 : -1;
  if (!ok) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionActivate);
    kas::LogError("KavoActivateAudioSession, %s\n", error);
    return -1;
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "Current hardware sampling rate: %f, input channels: %d, output channels: %d\n",
               session.sampleRate(), session.inputNumberOfChannels(), session.outputNumberOfChannels());
  // The category is set a second time now that the session is active, adding mixing with other
  // audio to the options already there. A refusal returns -1 while the session stays active.
  const unsigned options =
      session.categoryOptions() | plat::kAudioSessionOptionMixWithOthers | plat::kAudioSessionOptionAllowBluetooth;
  if (!session.setCategory(plat::kAudioSessionCategoryPlayAndRecord, options, &error)) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionCategory);
    kas::LogError("KavoConfigAudioSession After Activation, %s\n", error);
    return -1;
  }
  return 0;
}

int32_t SetAudioSessionAudioRoute(int32_t route) {
  if (route < 0 || route >= 3) {
    KAVOLogPrint(3, __FILE__, __LINE__, "SetAudioSessionAudioRoute -- Illegal args.\n");
    return -1;
  }
  plat::AudioSessionPortOverride port = plat::AudioSessionPortOverride::None;
  // Routes 0 and 2 skip this block and keep the None override. Route 1 looks at the current output
  // first, so that connected headphones or a Bluetooth device are not overridden by the speaker.
  if (route == 1) {
    // Zero-filled, so the comparison below reads a terminated string even if the getter wrote
    // nothing; an empty string matches no headset name.
    char output[kas::kRouteBufferSize] = {};
    GetAudioSessionAudioOutputRoute(output, kas::kRouteBufferSize);
    const char* headsets[] = {plat::kAudioSessionPortHeadphones, plat::kAudioSessionPortBluetoothHFP,
                              plat::kAudioSessionPortBluetoothA2DP};
    bool headset = false;
    for (const char* h : headsets) {
      // Compares just the length of the headset name, so a port type that merely begins with one
      // of the three names also counts as a headset.
      if (std::strncmp(output, h, std::strlen(h)) == 0) headset = true;
    }
    if (!headset) port = plat::AudioSessionPortOverride::Speaker;
  }
  std::string error;
  if (!plat::AudioSession::sharedInstance().overrideOutputAudioPort(port, &error)) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionOverride);
    if (!error.empty()) {
      KAVOLogPrint(3, __FILE__, __LINE__, "KavoSetAudioSessionAudioRoute -- %u, %s\n", static_cast<unsigned>(route),
                   error.c_str());
    }
    return -1;
  }
  return 0;
}

int32_t GetAudioSessionAudioOutputRoute(char* buffer, int32_t size) {
  if (buffer == nullptr || size < kas::kRouteBufferSize) {
    KAVOLogPrint(3, __FILE__, __LINE__, "GetAudioSessionAudioOutputRoute -- Illegal args.\n");
    return -1;
  }
  const std::string port = kas::FirstPortOr(plat::AudioSession::sharedInstance().currentOutputs());
  // Leaves room for the terminator: with size 64, a 70-character name is cut to 63 bytes and the
  // zero goes to index 63.
  const size_t n = std::min(port.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, port.data(), n);
  buffer[n] = '\0';
  return 0;
}

int32_t SetAudioSessionInputGain(float gain) {
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  // A device without adjustable gain is treated as success: a warning is logged, no error flag is
  // set and the result is 0.
  if (!session.isInputGainSettable()) {
    KAVOLogPrint(2, __FILE__, __LINE__, "SetAudioSessionInputGain -- Input gain is not available.\n");
    return 0;
  }
  std::string error;
  if (!session.setInputGain(gain, &error)) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionInputGain);
    kas::LogError("KavoSetAudioSessionInputGain, %s\n", error);
    return -1;
  }
  return 0;
}

// Finds the session's category by comparing hashes and returns a string literal, so the pointer
// stays valid for the whole process and the caller must not free it.
const char* GetAudioSessionCategoryName() {
  struct Entry {
    size_t hash;
    const char* name;
  };
  // The platform's category names and the engine's log names, hashed once.
  static const Entry* table = [] {
    // The two arrays are paired by index: a category equal to platform[4] is reported as names[4],
    // "AVAudioSessionCategoryPlayAndRecord". A new entry must go at the same position in both, and
    // the count 7 must change in the allocation and both loops.
    const char* platform[] = {plat::kAudioSessionCategoryAmbient,     plat::kAudioSessionCategorySoloAmbient,
                              plat::kAudioSessionCategoryPlayback,    plat::kAudioSessionCategoryRecord,
                              plat::kAudioSessionCategoryPlayAndRecord, "AudioProcessing",
                              "MultiRoute"};
    const char* names[] = {"AVAudioSessionCategoryAmbient",        "AVAudioSessionCategorySoloAmbient",
                           "AVAudioSessionCategoryPlayback",       "AVAudioSessionCategoryRecord",
                           "AVAudioSessionCategoryPlayAndRecord",  "AVAudioSessionCategoryAudioProcessing",
                           "AVAudioSessionCategoryMultiRoute"};
    auto* entries = new Entry[7];
    for (int i = 0; i < 7; ++i) entries[i] = Entry{std::hash<std::string>{}(platform[i]), names[i]};
    return entries;
  }();
  const size_t current = std::hash<std::string>{}(plat::AudioSession::sharedInstance().category());
  for (int i = 0; i < 7; ++i) {
    if (table[i].hash == current) return table[i].name;
  }
  return "Unknown";
}

int32_t GetHardwareIOBufferDuration(float* out) {
  if (out == nullptr) {
    KAVOLogPrint(3, __FILE__, __LINE__, "GetHardwareIOBufferDuration -- Illegal args.\n");
    return -1;
  }
  *out = static_cast<float>(plat::AudioSession::sharedInstance().ioBufferDuration());
  return 0;
}

// The address of the tag identifies this observer when adding and removing.
void RegisterAudioSessionNotifications(bool on) {
  plat::NotificationCenter& centre = plat::NotificationCenter::defaultCenter();
  const char* names[] = {plat::kAudioSessionRouteChangeNotification,
                         plat::kAudioSessionMediaServicesLostNotification,
                         plat::kAudioSessionMediaServicesResetNotification};
  for (const char* name : names) {
    // Removing first makes repeated registration harmless: two calls with true leave one handler
    // per name, so a route change is not handled twice.
    centre.removeObserver(&kas::gObserverTag, name);
    if (on) {
      centre.addObserver(&kas::gObserverTag, name,
                         &KavoPrivateAVAudioSessionNotificationDelegate::handleAVAudioSessionNotification);
    }
  }
}

const char* KavoRouteChangeReasonName(int32_t reason) {
  switch (reason) {
    case 0:
      return "AVAudioSessionRouteChangeReasonUnknown";
    case 1:
      return "AVAudioSessionRouteChangeReasonNewDeviceAvailable";
    case 2:
      return "AVAudioSessionRouteChangeReasonOldDeviceUnavailable";
    case 3:
      return "AVAudioSessionRouteChangeReasonCategoryChange";
    case 4:
      return "AVAudioSessionRouteChangeReasonOverride";
    case 6:
      return "AVAudioSessionRouteChangeReasonWakeFromSleep";
    case 7:
      return "AVAudioSessionRouteChangeReasonNoSuitableRouteForCategory";
    case 8:
      return "AVAudioSessionRouteChangeReasonRouteConfigurationChange";
    // Any value without a case ends here, 5 included. Reason 0 has its own longer name, so the log
    // tells it apart from an unlisted number.
    default:
      return "Unknown";
  }
}

int32_t SetAudioSessionMode() {
  const LocalMachineInfo& m = KavoDeviceMachineInfo();
  // This test decides only whether the line is logged; the mode set below depends on the engine
  // mode alone.
  if ((m.modelKind == kMachineKindPad && m.modelGeneration != 0) ||
      (m.modelKind == kMachineKindPhone && m.modelGeneration > 2)) {
    KAVOLogPrint(1, __FILE__, __LINE__, "SetAudioSessionMode -- uses voice chat on iPhone 5 or later / iPad.\n");
  }
  const int32_t mode = KavoEngineMode();
  const char* sessionMode = mode <= 1 ? plat::kAudioSessionModeVoiceChat : plat::kAudioSessionModeDefault;
  std::string error;
  if (!plat::AudioSession::sharedInstance().setMode(sessionMode, &error)) {
    KavoSetDeviceErrorFlag(kKavoDevErrSessionMode);
    if (!error.empty()) {
      KAVOLogPrint(3, __FILE__, __LINE__, "KavoSetAudioSessionMode -- %s, %s\n", sessionMode, error.c_str());
    }
    return -1;
  }
  return 0;
}

void KavoPrivateAVAudioSessionNotificationDelegate::handleAVAudioSessionNotification(
    const plat::Notification& notification) {
  const uint32_t now = kas::WallMs();
  if (notification.name == plat::kAudioSessionMediaServicesLostNotification) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[AVAudioSessionObserver][%u] -- Media Server was killed!\n", now);
    return;
  }
  if (notification.name == plat::kAudioSessionMediaServicesResetNotification) {
    KAVOLogPrint(2, __FILE__, __LINE__, "[AVAudioSessionObserver][%u] -- Media Server was reset!\n", now);
    return;
  }
  if (notification.name != plat::kAudioSessionRouteChangeNotification) return;
  const Json::Value& info = notification.userInfo;
  // Stays 0, logged as the Unknown reason, when the notification carries no integer reason.
  // Looking up an absent key in a const JsonCpp object yields a null value, which fails isInt.
  int32_t reason = 0;
  if (info.isObject() && info[plat::kAudioSessionRouteChangeReasonKey].isInt()) {
    reason = info[plat::kAudioSessionRouteChangeReasonKey].asInt();
  }
  KAVOLogPrint(1, __FILE__, __LINE__, "[AVAudioSessionObserver][%u] -- Route Change Reason: %s\n", now,
               KavoRouteChangeReasonName(reason));
  // Reasons 3 (category change) and 8 (route configuration change) also log the category now in
  // force.
  if (reason == 3 || reason == 8) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[AVAudioSessionObserver][%u] -- Current category: %s\n", now,
                 GetAudioSessionCategoryName());
  }
  // The previous route comes from the notification's own data, while the current one is read from
  // the live session below. The temporary strings live until the log call returns, so passing
  // their c_str is valid.
  KAVOLogPrint(1, __FILE__, __LINE__, "[AVAudioSessionObserver][%u] -- Previous Output Route: %s; Input Route: %s.\n",
               now, kas::FirstPortOf(info, plat::kAudioSessionPreviousRouteKey).c_str(),
               kas::FirstPortOf(info, plat::kAudioSessionPreviousRouteInputsKey).c_str());
  plat::AudioSession& session = plat::AudioSession::sharedInstance();
  // Kept in a variable because it also decides the last step. Outside mode 0, output on the
  // built-in receiver requests route 1, which reads the output again and, as long as no headset
  // has appeared, overrides to the speaker.
  const std::string output = kas::FirstPortOr(session.currentOutputs());
  KAVOLogPrint(1, __FILE__, __LINE__, "[AVAudioSessionObserver][%u] -- Current Output Route: %s; Input Route: %s.\n",
               now, output.c_str(), kas::FirstPortOr(session.currentInputs()).c_str());
  // Media modes move from the earpiece to the loudspeaker.
  if (KavoEngineMode() != 0 && output == plat::kAudioSessionPortBuiltInReceiver) SetAudioSessionAudioRoute(1);
}

// The static keeps ownership and callers get a plain pointer they must not delete. A null result
// is remembered as well, so creation is not tried again.
plat::CallCenter* KavoTelephonyCallCenter() {
  // Made once and kept: its handler may still run on its queue while the
  // process exits.
  static auto* centre = new std::shared_ptr<plat::CallCenter>(plat::CallCenter::create());
  return centre->get();
}

void KavoStartTelephonyWatcher() {
  plat::CallCenter* centre = KavoTelephonyCallCenter();
  if (centre == nullptr) {
    KAVOLogPrint(2, __FILE__, __LINE__, "Could not monitor telephony state.\n");
    return;
  }
  if (!centre->currentCalls().empty()) KAVOLogPrint(1, __FILE__, __LINE__, "One or more phone calls are underway.\n");
  // The handler captures nothing, so it depends on no object that could be gone by the time it
  // runs.
  centre->setCallEventHandler([](const std::string& state) {
    if (state == plat::kCallStateDialing) {
      KAVOLogPrint(1, __FILE__, __LINE__, "A phone call is dialing.\n");
    } else if (state == plat::kCallStateIncoming) {
      KAVOLogPrint(1, __FILE__, __LINE__, "A phone call is incoming.\n");
    } else if (state == plat::kCallStateConnected) {
      KAVOLogPrint(1, __FILE__, __LINE__, "A phone call has just been connected.\n");
    } else if (state == plat::kCallStateDisconnected) {
      KAVOLogPrint(1, __FILE__, __LINE__, "A phone call has been disconnected.\n");
    } else {
      KAVOLogPrint(1, __FILE__, __LINE__, "Unknown telephony state occured.");
    }
  });
}

// Clears the handler but keeps the call centre, so the watcher can be started again. Called before
// any start, it creates the centre first.
void KavoStopTelephonyWatcher() {
  plat::CallCenter* centre = KavoTelephonyCallCenter();
  if (centre != nullptr) centre->setCallEventHandler(nullptr);
}
