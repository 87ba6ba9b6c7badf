/*
 * Shortens or lengthens speech by one pitch period per frame, joining the cut or the repeat with a
 * cross-fade. Configure derives frame size, window and lag range from the rate and must succeed
 * before Process does anything, since a frame size of zero makes it return 0. Process picks a lag,
 * by search for speech or a fixed one for silence, passes it through an adaptive acceptance test
 * and a drift check, and falls back to copying the frame. It then stores its own output as
 * history, because expansion repeats samples that were already played.
 */
#include "avkit/comp/libSpeechEngine/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace time_scale_detail {

constexpr double kPi = 3.14159265358979323846;
// As an RMS sample value this lies between 18 and 19: a tenth at a constant 18 is about -65.2 dB
// and counts as silent, one at 19 is about -64.7 dB and counts as speech.
constexpr float kSilenceDb = -65.0f;
constexpr uint32_t kMaxFramesAtSpeed = 1637;
constexpr int32_t kDriftLimit = 0x7FFFFF;

int16_t RoundSaturate(float v) {
  const long r = std::lround(v);
  return static_cast<int16_t>(std::clamp<long>(r, -32768, 32767));
}

// The L samples of `from` faded out against those of `to` faded in (the
// window index runs per channel), into y.
void CrossFade(const int16_t* from, const int16_t* to, int32_t length, int32_t channels, const float* falling,
               const float* rising, int16_t* y) {
  for (int32_t i = 0; i < length; ++i) {
    const int32_t w = i / channels;
    y[i] = RoundSaturate(from[i] * falling[w] + to[i] * rising[w]);
  }
}

// True when some tenth of the L samples from `s` is louder than -65 dB;
// stops at the first loud tenth.
bool HasSpeech(const int16_t* s, int32_t length) {
  const int32_t part = length / 10;
  // Fewer than ten samples give no tenth to measure and count as silence.
  if (part <= 0) return false;
  for (int32_t p = 0; p < 10; ++p) {
    double sum = 0.0;
    for (int32_t i = p * part; i < (p + 1) * part; ++i) {
      const double v = s[i] / 32768.0;
      sum += v * v;
    }
    if (sum > 0.0 && 10.0 * std::log10(sum / part) > kSilenceDb) return true;
  }
  return false;
}

// Normalised correlation of the `length` samples from `a` with those from
// `b`, over every `stride`-th group of `step` interleaved samples.
float Normalised(const int16_t* a, const int16_t* b, int32_t length, int32_t step, int32_t stride) {
  double ab = 0.0;
  double aa = 0.0;
  double bb = 0.0;
  for (int32_t j = 0; j + step <= length; j += stride * step) {
    for (int32_t c = 0; c < step; ++c) {
      const double x = a[j + c];
      const double y = b[j + c];
      ab += x * y;
      aa += x * x;
      bb += y * y;
    }
  }
  // A silent side would make the division undefined, so it counts as no match.
  if (aa <= 0.0 || bb <= 0.0) return 0.0f;
  return static_cast<float>(ab / std::sqrt(aa * bb));
}

}  // namespace time_scale_detail

int32_t TimeScalePitchSearch(const TimeScaleState& state, const int16_t* signal, int32_t offset, int32_t length,
                             int32_t lagLow, int32_t lagRange, int32_t step, int32_t direction, float* quality) {
  namespace d = time_scale_detail;
  step = std::max(step, 1);
  const int32_t lagHigh = lagLow + std::max(lagRange, 0);
  const int32_t sampleStride = std::max<int32_t>(state.decimation[0], 1);
  const int32_t lagStride = std::max<int32_t>(state.decimation[1], 1) * step;
  const int16_t* a = signal + offset;
  // Forward lags read up to lagHigh + length samples past offset, backward lags up to lagHigh
  // before it; the caller must own that range.
  auto at = [&](int32_t lag) { return a + (direction >= 0 ? lag : -lag); };
  int32_t best = lagLow;
  // Below any possible correlation, so the first lag always becomes a candidate; on a tie the
  // shorter lag stays.
  float bestQ = -2.0f;
  for (int32_t lag = lagLow; lag <= lagHigh; lag += lagStride) {
    const float q = d::Normalised(a, at(lag), length, step, sampleStride);
    if (q > bestQ) {
      bestQ = q;
      best = lag;
    }
  }
  const int32_t coarse = best;
  // The coarse scores came from decimated samples and don't compare with full ones, so the best is
  // sought afresh. At 48 kHz mono the coarse pass tries every third lag on every sixth sample, and
  // this pass tries at most seven lags, the coarse one and three on either side.
  bestQ = -2.0f;
  for (int32_t lag = std::max(lagLow, coarse - lagStride); lag <= std::min(lagHigh, coarse + lagStride); lag += step) {
    const float q = d::Normalised(a, at(lag), length, step, 1);
    if (q > bestQ) {
      bestQ = q;
      best = lag;
    }
  }
  if (quality != nullptr) *quality = std::max(bestQ, 0.0f);
  return best;
}

