/*
 * Passes samples through engines of the audio-processing library and measures their levels. The
 * kernels built on an engine share one path: Init drops the old engine, makes one for the rate and
 * switches on the parts it needs, then Process hands samples to Run, which feeds them on in 10 ms
 * steps and notes whether voice was heard. Without a successful Init the noise suppressor leaves
 * samples alone and the voice detector answers voice. The gain stage also takes statistics before
 * and after the engine, with or without one.
 */
#include "avkit/comp/libSpeechEngine/KavoSpeechKernels.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// One engine of the audio-processing library with its frame.
class KavoApmEngine {
 public:
  explicit KavoApmEngine(int32_t rate) : apm(webrtc::AudioProcessing::Create()), rate(rate) {}
  ~KavoApmEngine() { delete apm; }
  // Runs the engine over `count` samples of one channel in 10 ms steps; the
  // result is written back. False when the count is not whole 10 ms steps.
  bool Run(int16_t* samples, int32_t count, bool writeBack) {
    // At 16000 a step is 160 samples, so a 20 ms frame of 320 takes two turns; a count of 200 is
    // refused before any sample changes.
    const int32_t step = rate / 100;
    if (apm == nullptr || step <= 0 || count <= 0 || count % step != 0) return false;
    for (int32_t at = 0; at < count; at += step) {
      frame.UpdateFrame(0, 0, samples + at, static_cast<size_t>(step), rate, webrtc::AudioFrame::kNormalSpeech,
                        webrtc::AudioFrame::kVadUnknown, 1);
      // A failure in a later step leaves the earlier steps' results already written back.
      if (apm->ProcessStream(&frame) != webrtc::AudioProcessing::kNoError) return false;
      if (writeBack) std::memcpy(samples + at, frame.data_, sizeof(int16_t) * static_cast<size_t>(step));
      // Stays true once any step has voice, so one voiced half marks the whole frame; callers that
      // read it clear it before Run.
      voice = voice || apm->voice_detection()->stream_has_voice();
    }
    return true;
  }
  webrtc::AudioProcessing* apm;
  webrtc::AudioFrame frame;
  int32_t rate;
  bool voice = false;
};

namespace {
bool ApmRate(int32_t rate) { return rate == 8000 || rate == 16000 || rate == 32000 || rate == 48000; }
}  // namespace

KavoNoiseSuppressor::KavoNoiseSuppressor() = default;
// Defined here because unique_ptr can delete KavoApmEngine only where the type is complete.
KavoNoiseSuppressor::~KavoNoiseSuppressor() = default;

int32_t KavoNoiseSuppressor::Init(int32_t sampleRate) {
  // Dropped before the rate check, so a refused Init cannot leave an engine running at the former
  // rate.
  apm_.reset();
  if (!ApmRate(sampleRate)) return -1;
  apm_ = std::make_unique<KavoApmEngine>(sampleRate);
  // The wrapper stays in apm_ with a null engine inside; Run checks for that and does nothing.
  if (apm_->apm == nullptr) return -1;
  apm_->apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
  apm_->apm->noise_suppression()->Enable(true);
  return 0;
}

void KavoNoiseSuppressor::Process(int16_t* samples, int32_t count) {
  if (apm_ != nullptr && samples != nullptr) apm_->Run(samples, count, true);
}

void KavoLevelStat::Add(const int16_t* samples, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const double s = samples[i];
    sumSquares += s * s;
    // Widened before abs, so -32768 gives 32768, which PeakDb reads as 0 dB.
    peak = std::max(peak, std::abs(static_cast<int32_t>(samples[i])));
  }
  // Counts calls, whatever their length; the mean square divides by samplesSeen_ instead.
  ++frames;
  samplesSeen_ += count;
}

double KavoLevelStat::RmsValue() const { return samplesSeen_ > 0 ? std::sqrt(sumSquares / samplesSeen_) : 0.0; }

double KavoLevelStat::RmsDb() const {
  const double v = RmsValue();
  // Half of full scale, 16384, gives about -6 dB; silence gets -96 because the logarithm of zero
  // has no finite value.
  return v > 0 ? 20.0 * std::log10(v / 32768.0) : -96.0;
}

