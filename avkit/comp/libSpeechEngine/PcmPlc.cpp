#include "avkit/comp/libSpeechEngine/PcmPlc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

// Sample-count parameters of one rate: those of 8000 Hz multiplied by
// rate / 8000; the attenuation step is 20 % spread over one frame.
struct PcmPlc::Params {
  int32_t rate;
  int32_t frame;         // 10 ms
  int32_t pitchMin;      // shortest pitch searched
  int32_t pitchMax;      // longest pitch searched
  int32_t pitchDiff;     // pitchMax - pitchMin
  int32_t overlapMax;    // pitchMax / 4: the output delay
  int32_t historyLen;    // 3 x pitchMax + overlapMax
  int32_t corrLen;       // samples correlated in the pitch search
  int32_t corrBufLen;    // corrLen + pitchMax
  float corrMinPower;    // energy floor of the normalisation
  int32_t overlapIncr;   // cross-fade growth per further lost frame
  float attenStep;       // per-sample attenuation
};

// The state of one rate.
struct PcmPlc::Channel {
  explicit Channel(const Params& p)
      : history(static_cast<size_t>(p.historyLen), 0),
        pitchBuf(static_cast<size_t>(p.historyLen), 0.0f),
        lastQ(static_cast<size_t>(p.overlapMax), 0.0f) {}

  std::vector<int16_t> history;
  std::vector<float> pitchBuf;
  std::vector<float> lastQ;  // the last quarter wave of the pitch buffer
  int32_t erasures = 0;
  int32_t pitch = 0;
  int32_t overlap = 0;     // quarter of the pitch
  int32_t offset = 0;      // read position in the repeated block
  int32_t blockLen = 0;    // length of the repeated block (1 to 3 periods)
  int32_t blockStart = 0;  // its start in the pitch buffer
};

namespace pcm_plc {

constexpr float kAttenuation = 0.2f;  // per 10 ms after the first lost frame
constexpr int32_t kDecimation = 2;    // the coarse search takes every second lag and sample
constexpr int32_t kSilentAfter = 5;   // lost frames after which the output is silence
constexpr int kMaxFrame = 480;
constexpr int kMaxOverlap = 180;

constexpr PcmPlc::Params kRates[3] = {
    {8000, 80, 40, 120, 80, 30, 390, 160, 280, 250.0f, 32, 0.2f / 80},
    {16000, 160, 80, 240, 160, 60, 780, 320, 560, 500.0f, 64, 0.2f / 160},
    {48000, 480, 240, 720, 480, 180, 2340, 960, 1680, 1500.0f, 192, 0.2f / 480},
};

int RateIndex(int32_t rate) {
  for (int i = 0; i < 3; ++i) {
    if (kRates[i].rate == rate) return i;
  }
  return -1;
}

int16_t ToSample(float value) {
  if (value > 32767.0f) return 32767;
  if (value < -32768.0f) return -32768;
  return static_cast<int16_t>(value);
}

// o[i] = l[i] faded out against r[i] faded in, linearly over `count`.
template <typename T>
void OverlapAdd(const T* l, const T* r, T* o, int32_t count) {
  const float incr = 1.0f / static_cast<float>(count);
  float lw = 1.0f - incr;
  float rw = incr;
  for (int32_t i = 0; i < count; ++i) {
    const float t = lw * static_cast<float>(l[i]) + rw * static_cast<float>(r[i]);
    if constexpr (std::is_same_v<T, float>) o[i] = std::clamp(t, -32768.0f, 32767.0f);
    else o[i] = ToSample(t);
    lw -= incr;
    rw += incr;
  }
}

// Normalised cross-correlation of `count` samples of l with r, every
// `step`-th sample.
float Correlation(const float* l, const float* r, int32_t count, int32_t step, float energy, float floor) {
  float corr = 0.0f;
  for (int32_t i = 0; i < count; i += step) corr += r[i] * l[i];
  return corr / std::sqrt(std::max(energy, floor));
}

}  // namespace pcm_plc

PcmPlc::PcmPlc() {
  for (int i = 0; i < 3; ++i) channels_[i] = std::make_unique<Channel>(pcm_plc::kRates[i]);
}

PcmPlc::~PcmPlc() = default;

