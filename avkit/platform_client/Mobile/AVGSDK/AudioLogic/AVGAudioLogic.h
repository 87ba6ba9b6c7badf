// CAVGAudioLogic: the room-side owner of everything audio while a room
// session exists. The session makes one per session and binds it (`Init`)
// to the media engine, its holder and its audio sink; the public audio
// objects then drive it: recording (microphone, stream 3) and playback
// (speaker, stream 4), device choice, volumes, processing switches, data
// taps. The room feeds it the QoS push (encoder rows, FEC, duration,
// switches), the audio QoS record, the members heard, and asks it for the
// audio abilities of its room request.
//
// On top of the media engine it keeps the wanted state and device choice
// of both directions (a stream starts only when wanted, chosen and
// pending), the current AudioParam, the speaking table with its silence
// timer, and the audio blacklist.
//
// Threads: every operation that drives the engine runs on the shared task
// thread "sdk_task_default"; called from another thread it is posted there
// as a named record ("AsynStartStream", ...). The check timer fires there.
// The speaking table is under the speaking lock (CheckUserAudio comes from
// the session's thread); each device list has its own lock; the engine and
// sink references are taken under the reference lock, so an operation in
// flight keeps the engine it started with. The enumeration's completion
// runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "avkit/XPlatform/xputil/xpasyncall.h"
#include "avkit/XPlatform/xputil/xprefcount.h"
#include "avkit/XPlatform/xputil/xpstring.h"
#include "avkit/XPlatform/xputil/xptimer.h"
#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

class CWorkTaskHelp;
struct tagAVGAbilityOption;
struct tagAudioQosParam;

// The session's side of the audio logic; called on the work thread.
class IAudioSink {
 public:
  virtual ~IAudioSink() = default;
  virtual void OnDeviceStart(const char* deviceId, int32_t retCode) = 0;
  virtual void OnDeviceStop(const char* deviceId, int32_t retCode) = 0;
  // Members who began speaking, stopped speaking, were blacklisted and were
  // taken off the blacklist.
  virtual void OnUserSwitch(const std::vector<uint64_t>& started,
                            const std::vector<uint64_t>& stopped,
                            const std::vector<uint64_t>& blacklisted,
                            const std::vector<uint64_t>& unblacklisted) = 0;
  virtual void OnDetectAudioDataIssue(int32_t kind) = 0;
};

// The device ids the sink hears.
inline constexpr const char* kAudioMicDeviceId = "\\audio\\mic";
inline constexpr const char* kAudioPlayerDeviceId = "\\audio\\player";

// One entry of a device list: name, id and index in the engine's list.
// In its own namespace: the quality statistics' device description has
// the same name.
namespace avgaudio {
struct tagAVGDeviceInfo : public CRefCountSafe {
  xp::strutf16 strName;
  xp::strutf16 strId;
  uint32_t uiIndex = 0;
};
}  // namespace avgaudio

// The limits the application forces on the audio the client offers.
struct AudioSpeciLimit {
  uint32_t Codec = 0;
  uint32_t Fs = 0;
  uint32_t Ch = 0;
  uint32_t Duration = 0;
  uint32_t Bitrate = 0;
  uint32_t Aec = 0;
  uint32_t Agc = 0;
  uint32_t Ans = 0;
  uint32_t Vad = 0;
  uint32_t Fec = 0;
};

// The enumeration's callback: its one operation is the completion, called
// on the main thread.
class IAVGEnumDeviceCallback;

// The directions of device selection, stream start and stop.
inline constexpr uint32_t kAudioDirMic = 1;
inline constexpr uint32_t kAudioDirSpeaker = 2;
// A volume of this value is not set.
inline constexpr uint32_t kAudioVolumeUnset = 101;
// Device index: the engine's default device, and no device wanted.
inline constexpr int32_t kAudioDeviceDefault = -2;
inline constexpr int32_t kAudioDeviceNone = -1;

class CAVGAudioLogic : public CRefCountSafe, public CAsynCall, public CXPTimer {
 public:
  CAVGAudioLogic();

  // Devices.
  void EnumDevice(IAVGEnumDeviceCallback* callback);
  uint32_t GetMicCount();
  bool GetMicAt(uint32_t index, avgaudio::tagAVGDeviceInfo** out);
  uint32_t GetSpeakerCount();
  bool GetSpeakerAt(uint32_t index, avgaudio::tagAVGDeviceInfo** out);

  // Processing switches and engine pass-throughs (0 without engine).
  void EnableMicAGC(bool on);
  int32_t EnableLoopback(bool on);
  // The engine re-applies its stored parameters: 1, or -1 without engine.
  int32_t ReapplyAudParam();
  int32_t IsMicAGCEnabled();
  int32_t EnableNS(bool on);
  int32_t IsNSEnabled();
  int32_t EnableAEC(bool on);
  int32_t IsAECEnabled();
  int32_t SetEngineStringLists(int32_t firstCount, const xp::strutf16* first, int32_t secondCount,
                               const xp::strutf16* second);

