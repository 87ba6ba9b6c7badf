// The speech kernels of the pre-processing node: noise suppressor, gain
// stage (with its level statistics), voice detector and level meter. The
// first three run on the audio-processing library's 10 ms engine, one
// instance per kernel with only that kernel switched on; a 20 ms frame is
// handed to it in 10 ms halves. Each is used by one node on one thread.
#pragma once
#include <cstdint>
#include <memory>

class KavoApmEngine;

class KavoNoiseSuppressor {
 public:
  KavoNoiseSuppressor();
  ~KavoNoiseSuppressor();
  // 0, or -1 for a rate the engine does not take (8000, 16000, 32000, 48000 only).
  int32_t Init(int32_t sampleRate);
  // Suppresses noise in place in `samples` of one channel.
  void Process(int16_t* samples, int32_t count);

 private:
  std::unique_ptr<KavoApmEngine> apm_;
};

struct KavoLevelStat {
  int64_t frames = 0;
  double sumSquares = 0;
  int32_t peak = 0;
  // RMS and peak in dB below full scale and as sample values.
  double RmsDb() const;
  double PeakDb() const;
  double RmsValue() const;
  void Add(const int16_t* samples, int32_t count);

 private:
  int64_t samplesSeen_ = 0;
};

class KavoGainStage {
 public:
  // The statistics need at least this many frames.
  static constexpr int64_t kMinStatFrames = 501;
  KavoGainStage();
  ~KavoGainStage();
  int32_t Init(float first, float minimum, float maximum, int32_t dynamics, int32_t sampleRate);
  // Runs in place on one frame of one channel (or interleaved channels).
  void Process(int16_t* samples, int32_t count, int32_t channels);
  int16_t LevelWord() const { return level_; }
  // The device gain the stage asks for, on the 16-bit scale its listeners
  // read (65535 is unity); 0 before a successful Init.
  static constexpr int32_t kUnityGainWord = 0xFFFF;
  int32_t GainWord() const { return gain_; }
  bool Speech() const { return speech_; }
  const KavoLevelStat& InputStat() const { return in_; }
  const KavoLevelStat& OutputStat() const { return out_; }

 private:
  std::unique_ptr<KavoApmEngine> apm_;
  int16_t level_ = 0;
  int32_t gain_ = 0;
  bool speech_ = false;
  KavoLevelStat in_;
  KavoLevelStat out_;
};

class KavoVoiceDetector {
 public:
  KavoVoiceDetector();
  ~KavoVoiceDetector();
  // Quality mode (the least aggressive); -1 for a rate it does not take.
  int32_t Init(int32_t sampleRate);
  // 1 voice, 0 noise; a detector that failed to set up, or a frame it does
  // not take, counts as voice.
  int32_t Process(const int16_t* samples, int32_t count);

 private:
  std::unique_ptr<KavoApmEngine> apm_;
  int32_t rate_ = 0;
};

// Running level of the frames fed since the last reset.
class CVolumeMeter {
 public:
  void Reset(int32_t sampleRate);
  void Feed(const int16_t* samples, int32_t count);
  int32_t Peak() const { return peak_; }
  int32_t SampleRate() const { return rate_; }

 private:
  int32_t rate_ = 0;
  int32_t peak_ = 0;
};