int32_t PcmPlc::Rate() const { return params_ != nullptr ? params_->rate : 0; }
int32_t PcmPlc::ErasureCount() const { return channel_ != nullptr ? channel_->erasures : 0; }
int32_t PcmPlc::Pitch() const { return channel_ != nullptr ? channel_->pitch : 0; }

int32_t PcmPlc::DelaySamples(int32_t rate) {
  const int index = pcm_plc::RateIndex(rate);
  return index < 0 ? 0 : pcm_plc::kRates[index].overlapMax;
}

bool PcmPlc::Select(int32_t rate) {
  if (params_ != nullptr && params_->rate == rate) return true;
  const int index = pcm_plc::RateIndex(rate);
  if (index < 0) return false;
  params_ = &pcm_plc::kRates[index];
  channel_ = channels_[index].get();
  // The concealment signal of a run at another rate does not belong to
  // this rate's history: its next good frame is not cross-faded.
  channel_->erasures = 0;
  return true;
}

// The history moves on by one frame, the frame goes to its end, and the
// frame is given back delayed by overlapMax samples.
void PcmPlc::SaveSpeech(int16_t* frame) {
  const Params& p = *params_;
  int16_t* h = channel_->history.data();
  std::memmove(h, h + p.frame, sizeof(int16_t) * static_cast<size_t>(p.historyLen - p.frame));
  std::memcpy(h + p.historyLen - p.frame, frame, sizeof(int16_t) * static_cast<size_t>(p.frame));
  std::memcpy(frame, h + p.historyLen - p.frame - p.overlapMax, sizeof(int16_t) * static_cast<size_t>(p.frame));
}

// `count` samples of the repeated block, from where the last read stopped.
void PcmPlc::GetFeSpeech(int16_t* out, int32_t count) {
  Channel& c = *channel_;
  const float* block = c.pitchBuf.data() + c.blockStart;
  while (count > 0) {
    const int32_t n = std::min(c.blockLen - c.offset, count);
    for (int32_t i = 0; i < n; ++i) out[i] = pcm_plc::ToSample(block[c.offset + i]);
    c.offset += n;
    if (c.offset == c.blockLen) c.offset = 0;
    out += n;
    count -= n;
  }
}

// The lag in pitchMin..pitchMax whose earlier samples best match the last
// corrLen samples: a coarse search on every second lag and sample, then a
// fine search on the lags next to the best.
int32_t PcmPlc::FindPitch() {
  const Params& p = *params_;
  const float* end = channel_->pitchBuf.data() + p.historyLen;
  const float* l = end - p.corrLen;
  const float* r = end - p.corrBufLen;
  constexpr int32_t step = pcm_plc::kDecimation;

  float energy = 0.0f;
  for (int32_t i = 0; i < p.corrLen; i += step) energy += r[i] * r[i];
  float best = pcm_plc::Correlation(l, r, p.corrLen, step, energy, p.corrMinPower);
  int32_t bestMatch = 0;
  for (int32_t j = step; j <= p.pitchDiff; j += step) {
    const float* rp = r + j - step;
    energy -= rp[0] * rp[0];
    energy += rp[p.corrLen] * rp[p.corrLen];
    const float corr = pcm_plc::Correlation(l, r + j, p.corrLen, step, energy, p.corrMinPower);
    if (corr >= best) {
      best = corr;
      bestMatch = j;
    }
  }

  const int32_t from = std::max(bestMatch - (step - 1), 0);
  const int32_t to = std::min(bestMatch + (step - 1), p.pitchDiff);
  energy = 0.0f;
  for (int32_t i = 0; i < p.corrLen; ++i) energy += r[from + i] * r[from + i];
  best = pcm_plc::Correlation(l, r + from, p.corrLen, 1, energy, p.corrMinPower);
  bestMatch = from;
  for (int32_t j = from + 1; j <= to; ++j) {
    const float* rp = r + j - 1;
    energy -= rp[0] * rp[0];
    energy += rp[p.corrLen] * rp[p.corrLen];
    const float corr = pcm_plc::Correlation(l, r + j, p.corrLen, 1, energy, p.corrMinPower);
    if (corr > best) {
      best = corr;
      bestMatch = j;
    }
  }
  return p.pitchMax - bestMatch;
}