bool TimeScaleState::Configure(int32_t rate, int32_t channelCount) {
  namespace d = time_scale_detail;
  if (rate < 1000 || rate > 48000 || channelCount < 1 || channelCount > 2) return false;
  historyLength = 0;
  totalInput = 0;
  drift = 0;
  framesAtSpeed = 0;
  recentRejects = 0;
  recentAccepts = 0;
  speed = 100;
  channels = static_cast<uint16_t>(channelCount);
  sampleRate = static_cast<uint16_t>(rate);
  tenMsPerChannel = static_cast<uint16_t>(rate / 100);
  block = static_cast<uint16_t>(static_cast<int32_t>(rate * 0.01) * channelCount);
  frame = static_cast<uint16_t>(static_cast<int32_t>(rate * 0.02) * channelCount);
  const int32_t n = tenMsPerChannel;
  for (int32_t i = 0; i < n; ++i) {
    // The rising half is a raised cosine from 0 towards 1 and the falling half is its complement,
    // so the two weights add up to 1 at every index and a signal faded into itself keeps its
    // level.
    window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * d::kPi * i / (2.0 * n)));
    window[n + i] = 1.0f - window[i];
  }
  // Both are whole multiples of the channel count, so a lag never shifts one channel onto the
  // other. At 16 kHz mono the minimum is 40 and the span 200, giving lags of 40 to 240 samples.
  lagMinimum = static_cast<uint16_t>(channelCount * static_cast<int32_t>(rate * 0.0025));
  lagSpan = static_cast<uint16_t>(channelCount * static_cast<int32_t>(rate * 0.0125));
  switch (rate) {
    case 48000:
      decimation[0] = 6;
      decimation[1] = 3;
      break;
    case 32000:
      decimation[0] = 4;
      decimation[1] = 2;
      break;
    case 16000:
      decimation[0] = 2;
      decimation[1] = 1;
      break;
    default:
      decimation[0] = 1;
      decimation[1] = 1;
  }
  const bool full = rate == 48000;
  // At 48 kHz the base and both limits are 0, so the threshold stays 0 and, as the search never
  // reports less than 0, every match is accepted.
  acceptanceBase = full ? 0.0f : 1.0f;
  rejectLimit = full ? 0 : 4;
  acceptLimit = full ? 0 : 4;
  return true;
}

void TimeScaleState::SetSpeed(int32_t percent) {
  if (percent < 50 || percent > 150 || percent == speed) return;
  speed = static_cast<uint16_t>(percent);
  // The drift and the frame count belong to one speed; kept across a change they would steer
  // towards a target of the old speed.
  drift = 0;
  framesAtSpeed = 0;
}

