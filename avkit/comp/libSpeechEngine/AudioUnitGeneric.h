// AudioUnitGenericImpl: the process's one owner of the shared input/output
// audio unit. It creates and configures the unit for the engine mode (kind,
// formats, callbacks), starts it with the first of recording and playout
// and stops it with the second, and runs the unit's two real-time
// callbacks: the recording callback renders the microphone's samples and
// hands them to the recording delegate (the capture node), the playout
// callback asks the playout delegate (the render node) to fill the speaker
// buffer and mixes the data observer's loopback audio in.
//
// The control operations run under the unit's recursive lock; the
// callbacks only try it and skip the buffer when it is held. Made on first
// use and never destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "platform/AudioUnit.h"

class AudioUnitCallbackDelegate {
 public:
  virtual int32_t OnRenderCallback(uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus,
                                   uint32_t frames, plat::AudioUnitBufferList* data) = 0;

 protected:
  ~AudioUnitCallbackDelegate() = default;
};

// The unit's formats for an engine mode: playout rate and channels, and
// the capture rate (mono; 0 in mode 2, which captures nothing).
struct KavoUnitFormats {
  int32_t playoutRate;
  int32_t playoutChannels;
  int32_t captureRate;
};
KavoUnitFormats KavoUnitFormatsForMode(int32_t mode);

class AudioUnitGeneric {
 public:
  virtual int32_t SetCallbackDelegate(int32_t which, AudioUnitCallbackDelegate* delegate) = 0;
  virtual int32_t InitAudioUnit() = 0;
  virtual int32_t UninitAudioUnit() = 0;
  virtual int32_t StartPlayout() = 0;
  virtual int32_t StopPlayout() = 0;
  virtual int32_t StartRecording() = 0;
  virtual int32_t StopRecording() = 0;
  virtual int32_t SetBypassVoiceProcessing(int32_t bypass) = 0;
  virtual bool IsVoiceProcessingBypassed() = 0;
  virtual ~AudioUnitGeneric() = default;
};

class AudioUnitGenericImpl : public AudioUnitGeneric {
 public:
  static constexpr int32_t kRecordingDelegate = 1;
  static constexpr int32_t kPlayoutDelegate = 0;

  static AudioUnitGenericImpl& sharedInstance();

  int32_t SetCallbackDelegate(int32_t which, AudioUnitCallbackDelegate* delegate) override;
  int32_t InitAudioUnit() override;
  int32_t UninitAudioUnit() override;
  int32_t StartPlayout() override;
  int32_t StopPlayout() override;
  int32_t StartRecording() override;
  int32_t StopRecording() override;
  int32_t SetBypassVoiceProcessing(int32_t bypass) override;
  bool IsVoiceProcessingBypassed() override;

  bool IsInitialized() const { return initialized_.load(); }
  bool IsRecording() const { return recording_.load(); }
  bool IsPlaying() const { return playing_.load(); }
  // The unit (null when none) and its kind.
  plat::AudioUnit* Unit() const { return unit_; }
  uint32_t UnitSubtype() const;

  // Tests: stops and disposes the unit and puts every flag and delegate
  // back as at creation.
  void ResetForTesting();

 private:
  AudioUnitGenericImpl() = default;
  int32_t startDirection(bool recording);
  int32_t stopDirection(bool recording);
  void disposeUnit();
  static int32_t RecordingCallback(void* context, uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp,
                                   uint32_t bus, uint32_t frames, plat::AudioUnitBufferList* data);
  static int32_t PlayoutCallback(void* context, uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp,
                                 uint32_t bus, uint32_t frames, plat::AudioUnitBufferList* data);

  CSysLock lock_;
  plat::AudioUnit* unit_ = nullptr;
  const uint32_t sampleBits_ = 16;
  std::atomic<bool> initialized_{false};
  std::atomic<bool> recording_{false};
  std::atomic<bool> playing_{false};
  std::atomic<AudioUnitCallbackDelegate*> recordingDelegate_{nullptr};
  std::atomic<AudioUnitCallbackDelegate*> playoutDelegate_{nullptr};
  std::atomic<bool> loopbackFlushPending_{true};
};
