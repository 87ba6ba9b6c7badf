// AudioRecorder: records sound into a file, as the phone's recorder does:
// made for a file and a settings record, prepared (the file is created),
// started and stopped; while it records it tells the elapsed time and, with
// metering on, the peak and average power of what came in since the last
// meter update. MPEG-4 AAC in an MP4 file is the format it writes.
//
// This machine has no microphone: sound comes from the process's input
// source, which the host or a test sets (AudioInputSource). The recorder
// takes from it as much sound as the platform clock says has passed, when
// the meters are updated and when it stops. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace plat {

class AacMp4Writer;

// The format code of MPEG-4 AAC ('aac ').
inline constexpr uint32_t kAudioFormatMPEG4AAC = 1633772320;
// Encoder qualities.
inline constexpr int kAudioQualityMin = 0;
inline constexpr int kAudioQualityLow = 0x20;
inline constexpr int kAudioQualityMedium = 0x40;
inline constexpr int kAudioQualityHigh = 0x60;
inline constexpr int kAudioQualityMax = 0x7F;
// The power a meter reads for silence, in decibels.
inline constexpr float kAudioMeterSilence = -160.0f;

struct AudioRecorderSettings {
  uint32_t formatID = kAudioFormatMPEG4AAC;
  double sampleRate = 44100;
  int numberOfChannels = 1;
  int linearPCMBitDepth = 16;
  int encoderQuality = kAudioQualityMedium;
};

// The process's sound input. read() fills `frames` interleaved samples
// (-1 to 1) of `channels` channels at `sampleRate`: the next stretch of
// what the microphone hears.
class AudioInputSource {
 public:
  virtual ~AudioInputSource() = default;
  virtual void read(float* samples, size_t frames, int sampleRate, int channels) = 0;
};

// A steady sine tone of one amplitude (0: silence) on every channel: the
// input the host gives its recorders, and a known sound for tests.
class ToneInputSource final : public AudioInputSource {
 public:
  explicit ToneInputSource(double amplitude = 0.0, double frequency = 440.0)
      : amplitude_(amplitude), frequency_(frequency) {}
  void setAmplitude(double amplitude) { amplitude_ = amplitude; }
  double amplitude() const { return amplitude_; }
  void read(float* samples, size_t frames, int sampleRate, int channels) override;

 private:
  double amplitude_;
  double frequency_;
  int64_t position_ = 0;
};

class AudioRecorder {
 public:
  // The input recorders take sound from; none at start (record() fails).
  static void setInputSource(std::shared_ptr<AudioInputSource> source);
  static std::shared_ptr<AudioInputSource> inputSource();

  // Null, with `error` set, for a format other than MPEG-4 AAC, a sample
  // rate outside 8000 to 96000, or other than one or two channels.
  static std::shared_ptr<AudioRecorder> create(const std::string& path, const AudioRecorderSettings& settings,
                                               std::string* error = nullptr);
  ~AudioRecorder();
  AudioRecorder(const AudioRecorder&) = delete;
  AudioRecorder& operator=(const AudioRecorder&) = delete;

  const std::string& path() const { return path_; }
  const AudioRecorderSettings& settings() const { return settings_; }

  // Creates (or empties) the file; false when it cannot be written.
  bool prepareToRecord();
  // Prepares when needed and starts; false without an input source or a
  // writable file.
  bool record();
  // Completes the file. The elapsed time goes back to 0.
  void stop();
  bool isRecording() const { return recording_; }
  // Seconds since record(); 0 when not recording.
  double currentTime() const;

  bool isMeteringEnabled() const { return metering_; }
  void setMeteringEnabled(bool on) { metering_ = on; }
  // Takes the sound that came in since the last update and measures it.
  void updateMeters();
  // Decibels relative to full scale of the last update: 0 at full scale,
  // kAudioMeterSilence for silence or with metering off.
  float peakPowerForChannel(int channel) const;
  float averagePowerForChannel(int channel) const;

 private:
  AudioRecorder(std::string path, const AudioRecorderSettings& settings);
  // Sound up to now into the file; measured when `measure`.
  void take(bool measure);

  std::string path_;
  AudioRecorderSettings settings_;
  std::unique_ptr<AacMp4Writer> writer_;
  std::shared_ptr<AudioInputSource> source_;
  bool recording_ = false;
  bool metering_ = false;
  MonoTime startedAt_{};
  int64_t framesTaken_ = 0;
  std::vector<float> peak_;
  std::vector<float> average_;
};

}  // namespace plat