// Sample n of the frame times 1 - (erasures - 1) x 0.2 - n x step.
void PcmPlc::ScaleSpeech(int16_t* frame) const {
  float g = 1.0f - static_cast<float>(channel_->erasures - 1) * pcm_plc::kAttenuation;
  for (int32_t i = 0; i < params_->frame; ++i) {
    frame[i] = pcm_plc::ToSample(static_cast<float>(frame[i]) * g);
    g -= params_->attenStep;
  }
}

// The first `count` samples of a good frame after a loss: the concealment
// signal, at the loss's attenuation, faded out against the frame.
void PcmPlc::OverlapAddAtEnd(int16_t* good, const int16_t* concealed, int32_t count) const {
  const float incr = 1.0f / static_cast<float>(count);
  const float gain =
      std::max(0.0f, 1.0f - static_cast<float>(channel_->erasures - 1) * pcm_plc::kAttenuation);
  const float incrg = incr * gain;
  float lw = (1.0f - incr) * gain;
  float rw = incr;
  for (int32_t i = 0; i < count; ++i) {
    good[i] = pcm_plc::ToSample(lw * static_cast<float>(concealed[i]) + rw * static_cast<float>(good[i]));
    lw -= incrg;
    rw += incr;
  }
}

void PcmPlc::AddToHistory(int16_t* frame, int32_t rate) {
  if (frame == nullptr || !Select(rate)) return;
  Channel& c = *channel_;
  if (c.erasures != 0) {
    int16_t concealed[pcm_plc::kMaxFrame];
    // In 64 bits: a loss run of days must not overflow the growth.
    const int64_t grown = c.overlap + static_cast<int64_t>(c.erasures - 1) * params_->overlapIncr;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(grown, params_->frame));
    GetFeSpeech(concealed, count);
    OverlapAddAtEnd(frame, concealed, count);
    c.erasures = 0;
  }
  SaveSpeech(frame);
}

void PcmPlc::Conceal(int16_t* frame, int32_t rate) {
  if (frame == nullptr || !Select(rate)) return;
  const Params& p = *params_;
  Channel& c = *channel_;
  float* end = c.pitchBuf.data() + p.historyLen;
  if (c.erasures == 0) {
    for (int32_t i = 0; i < p.historyLen; ++i) c.pitchBuf[static_cast<size_t>(i)] = c.history[static_cast<size_t>(i)];
    c.pitch = FindPitch();
    c.overlap = c.pitch >> 2;
    std::copy(end - c.overlap, end, c.lastQ.begin());
    c.offset = 0;
    c.blockLen = c.pitch;
    c.blockStart = p.historyLen - c.blockLen;
    // The period's end blends into what came before its start, so that
    // repeating it does not click.
    float* start = c.pitchBuf.data() + c.blockStart;
    pcm_plc::OverlapAdd<float>(c.lastQ.data(), start - c.overlap, end - c.overlap, c.overlap);
    for (int32_t i = 0; i < c.overlap; ++i) {
      c.history[static_cast<size_t>(p.historyLen - c.overlap + i)] = pcm_plc::ToSample(end[i - c.overlap]);
    }
    GetFeSpeech(frame, p.frame);
  } else if (c.erasures <= 2) {
    // One more period joins the repeated block; the old block's next
    // quarter wave fades into the new frame's start.
    int16_t head[pcm_plc::kMaxOverlap];
    const int32_t offset = c.offset;
    GetFeSpeech(head, c.overlap);
    c.offset = offset;
    while (c.offset > c.pitch) c.offset -= c.pitch;
    c.blockLen += c.pitch;
    c.blockStart = p.historyLen - c.blockLen;
    float* start = c.pitchBuf.data() + c.blockStart;
    pcm_plc::OverlapAdd<float>(c.lastQ.data(), start - c.overlap, end - c.overlap, c.overlap);
    GetFeSpeech(frame, p.frame);
    pcm_plc::OverlapAdd<int16_t>(head, frame, frame, c.overlap);
    ScaleSpeech(frame);
  } else if (c.erasures > pcm_plc::kSilentAfter) {
    std::fill(frame, frame + p.frame, int16_t{0});
  } else {
    GetFeSpeech(frame, p.frame);
    ScaleSpeech(frame);
  }
  ++c.erasures;
  SaveSpeech(frame);
}