int32_t TimeScaleState::Process(const int16_t* x, int16_t* y) {
  namespace d = time_scale_detail;
  const int32_t n = frame;
  const int32_t L = block;
  const int32_t ch = channels;
  if (n <= 0 || x == nullptr || y == nullptr) return 0;
  // The change this frame should bring the run to, half away from zero.
  const double wanted = static_cast<double>(framesAtSpeed + 1) * n * (static_cast<int32_t>(speed) - 100) / 100.0;
  const int32_t g = static_cast<int32_t>(std::lround(wanted));
  int32_t m = n;
  // Without a full frame of earlier output there is nothing to repeat, so the first frame after
  // Configure is copied at any speed.
  if (historyLength < n || speed == 100) {
    std::memcpy(y, x, static_cast<size_t>(n) * 2);
  } else {
    int16_t work[2 * kMaxFrame];
    std::memcpy(work, history + historyLength - n, static_cast<size_t>(n) * 2);
    std::memcpy(work + n, x, static_cast<size_t>(n) * 2);
    const float* rising = window;
    const float* falling = window + tenMsPerChannel;
    // Each rejection lowers the threshold by 0.1 and each acceptance raises it by 0.2. From the
    // start at 1.0 a steady match of 0.85 is rejected twice, accepted at 0.8, rejected at 1.1 and
    // accepted again at 0.8, so changes are spread over the frames instead of hitting each one.
    auto accept = [&](float q) {
      const float threshold = acceptanceBase - 0.1f * recentRejects + 0.2f * recentAccepts;
      if (q >= threshold) {
        if (recentRejects > 0) --recentRejects;
        if (recentAccepts < acceptLimit) ++recentAccepts;
        return true;
      }
      if (recentRejects < rejectLimit) ++recentRejects;
      if (recentAccepts > 0) --recentAccepts;
      return false;
    };
    if (speed < 100) {
      const int32_t lo = lagMinimum / ch * ch;
      // The cross-fade reads L samples starting at the lag, so the lag may not exceed n - L. At 16
      // kHz mono that caps a cut at 160 samples, or 10 ms, although the lag range goes up to 240.
      const int32_t hi = std::min(lo + static_cast<int32_t>(lagSpan), n - L);
      int32_t tau = 0;
      // Silence keeps this value, which lies above the highest threshold of 1.8 and is thus always
      // accepted.
      float q = 5.0f;
      if (d::HasSpeech(x, L)) {
        tau = TimeScalePitchSearch(*this, x, 0, L, lo, hi - lo, ch, 1, &q);
      } else {
        tau = hi - ch;
      }
      if (!accept(q)) tau = 0;
      if (tau > 0) {
        // The fade starts with full weight on x, which continues the previous output, and ends on
        // the samples tau later; the copy then runs to the end of x, so the next frame joins on as
        // well.
        d::CrossFade(x, x + tau, L, ch, falling, rising, y);
        std::memcpy(y + L, x + L + tau, static_cast<size_t>(n - L - tau) * 2);
        m = n - tau;
      } else {
        std::memcpy(y, x, static_cast<size_t>(n) * 2);
      }
    } else {
      const int32_t lo = lagMinimum;
      const int32_t longest = std::min(static_cast<int32_t>(lagMinimum + lagSpan), n);
      int32_t tau = 0;
      float q = 5.0f;
      if (d::HasSpeech(work, L)) {
        tau = TimeScalePitchSearch(*this, work, n, L, lo, longest - lo, ch, -1, &q);
      } else {
        tau = longest - ch;
      }
      if (!accept(q)) tau = 0;
      if (tau > 0) {
        // The fade moves from the new frame back to the samples tau earlier, which may lie in the
        // previous output. Copying from there to the end of x plays those tau samples again and
        // gives n + tau in all.
        d::CrossFade(work + n, work + n - tau, L, ch, falling, rising, y);
        std::memcpy(y + L, work + n - tau + L, static_cast<size_t>(n - L + tau) * 2);
        m = n + tau;
      } else {
        std::memcpy(y, x, static_cast<size_t>(n) * 2);
      }
    }
    // Keep the run on course: a change that takes the output further from
    // the ideal length than the frame as it is would is not made.
    const int32_t change = n - m;
    if (change != 0) {
      bool revert = std::abs(change) > n;
      if (!revert) {
        // e is the length that would put the run exactly on target. At speed 80 with n = 320, two
        // cuts of 120 leave a drift of -240 against a target of -192, so e is 368; a third cut to
        // 200 would miss it by 168, the uncut frame only by 48, and the cut is undone.
        const int32_t e = n - drift + g;
        revert = std::abs(e) > n && std::abs(n - e) < std::abs(m - e);
      }
      if (revert) {
        std::memcpy(y, x, static_cast<size_t>(n) * 2);
        m = n;
      }
    }
  }
  // History: the most recent output. Only its last frame is read, so a
  // full history keeps its newer half (more than any frame) and moves it
  // down once in many frames, rather than shifting the whole history
  // every frame.
  if (m >= kHistorySamples) {
    std::memcpy(history, y + m - kHistorySamples, static_cast<size_t>(kHistorySamples) * 2);
    historyLength = kHistorySamples;
  } else {
    if (historyLength + m > kHistorySamples) {
      // With 12160 samples held and 320 to add, the newest 6144 move to the front and the length
      // becomes 6464.
      const int32_t keep = std::min<int32_t>(historyLength, kHistorySamples - std::max(m, kKeptOnShift));
      std::memmove(history, history + historyLength - keep, static_cast<size_t>(keep) * 2);
      historyLength = static_cast<uint16_t>(keep);
    }
    std::memcpy(history + historyLength, y, static_cast<size_t>(m) * 2);
    historyLength = static_cast<uint16_t>(historyLength + m);
  }
  totalInput += static_cast<uint32_t>(n);
  const int32_t delta = m - n;
  // Dividing both counts by four keeps their ratio, and so the course, while stopping them from
  // growing without end. The frame that triggers this is not counted itself.
  if (std::abs(drift) >= d::kDriftLimit - delta || framesAtSpeed >= d::kMaxFramesAtSpeed) {
    drift >>= 2;
    framesAtSpeed >>= 2;
  } else {
    drift += delta;
    ++framesAtSpeed;
  }
  return m;
}
