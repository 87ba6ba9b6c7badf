// LiveViewMedia: a browser's microphone and camera as the application's,
// once its person allowed them in the live view's page.
// LiveViewMicrophone is a sound input (for the audio units and the
// recorders alike) fed with the page's samples: it keeps at most
// kKeptSeconds of them (the oldest go), gives them at whatever rate and
// channels the reader asks (each channel the same), and after running dry
// gives silence until kPrimeSeconds have come again, so the sound is late
// by little and steady. LiveViewCamera is a camera picture source fed with
// the page's JPEG pictures: it keeps the newest, decoded (TurboJPEG) into
// the rig's two-plane full-range 4:2:0 layout at the size the running
// sessions take, and hands it to every picture the rig takes. A JPEG
// larger than kLargestPicture pixels, or one that does not decode, is
// refused. Thread-safe: the viewer's thread feeds, the audio threads and
// the main thread read.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioRecorder.h"
#include "platform/CaptureSession.h"

namespace host {

class LiveViewMicrophone : public plat::AudioInputSource {
 public:
  static constexpr double kKeptSeconds = 0.3;
  static constexpr double kPrimeSeconds = 0.06;
  static constexpr int kLowestRate = 8000;
  static constexpr int kHighestRate = 96000;

  // Mono 16-bit samples the page heard at `rate`; false for a rate out of
  // bounds. A new rate starts the stream again.
  bool hear(const int16_t* samples, size_t count, int rate);
  void read(float* samples, size_t frames, int sampleRate, int channels) override;
  // Seconds of sound waiting.
  double waitingSeconds() const;

 private:
  mutable std::mutex mutex_;
  std::deque<float> heard_;
  int rate_ = 0;
  double position_ = 0;  // of the next sample read, in heard_ (a fraction between two)
  bool primed_ = false;
};

class LiveViewCamera : public plat::CameraPictureSource {
 public:
  static constexpr int kLargestPicture = 1920 * 1080;

  // The newest picture, decoded for pictures of `width` x `height`; false
  // when it is refused (and the one before stays).
  bool take(const std::string& jpeg, int width, int height);
  bool fill(uint8_t* luma, size_t lumaRowBytes, uint8_t* chroma, size_t chromaRowBytes, int width,
            int height) override;
  // Pictures taken so far.
  uint64_t taken() const;

 private:
  mutable std::mutex mutex_;
  std::vector<uint8_t> luma_;
  std::vector<uint8_t> chroma_;  // interleaved Cb, Cr
  int width_ = 0;
  int height_ = 0;
  uint64_t taken_ = 0;
};

}  // namespace host
