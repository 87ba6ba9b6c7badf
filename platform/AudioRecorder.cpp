/*
 * Turns elapsed clock time into recorded sound. Nothing is captured in the background: take()
 * works out how many sample frames are due by now, pulls the missing ones from the input source,
 * rounds them to the set bit depth, passes them to the AAC writer and, if asked, measures them. It
 * runs from updateMeters() and stop(). The input source is shared by the process behind a mutex,
 * and record() holds on to the one it finds until stop().
 */
#include "platform/AudioRecorder.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/AudioClip.h"

namespace plat {

namespace audiorecorder {

std::mutex& sourceMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<AudioInputSource>& sharedSource() {
  static std::shared_ptr<AudioInputSource> source;
  return source;
}

// Encoder bit rates per channel for the qualities.
int bitRateFor(int quality, int channels) {
  // A quality between two steps takes the lower one: 0x50 counts as medium, so stereo gets 64000 *
  // 2 = 128000 bits per second.
  int perChannel = 32000;
  if (quality >= kAudioQualityMax) {
    perChannel = 128000;
  } else if (quality >= kAudioQualityHigh) {
    perChannel = 96000;
  } else if (quality >= kAudioQualityMedium) {
    perChannel = 64000;
  } else if (quality >= kAudioQualityLow) {
    perChannel = 48000;
  }
  return perChannel * channels;
}

float toDecibels(double level) {
  // The logarithm of 0 is minus infinity, hence the early answer. A level of 1.0 gives 0 dB, 0.5
  // about -6 dB.
  if (level <= 0) return kAudioMeterSilence;
  return std::max(kAudioMeterSilence, static_cast<float>(20.0 * std::log10(level)));
}

}  // namespace audiorecorder

void ToneInputSource::read(float* samples, size_t frames, int sampleRate, int channels) {
  constexpr double kTwoPi = 6.283185307179586;
  // position_ goes on from one read() to the next, so stretches read at one rate join without a
  // jump.
  for (size_t i = 0; i < frames; ++i) {
    // A quarter period ahead, so that a tone's first sample is its peak.
    const double phase = kTwoPi * frequency_ * static_cast<double>(position_++) / sampleRate + kTwoPi / 4;
    const auto v = static_cast<float>(amplitude_ * std::sin(phase));
    for (int c = 0; c < channels; ++c) samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = v;
  }
}

void AudioRecorder::setInputSource(std::shared_ptr<AudioInputSource> source) {
  std::lock_guard<std::mutex> lock(audiorecorder::sourceMutex());
  audiorecorder::sharedSource() = std::move(source);
}

std::shared_ptr<AudioInputSource> AudioRecorder::inputSource() {
  std::lock_guard<std::mutex> lock(audiorecorder::sourceMutex());
  return audiorecorder::sharedSource();
}

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path,
                                                     const AudioRecorderSettings& settings,
                                                     std::string* error) {
  const char* why = nullptr;
  if (settings.formatID != kAudioFormatMPEG4AAC) {
    why = "unsupported format";
  } else if (settings.sampleRate < 8000 || settings.sampleRate > 96000) {
    why = "unsupported sample rate";
  } else if (settings.numberOfChannels < 1 || settings.numberOfChannels > 2) {
    why = "unsupported number of channels";
  } else if (path.empty()) {
    why = "no file";
  }
  if (why) {
    if (error) *error = why;
    return nullptr;
  }
  return std::shared_ptr<AudioRecorder>(new AudioRecorder(path, settings));
}

AudioRecorder::AudioRecorder(std::string path, const AudioRecorderSettings& settings)
    : path_(std::move(path)),
      settings_(settings),
      peak_(static_cast<size_t>(settings.numberOfChannels), kAudioMeterSilence),
      average_(static_cast<size_t>(settings.numberOfChannels), kAudioMeterSilence) {}

AudioRecorder::~AudioRecorder() {
  // A recorder that was only prepared also has an open file, which stop() completes.
  if (recording_ || writer_) stop();
}