double KavoLevelStat::PeakDb() const { return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -96.0; }

KavoGainStage::KavoGainStage() = default;
KavoGainStage::~KavoGainStage() = default;

int32_t KavoGainStage::Init(float first, float minimum, float maximum, int32_t dynamics, int32_t sampleRate) {
  apm_.reset();
  in_ = KavoLevelStat{};
  out_ = KavoLevelStat{};
  level_ = 0;
  gain_ = 0;
  speech_ = false;
  if (!ApmRate(sampleRate)) return -1;
  apm_ = std::make_unique<KavoApmEngine>(sampleRate);
  if (apm_->apm == nullptr) return -1;
  webrtc::GainControl* gc = apm_->apm->gain_control();
  gc->set_mode(webrtc::GainControl::kAdaptiveDigital);
  // The virtual-volume settings steer the digital stage: the first value
  // its compression gain, the span between minimum and maximum its limit.
  const int gainDb = std::clamp(static_cast<int>(std::lround(first > 0 ? first : 9.0f)), 0, 90);
  // A first value of 0 or less gives 9 dB, 9.5 rounds to 10, and 120 is clipped to 90.
  gc->set_compression_gain_db(gainDb);
  // In dB below full scale: 0 or less becomes 3, and 40 is clipped to 31.
  gc->set_target_level_dbfs(std::clamp(dynamics > 0 ? dynamics : 3, 0, 31));
  gc->enable_limiter(maximum > minimum);
  gc->Enable(true);
  // Process reads its level and speech results from these two, so both must be on.
  apm_->apm->level_estimator()->Enable(true);
  apm_->apm->voice_detection()->Enable(true);
  // The digital stage applies its compression gain to the samples itself,
  // so the input gain it asks of the capture device stays unity.
  gain_ = kUnityGainWord;
  return 0;
}

void KavoGainStage::Process(int16_t* samples, int32_t count, int32_t channels) {
  if (samples == nullptr || count <= 0) return;
  in_.Add(samples, count);
  // Other channel counts skip the engine: the samples stay as they are, both statistics see the
  // same data, and level_ and speech_ keep their last values.
  if (apm_ != nullptr && channels == 1) {
    apm_->voice = false;
    if (apm_->Run(samples, count, true)) {
      level_ = static_cast<int16_t>(apm_->apm->level_estimator()->RMS());
      speech_ = apm_->voice;
    }
  }
  out_.Add(samples, count);
}

KavoVoiceDetector::KavoVoiceDetector() = default;
KavoVoiceDetector::~KavoVoiceDetector() = default;

int32_t KavoVoiceDetector::Init(int32_t sampleRate) {
  apm_.reset();
  rate_ = sampleRate;
  if (!ApmRate(sampleRate)) return -1;
  apm_ = std::make_unique<KavoApmEngine>(sampleRate);
  if (apm_->apm == nullptr) return -1;
  webrtc::VoiceDetection* vd = apm_->apm->voice_detection();
  vd->set_likelihood(webrtc::VoiceDetection::kHighLikelihood);  // mode 0
  vd->set_frame_size_ms(10);
  vd->Enable(true);
  return 0;
}

int32_t KavoVoiceDetector::Process(const int16_t* samples, int32_t count) {
  if (apm_ == nullptr || samples == nullptr) return 1;
  // Run takes a writable pointer while the caller's samples are const, hence a copy on the stack;
  // longer frames are answered as voice.
  int16_t copy[3840];
  if (count <= 0 || count > 3840) return 1;
  std::memcpy(copy, samples, sizeof(int16_t) * static_cast<size_t>(count));
  apm_->voice = false;
  if (!apm_->Run(copy, count, false)) return 1;
  return apm_->voice ? 1 : 0;
}

void CVolumeMeter::Reset(int32_t sampleRate) {
  rate_ = sampleRate;
  peak_ = 0;
}

// The peak can only rise until Reset, and null samples leave it unchanged.
void CVolumeMeter::Feed(const int16_t* samples, int32_t count) {
  for (int32_t i = 0; samples != nullptr && i < count; ++i) {
    peak_ = std::max(peak_, std::abs(static_cast<int32_t>(samples[i])));
  }
}
