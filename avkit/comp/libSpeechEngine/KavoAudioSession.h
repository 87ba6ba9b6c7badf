// The audio engine's use of the shared audio session: the table of session
// operations that the audio unit owner and the graph call (filled once per
// process, with the wide-band flag), the category name table, the mode
// rule, the observer of route-change and media-services notifications, and
// the telephony watcher that logs call states while the graph is
// initialised. Every failing call logs, sets its device error bit and
// answers -1.
#pragma once

#include <cstdint>

namespace plat {
struct Notification;
class CallCenter;
}

// The table, by entry number; entries 1, 5 and 7 have no caller.
struct KavoAudioSessionTable {
  int32_t (*configAudioSession)() = nullptr;                       // 0
  void* unused1 = nullptr;                                         // 1
  int32_t (*activateAudioSession)(bool active) = nullptr;          // 2
  int32_t (*setAudioRoute)(int32_t route) = nullptr;               // 3
  int32_t (*getAudioOutputRoute)(char* buffer, int32_t size) = nullptr;  // 4
  void* unused5 = nullptr;                                         // 5
  int32_t (*setInputGain)(float gain) = nullptr;                   // 6
  void* unused7 = nullptr;                                         // 7
  const char* (*getCategoryName)() = nullptr;                      // 8
  int32_t (*getHardwareIOBufferDuration)(float* out) = nullptr;    // 9
  void (*registerNotifications)(bool on) = nullptr;                // 10
};

// Fills the table and sets the wide-band flag, once per process.
void KavoFillAudioSessionTable();
// The table (filled on first use).
const KavoAudioSessionTable& KavoAudioSessionOps();
// Tests: sets the wide-band flag again from the machine description.
void KavoRefreshAudioSessionTableForTesting();

int32_t KavoConfigAudioSession();
int32_t KavoActivateAudioSession(bool active);
// 0 and 2 give the output to the system; 1 asks for the loudspeaker
// unless a headset is connected.
int32_t SetAudioSessionAudioRoute(int32_t route);
// The first output's port type or "NA"; the buffer must hold 64 bytes.
int32_t GetAudioSessionAudioOutputRoute(char* buffer, int32_t size);
int32_t SetAudioSessionInputGain(float gain);
const char* GetAudioSessionCategoryName();
int32_t GetHardwareIOBufferDuration(float* out);
void RegisterAudioSessionNotifications(bool on);
// VoiceChat in engine modes 0 and 1, Default in 2 and 3.
int32_t SetAudioSessionMode();
// The log name of a route-change reason.
const char* KavoRouteChangeReasonName(int32_t reason);

// Receives the three session notifications while registered.
class KavoPrivateAVAudioSessionNotificationDelegate {
 public:
  static void handleAVAudioSessionNotification(const plat::Notification& notification);
};

// The graph's initialisation and uninitialisation: install and remove the
// call-event handler of the process's call centre.
void KavoStartTelephonyWatcher();
// The process's call centre (made on first use), null when the platform
// has none.
plat::CallCenter* KavoTelephonyCallCenter();
void KavoStopTelephonyWatcher();