bool AudioRecorder::prepareToRecord() {
  if (recording_) return true;
  if (writer_ && writer_->isOpen()) return true;
  auto writer = std::make_unique<AacMp4Writer>();
  if (!writer->open(path_, static_cast<int>(settings_.sampleRate), settings_.numberOfChannels,
                    audiorecorder::bitRateFor(settings_.encoderQuality, settings_.numberOfChannels))) {
    return false;
  }
  writer_ = std::move(writer);
  return true;
}

bool AudioRecorder::record() {
  if (recording_) return true;
  // Kept for the whole recording: a source set later is used from the next record() on.
  source_ = inputSource();
  if (!source_ || !prepareToRecord()) return false;
  recording_ = true;
  framesTaken_ = 0;
  startedAt_ = Clock::current().monotonicNow();
  return true;
}

double AudioRecorder::currentTime() const {
  if (!recording_) return 0;
  return toSeconds(Clock::current().monotonicNow() - startedAt_);
}

void AudioRecorder::take(bool measure) {
  if (!recording_ || !writer_) return;
  // Counted from the start of the recording and not from the last call, so rounding errors do not
  // add up. At 44100 Hz, 0.5 s makes 22050 due; with 20000 taken, 2050 are read.
  const int64_t due = static_cast<int64_t>(std::llround(currentTime() * settings_.sampleRate));
  const int64_t frames = std::max<int64_t>(0, due - framesTaken_);
  const auto channels = static_cast<size_t>(settings_.numberOfChannels);
  std::vector<float> samples(static_cast<size_t>(frames) * channels, 0.0f);
  if (frames > 0) source_->read(samples.data(), static_cast<size_t>(frames), static_cast<int>(settings_.sampleRate),
                                settings_.numberOfChannels);
  // The input is linear PCM of the set depth before it is encoded.
  const double steps = std::ldexp(1.0, std::clamp(settings_.linearPCMBitDepth, 8, 32) - 1);
  // At 16 bits there are 32768 steps: 0.3 becomes 9830 / 32768. Samples outside -1 to 1 are cut
  // off first.
  for (float& s : samples) {
    s = static_cast<float>(std::round(std::clamp(static_cast<double>(s), -1.0, 1.0) * steps) / steps);
  }
  writer_->write(samples.data(), static_cast<size_t>(frames));
  framesTaken_ += frames;
  if (!measure) return;
  for (size_t c = 0; c < channels; ++c) {
    double peak = 0;
    double sum = 0;
    for (int64_t i = 0; i < frames; ++i) {
      // For 0.5 and -0.5 both the peak and the root mean square are 0.5; a long full-scale sine
      // has a peak near 0 dB and an average near -3 dB.
      const double v = std::fabs(samples[static_cast<size_t>(i) * channels + c]);
      peak = std::max(peak, v);
      sum += v * v;
    }
    peak_[c] = audiorecorder::toDecibels(peak);
    average_[c] = frames > 0 ? audiorecorder::toDecibels(std::sqrt(sum / static_cast<double>(frames)))
                             : kAudioMeterSilence;
  }
}

// With metering off the sound is still taken and written; only the measuring is left out.
void AudioRecorder::updateMeters() { take(metering_); }

float AudioRecorder::peakPowerForChannel(int channel) const {
  if (!metering_ || channel < 0 || static_cast<size_t>(channel) >= peak_.size()) return kAudioMeterSilence;
  return peak_[static_cast<size_t>(channel)];
}

float AudioRecorder::averagePowerForChannel(int channel) const {
  if (!metering_ || channel < 0 || static_cast<size_t>(channel) >= average_.size()) return kAudioMeterSilence;
  return average_[static_cast<size_t>(channel)];
}

void AudioRecorder::stop() {
  // Must come first: take() does nothing once recording_ is false, and the sound since the last
  // update would be missing from the file.
  take(false);
  recording_ = false;
  source_.reset();
  if (writer_) writer_->finish();
  writer_.reset();
}

}  // namespace plat