  // Microphone.
  void SelectMic(int32_t index);
  void SelectMicById(const xp::strutf16& id);
  bool GetCurrentMicId(xp::strutf16* out);
  void StartRecord();
  void StopRecord();
  bool IsRecording();
  // 0..100, rounded up from the engine's 0..65535.
  bool GetMicVolume(uint32_t* out);
  // 0..100 (above 100: full); 101 leaves the volume as it is.
  void SetMicVolume(uint32_t volume);
  bool GetMicDynamicVolume(uint32_t* out);

  // Speaker.
  void SelectSpeaker(int32_t index);
  void SelectSpeakerById(const xp::strutf16& id);
  bool GetCurrentSpeakerId(xp::strutf16* out);
  void StartPlay();
  void StopPlay();
  bool IsPlaying();
  bool GetSpeakerVolume(uint32_t* out);
  void SetSpeakerVolume(uint32_t volume);
  bool GetSpeakerDynamicVolume(uint32_t* out);

  bool GetAudioStatFlag(int32_t* out);
  void ChangeSpeakerMode(int32_t mode);
  // Pausing: both streams stopped, then the audio engine taken down.
  void UninitAudEngine();
  // Resuming: the audio engine brought up and given the audio parameters;
  // false without engine or when the audio engine was up already.
  bool InitAudEngine();

  // Speaking detection: with both non-zero the check timer runs with the
  // period (ms) and a member silent for more than `limit` periods is
  // reported stopped; otherwise the timer is killed and every speaker is
  // reported stopped. Waits for the work thread.
  void SetSpeakingCheck(uint32_t periodMs, uint32_t limit);
  std::vector<uint64_t> GetSpeakingList();
  void Blacklist_Add(uint64_t member);
  void Blacklist_Remove(uint64_t member);
  bool IsInBlacklist(uint64_t member);
  std::vector<uint64_t> GetBlacklist();
  void SetUserValue(uint64_t key, uint64_t value);
  // fromMap: the stored value (false when none); otherwise the monotonic
  // time in ms, truncated to 32 bits.
  bool GetUserValue(uint64_t key, uint64_t* out, bool fromMap);

  int GetAudioStat(tagAudioStat* out, int flag);
  int32_t GetEngineStat(void* first, void* second);
  bool GetAudioEngineInfo(int32_t out[4]);
  bool GetAudioQualityWord(uint64_t* out);
  bool GetAudParam(AudioParam* out);
  void SetAudioSpeciLimit(const AudioSpeciLimit& limit);
  bool IsSpeaking(uint64_t member);

