// AudioRecordAndPlayer: opens the voice-processing input/output audio unit
// for recording (work mode bit 0), playing (bit 1) or both, and exchanges
// fixed-size 16-bit PCM frames with its delegate. Captured audio is
// gathered into whole record frames and handed to DevPutData unless the
// microphone is muted; played audio is fetched a play frame at a time with
// DevGetData, straight into the unit's buffer while a whole frame is still
// needed, else into the play buffer whose rest is kept for the next period.
// A frame is channels × duration × rate / 1000 × 2 bytes.
//
// The control operations (Start, Stop, the setters) run on one thread; the
// two callbacks run on the unit's I/O thread and only read the formats,
// which do not change while the unit runs. Stop disposes of the unit (its
// thread ends) before the buffers go.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/AudioUnit.h"

class AudioRecordAndPlayerDelegate {
 public:
  // A captured frame.
  virtual void DevPutData(const uint8_t* data, int32_t length) = 0;
  // Fills `buffer` with a play frame of `length` bytes: 0 when it did, -1
  // when it has nothing (the rest of the period is silence), any other
  // value ends the period.
  virtual int32_t DevGetData(uint8_t* buffer, int32_t length) = 0;

 protected:
  ~AudioRecordAndPlayerDelegate() = default;
};

// The unit and what it was set up with.
struct AudioUnitData {
  plat::AudioUnit* audioUnit = nullptr;
  plat::AudioComponentDescription desc;
  plat::AudioStreamFormat inDf;
  plat::AudioStreamFormat outDf;
  bool aComponent = false;
  plat::AudioUnitCallback callbackStruct;
  bool mIsRunning = false;
};

class AudioRecordAndPlayer {
 public:
  static constexpr int32_t kModeRecord = 1;
  static constexpr int32_t kModePlay = 2;

  AudioRecordAndPlayer();
  ~AudioRecordAndPlayer();
  AudioRecordAndPlayer(const AudioRecordAndPlayer&) = delete;
  AudioRecordAndPlayer& operator=(const AudioRecordAndPlayer&) = delete;

  // The session in play-and-record with Bluetooth input.
  void initAudio();
  void releaseAudio() {}
  // Rate (Hz), channels and frame duration (ms); 0.
  int32_t setRecDataFormat(int32_t rate, int32_t channels, int32_t lengthMs);
  int32_t setPlayDataFormat(int32_t rate, int32_t channels, int32_t lengthMs);
  void setWorkMode(int32_t mode) { mWorkMode = mode; }
  void setDelegate(std::weak_ptr<AudioRecordAndPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  void setMicrophoneMute(bool mute) { bMuteMic.store(mute); }
  void setIsStop(bool stopped) { isStoped.store(stopped); }
  bool isStop() const { return isStoped.load(); }
  AudioUnitData aUnitData() const { return aUnitData_; }
  void setAUnitData(const AudioUnitData& data) { aUnitData_ = data; }

  int32_t recFrameSize() const { return mInFrameSize; }
  int32_t playFrameSize() const { return mOutFrameSize; }

  // 0 when running (or already), -1 on any failure.
  int32_t Start();
  int32_t Stop();

 private:
  static int32_t InputCallback(void* context, uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp,
                               uint32_t bus, uint32_t frames, plat::AudioUnitBufferList* data);
  static int32_t RenderCallback(void* context, uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp,
                                uint32_t bus, uint32_t frames, plat::AudioUnitBufferList* data);
  int32_t OnInput(uint32_t* actionFlags, const plat::AudioUnitTimeStamp* timeStamp, uint32_t bus, uint32_t frames);
  int32_t OnRender(uint32_t frames, plat::AudioUnitBufferList* data);
  // Sets the unit up as the mode asks; false (unit disposed) on a failure.
  bool SetUpUnit();
  void DisposeUnit();

  AudioUnitData aUnitData_;
  std::atomic<bool> isStoped{true};
  std::weak_ptr<AudioRecordAndPlayerDelegate> delegate_;
  int32_t mInSamplerate = 0;
  int32_t mInChannels = 0;
  int32_t mInFrameDuration = 0;
  int32_t mInFrameSize = 0;
  int32_t mOutSamplerate = 0;
  int32_t mOutChannels = 0;
  int32_t mOutFrameDuration = 0;
  int32_t mOutFrameSize = 0;
  int32_t mWorkMode = 0;
  std::vector<uint8_t> pRecBuff;
  int32_t mLeftLenth = 0;
  std::vector<uint8_t> pPlayBuff;
  int32_t mPBLeft = 0;  // bytes at the start of pPlayBuff not yet played
  std::vector<uint8_t> renderScratch_;
  std::atomic<bool> bMuteMic{false};
};
