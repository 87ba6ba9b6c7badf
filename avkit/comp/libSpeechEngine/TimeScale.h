// TimeScaleState: changes the playing speed of received speech without
// changing its pitch, one 20 ms frame at a time. Speed 100 plays a frame
// as it is, 50 accelerates it (cuts out one pitch period), 150 expands it
// (repeats one pitch period). The period comes from a normalised
// correlation search over 2.5 to 15 ms; the cut or the repeat is joined by
// a 10 ms raised-cosine cross-fade, and silent frames are cut or stretched
// by the longest period without a search. A frame whose match is poor is
// left alone (the acceptance threshold follows recent results), and a drift
// count keeps the total change on course for the requested speed.
//
// One state per jitter buffer, allocated once and used under its lock.
#pragma once

#include <cstdint>

struct TimeScaleState {
  static constexpr int32_t kHistorySamples = 12288;
  static constexpr int32_t kMaxN = 480;  // 10 ms per channel at 48 kHz
  static constexpr int32_t kMaxFrame = 2 * 960 * 2;  // 20 ms of 48 kHz stereo
  // Room a full history makes for new output when it moves down (it keeps
  // the newest of the rest): more than any frame, so it moves seldom.
  static constexpr int32_t kKeptOnShift = kHistorySamples / 2;

  int16_t history[kHistorySamples];
  uint16_t historyLength = 0;
  float window[2 * kMaxN];
  uint16_t tenMsPerChannel = 0;  // N
  uint16_t sampleRate = 0;
  uint16_t block = 0;  // L: 10 ms, all channels
  uint16_t frame = 0;  // n: 20 ms, all channels
  uint32_t totalInput = 0;
  int32_t drift = 0;
  uint32_t framesAtSpeed = 0;
  uint16_t speed = 100;
  uint16_t lagMinimum = 0;
  uint16_t lagSpan = 0;
  uint16_t decimation[2] = {1, 1};
  float acceptanceBase = 1.0f;
  uint16_t rejectLimit = 4;
  uint16_t acceptLimit = 4;
  uint16_t recentRejects = 0;
  uint16_t recentAccepts = 0;
  uint16_t channels = 1;

  // 1000 <= rate <= 48000 and 1 or 2 channels; false leaves the state as it was.
  bool Configure(int32_t rate, int32_t channelCount);
  // 50 to 150; other values are ignored. A new value clears the drift.
  void SetSpeed(int32_t percent);
  // Time-scales one 20 ms frame x (frame samples, interleaved) into y,
  // which has room for two frames; answers the samples written.
  int32_t Process(const int16_t* x, int16_t* y);
};

// The pitch search: the lag in [lagLow, lagLow + lagRange] (in samples,
// stepping by `step`, the channel count) at which the `length` samples of
// `signal` from `offset` best match those `lag` samples away (later for a
// positive direction, earlier for a negative one), by normalised
// correlation; first on a decimated grid (every decimation[0]-th sample,
// every decimation[1]-th lag), then refined around the best coarse lag.
// *quality gets the normalised correlation at the answer (0 when either
// side is silent or they are opposed).
int32_t TimeScalePitchSearch(const TimeScaleState& state, const int16_t* signal, int32_t offset, int32_t length,
                             int32_t lagLow, int32_t lagRange, int32_t step, int32_t direction, float* quality);