  // Audio data taps (sources 0 to 6): -1 without engine (0 for the read
  // of a source's switch).
  int32_t RegistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback, void* context);
  int32_t UnregistAudioDataCallback(int32_t src, CKAVODataInterface::DataCallback callback);
  int32_t UnregistAllAudioDataCallback(int32_t src);
  int32_t SetAudioDataSource(int32_t src, int32_t on);
  int32_t IsAudioDataSourceOn(int32_t src);
  int32_t SetAudioDataFormat(int32_t src, const CKAVODataInterface::audio_param* format);
  int32_t GetAudioDataFormat(int32_t src, CKAVODataInterface::audio_param* format);
  int32_t SetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback, double volume);
  int32_t GetAudioDataVolume(int32_t src, CKAVODataInterface::DataCallback callback, float* volume);

  // Binds the engine, the session's holder and the sink (each replaces the
  // one held); true.
  bool Init(IMultiMediaEngine* engine, CRefCount* sessionHolder, IAudioSink* sink);
  // Kills the check timer, stops both streams, lets go of the engine and
  // the sink, empties the speaking table and the blacklist.
  void Destroy();
  // The client's audio abilities into the room request: the engine's codec
  // capability blob, the encoder masks and the special limit.
  bool FillAudioLimit(const tagMediaDeviceAbility* ability, tagAVGAbilityOption* option);
  // The audio QoS record: applied at once, whether or not recording.
  int32_t OnRecvQosPush(const tagAudioQosParam& record);
  // A member was heard.
  void CheckUserAudio(uint64_t member);
  bool SetEngineFlag(uint8_t flag);
  void OnRecv0x1BScPush(const tagAVGAbilityOption* push);
  void SetEngineValuePair(uint32_t first, uint32_t second);
  // Audio data missing (0) or too little (1), for the sink.
  void DetectAudioDataIssue(int32_t kind);
  void ResetState();
  // The check timer's tick.
  void OnTimer(uint32_t timerId) override;
  // The hello's two values, for the audio engine.
  void OnHelloEnd(uint32_t first, uint32_t second);

  // What the logic holds, for its callers' tests.
  uint32_t SpeakingLimit() const { return speakingLimit_.load(); }
  bool IsCheckTimerRunning();
  CXPTaskBase* GetWorkTask() const;

  // The work-thread bodies of the posted records.
  void EnumDeviceBody(CScopePtr<CAVGAudioLogic> self, CScopePtr<IAVGEnumDeviceCallback> callback);
  void EnumDeviceCallbackBody(CScopePtr<CAVGAudioLogic> self, CScopePtr<IAVGEnumDeviceCallback> callback);
  void AsynEnableMicAGC(CScopePtr<CAVGAudioLogic> self, bool on);
  void AsynSelectDevice(CScopePtr<CAVGAudioLogic> self, uint32_t flags);
  void AsynStartStream(CScopePtr<CAVGAudioLogic> self, uint32_t flags);
  void AsynStopStream(CScopePtr<CAVGAudioLogic> self, uint32_t flags);
  void AsynSetVolumn(CScopePtr<CAVGAudioLogic> self, uint32_t micVolume, uint32_t speakerVolume);
  void AsynChangeSpeakerMode(CScopePtr<CAVGAudioLogic> self, int32_t mode);
  void AsynUninitAudEngine(CScopePtr<CAVGAudioLogic> self);
  bool AsynInitAudEngine(CScopePtr<CAVGAudioLogic> self);
  void AsynStartCheckTimer(CScopePtr<CAVGAudioLogic> self, uint32_t periodMs);
  void AsynKillCheckTimer(CScopePtr<CAVGAudioLogic> self);
  void AsynBlacklistAdd(CScopePtr<CAVGAudioLogic> self, uint64_t member);
  void AsynBlacklistRemove(CScopePtr<CAVGAudioLogic> self, uint64_t member);
  // The audio fields of a QoS push, as posted.
  struct PushFields;
  void AsynHandle0x1BScPush(CScopePtr<CAVGAudioLogic> self, std::shared_ptr<PushFields> push);

 protected:
  ~CAVGAudioLogic() override;

 private:
  // One direction's choice and wanted state.
  struct Direction {
    std::mutex listLock;
    std::vector<CScopePtr<avgaudio::tagAVGDeviceInfo>> list;
    bool byId = false;
    int32_t index = kAudioDeviceDefault;
    xp::strutf16 id;
    bool wanted = false;
    uint32_t volume = kAudioVolumeUnset;
    bool stale = true;
    bool pending = false;
  };

  CScopePtr<IMultiMediaEngine> Engine();
  IAudioSink* Sink();
  Direction& Dir(bool speaker) { return speaker ? speaker_ : mic_; }
  // Re-reads a device list from the engine; false when it came back empty.
  bool ReadDeviceList(const CScopePtr<IMultiMediaEngine>& engine, bool speaker);
  uint32_t DeviceCount(bool speaker);
  bool DeviceAt(bool speaker, uint32_t index, avgaudio::tagAVGDeviceInfo** out);
  void Select(bool speaker, bool byId, int32_t index, const xp::strutf16& id);
  void StartStream(uint32_t flags);
  void StopStream(uint32_t flags);
  // The start of one direction in AsynStartStream.
  void StartDirection(const CScopePtr<IMultiMediaEngine>& engine, bool speaker, const tagAudioDeviceArg& arg);
  bool GetVolume(bool speaker, uint32_t* out);
  bool GetDynamicVolume(bool speaker, uint32_t* out);
  void SetVolume(bool speaker, uint32_t volume);
  void StartCheckTimer(uint32_t periodMs);
  void KillCheckTimer();
  // Stops both streams and lets go of the engine.
  void StopAndReleaseEngine();
  // Empties the speaking table and the blacklist and drops the special
  // limit (both teardowns end with it).
  void ForgetRoom();
  void ReportUserSwitch(const std::vector<uint64_t>& started, const std::vector<uint64_t>& stopped,
                        const std::vector<uint64_t>& blacklisted, const std::vector<uint64_t>& unblacklisted);

  std::atomic<uint32_t> speakingLimit_{0};
  std::mutex speakingLock_;
  std::map<uint64_t, uint64_t> speaking_;
  // Changed on the work thread only; read under the speaking lock too.
  std::set<uint64_t> blacklist_;
  std::unique_ptr<CWorkTaskHelp> workTask_;

  // The engine, the session holder and the sink, under the reference lock.
  std::mutex refLock_;
  IMultiMediaEngine* engine_ = nullptr;
  CRefCount* session_ = nullptr;
  IAudioSink* sink_ = nullptr;

  // The directions' state, changed on the work thread (the choice fields
  // also by the callers that set them before posting the selection).
  std::mutex stateLock_;
  Direction mic_;
  Direction speaker_;

  std::mutex valueLock_;
  std::map<uint64_t, uint64_t> userValues_;

  // Audio parameters, the push's last result and the special limit, under
  // the parameter lock.
  std::mutex paramLock_;
  std::unique_ptr<AudioParam> audParam_;
  AudioParam lastApplied_{};
  std::unique_ptr<AudioSpeciLimit> speciLimit_;
};
