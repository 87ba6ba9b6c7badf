// corvane::av::AVAudioCtrlImpl: the context's audio control (one per
// context, made by it and deleted with it or at its stop). It owns no
// device and no engine: the microphone and the speaker are selected
// through the context's audio device manager, everything else goes to the
// room session's audio logic, looked up at each call.
//
// Before the room is entered EnableMic and EnableSpeaker keep the wish in
// the pending switches and answer true; the context applies the
// microphone's when the room has been entered (EnableMic with
// PendingMicSwitch, then SetAudioOutputMode 1) and calls
// UnregistAudioDataCallbackAll before it leaves. PauseAudio saves what
// runs and shuts the audio engine down (a second pause keeps the first
// one's saved state); ResumeAudio restarts it with the saved microphone
// and speaker, the output mode and every registration, format and volume.
//
// The data callbacks: the engine knows one trampoline per tap, with this
// control as its data; the application's callback and data sit in the
// tap's slot under its own lock, which the trampoline holds for the whole
// callback, so once UnregistAudioDataCallback has returned that callback
// is neither running nor called again. The destructor takes every
// trampoline off the engine, in a room or not.
//
// Main thread; the trampolines run on the engine's threads.
#pragma once

#include <cstdint>
#include <string>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/client/AVAudioCtrl.h"

class CAVGAudioLogic;

namespace corvane::av {

class AVContextImpl;

inline constexpr int32_t kAudioDataSourceCount = 7;

class AVAudioCtrlImpl : public AVAudioCtrl {
 public:
  explicit AVAudioCtrlImpl(AVContextImpl* context);
  ~AVAudioCtrlImpl() override;
  AVAudioCtrlImpl(const AVAudioCtrlImpl&) = delete;
  AVAudioCtrlImpl& operator=(const AVAudioCtrlImpl&) = delete;

  std::string GetQualityTips() override;
  void PauseAudio() override;
  bool ResumeAudio() override;
  uint32_t GetVolume() override;
  void SetVolume(uint32_t volume) override;
  uint32_t GetDynamicVolume() override;
  bool EnableMic(bool is_enable) override;
  bool EnableSpeaker(bool is_enable) override;
  bool SetAudioOutputMode(int32_t output_mode) override;
  bool enableHighQuality(bool high_quality) override;
  bool EnableLoopback(bool is_enable) override;
  int32_t RegistAudioDataCallback(int32_t src_type, AudioDataCallback callback, void* custom_data) override;
  int32_t UnregistAudioDataCallback(int32_t src_type) override;
  int32_t UnregistAudioDataCallbackAll() override;
  int32_t SetAudioDataFormat(int32_t src_type, const AudioFrameDesc& format) override;
  int32_t GetAudioDataFormat(int32_t src_type, AudioFrameDesc* format) override;
  int32_t SetAudioDataVolume(int32_t src_type, float volume) override;
  int32_t GetAudioDataVolume(int32_t src_type, float* volume) override;
  bool EnableBoost(bool is_enable) override;
  bool IsBoostEnable() override;
  bool EnableNS(bool is_enable) override;
  bool IsNSEnable() override;
  bool EnableAEC(bool is_enable) override;
  bool IsAECEnable() override;

  bool IsRecording();
  bool IsPlaying();

  AVContextImpl* context() const { return context_; }
  bool PendingMicSwitch() const { return pending_mic_; }
  bool PendingSpeakerSwitch() const { return pending_speaker_; }
  int32_t OutputMode() const { return output_mode_; }
  bool IsPaused() const { return paused_; }
  bool LoopbackState() const { return loopback_; }
  bool IsRegistered(int32_t src_type) const;

  // One tap's trampoline body (engine thread): the frame for the slot's
  // callback, and for taps 1 and 3 its size and format back to the engine.
  // 0 for the reading taps; 0 or -1 for taps 1, 3 and 6.
  int32_t OnAudioData(int32_t src_type, uint8_t* data, int32_t* length, void* format, uint32_t high_id,
                      uint32_t low_id);

 private:
  struct Slot {
    xpmutex_t lock;
    AudioDataCallback callback = nullptr;
    void* custom_data = nullptr;
  };
  struct Format {
    uint32_t sample_rate = 0;
    uint32_t channel_num = 0;
    uint32_t bits = 0;
  };

  bool InMainThread(const char* function);
  bool InRoom(const char* function);
  // The room session's audio logic (no reference kept), logging `level`
  // "... logic == NULL." when there is none.
  CAVGAudioLogic* Logic(const char* function, int level, const char* missing);
  int32_t RegisterTrampoline(CAVGAudioLogic* logic, int32_t src_type);
  // Takes the slot's callback off and the trampoline off the engine.
  int32_t UnregisterSlot(CAVGAudioLogic* logic, int32_t src_type);

  int32_t output_mode_ = 0;
  bool pending_mic_ = false;
  bool pending_speaker_ = true;
  Slot slots_[kAudioDataSourceCount];
  bool saved_mic_ = false;
  bool saved_speaker_ = false;
  bool loopback_ = false;
  bool registered_[kAudioDataSourceCount] = {};
  bool format_set_[kAudioDataSourceCount] = {};
  Format formats_[kAudioDataSourceCount];
  bool volume_set_[kAudioDataSourceCount] = {};
  float volumes_[kAudioDataSourceCount] = {};
  bool paused_ = false;
  AVContextImpl* context_;
};

}  // namespace corvane::av
