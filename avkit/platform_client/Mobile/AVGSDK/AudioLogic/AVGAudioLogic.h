// CAVGAudioLogic: the room's audio logic as the room layer calls it. It
// keeps the speaking set (members heard since the check began), the audio
// blacklist, the members' audio sequence values and the speaking-check
// setting, and reports speaking changes to the session's IAudioSink.
//
// For now it runs no audio engine: no stream starts, the check timer does
// not tick (a member stays in the speaking set until the check stops or
// the member is blacklisted), the audio limits and QoS records are logged,
// not applied. Created by the session with one reference; the tables are
// guarded by the logic's own lock, so the session may call from its thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "avkit/XPlatform/xputil/xprefcount.h"

class IMultiMediaEngine;
struct tagAVGAbilityOption;
struct tagAudioQosParam;
struct tagMediaDeviceAbility;

// The session's side of the audio logic.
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

// The audio statistics the media engine reports.
struct tagAudioStat {
  uint32_t uiRecvExpected = 0;
  uint32_t uiRecv = 0;
  uint32_t uiLossTime = 0;
  uint32_t uiLossModel = 0;
  uint32_t uiBytes = 0;
  uint32_t uiJitter = 0;
  uint32_t uiQuality0 = 0;
  uint32_t uiQuality1 = 0;
  std::vector<std::array<uint8_t, 88>> channels;
  uint32_t uiDelay = 0;
  uint32_t uiEncBitrate = 0;
  uint32_t uiEncPacketBitrate = 0;
};

class CAVGAudioLogic : public CRefCountSafe {
 public:
  CAVGAudioLogic();

  // Keeps the engine and the sink; true.
  bool Create(IMultiMediaEngine* engine, CRefCount* sessionHolder, IAudioSink* sink);
  // Logs "CAVGAudioLogic::Destroy()", stops the check and lets go of the
  // engine and the sink.
  void Destroy();

  // Logs; writes nothing (no engine describes its codecs): false.
  bool FillAudioLimit(const tagMediaDeviceAbility* ability, tagAVGAbilityOption* option);

  // The speaking check: with both values non-zero it is on (period in ms,
  // `limit` silent periods); otherwise off, reporting every speaking member
  // as stopped.
  void SetSpeakingCheck(uint32_t periodMs, uint32_t limit);
  bool IsCheckTimerOn() const;
  uint32_t CheckPeriod() const;
  uint32_t CheckLimit() const;

  // A member was heard: unless blacklisted or the check is off, it enters
  // the speaking set (reported once, when new).
  void CheckUserAudio(uint64_t tinyId);
  bool IsSpeaking(uint64_t tinyId) const;
  std::vector<uint64_t> GetSpeakingList() const;

  void Blacklist_Add(uint64_t tinyId);
  void Blacklist_Remove(uint64_t tinyId);
  bool IsInBlacklist(uint64_t tinyId) const;

  // Audio data missing (0) or scarce (1), for the audio device object;
  // there is none yet.
  void OnAudioDataIssue(int32_t kind);
  // The two hello values, for the audio engine; there is none yet.
  void OnHelloEnd(uint32_t first, uint32_t second);
  void OnRecv0x1BScPush(const tagAVGAbilityOption* push);
  void OnRecvQosPush(const tagAudioQosParam& param);

  void SetUserAudioSeq(uint64_t tinyId, uint32_t value);
  // The value last set, 0 when none.
  uint32_t GetUserAudioSeq(uint64_t tinyId) const;

  bool IsCaptureStreamRunning() const { return false; }
  bool IsPlayStreamRunning() const { return false; }
  // 0 with `out` emptied: no engine counts audio.
  int GetAudioStat(tagAudioStat* out, int flag);

 protected:
  ~CAVGAudioLogic() override;

 private:
  void StopCheckLocked(std::vector<uint64_t>* stopped);

  mutable std::mutex mutex_;
  IMultiMediaEngine* engine_ = nullptr;
  IAudioSink* sink_ = nullptr;
  uint32_t checkPeriod_ = 0;
  uint32_t checkLimit_ = 0;
  bool checkOn_ = false;
  // Speaking members and their silent periods.
  std::map<uint64_t, uint64_t> speaking_;
  std::set<uint64_t> blacklist_;
  std::map<uint64_t, uint32_t> audioSeqs_;
};
