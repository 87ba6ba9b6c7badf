// The gain feedback listener that the graph hands the pre-processing node:
// the 16-bit gain (65535 is unity) and the four gain settings (-1 unset)
// the node reads at its start, and the 1001 events (a, b) the node sends.
// A negative a is ignored; b of -2 sets the capture gain to full (65535),
// b of 2 or more to b; other values do nothing. The owner's capture gain
// setter applies value / 65535 to the capture device.
#pragma once
#include <cstdint>
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CAgcFeedbackEvent : public CParserEventNotify {
 public:
  static constexpr int32_t kEventCode = 1001;
  static constexpr int32_t kFullGainWord = -2;
  static constexpr uint32_t kFullGain = 0xFFFF;
  // The owner's capture gain setter (level 0..0xFFFF).
  using CaptureGainFn = void (*)(void* owner, uint32_t level);

  CAgcFeedbackEvent() = default;
  CAgcFeedbackEvent(void* owner, CaptureGainFn captureGain) : owner_(owner), captureGain_(captureGain) {}
  virtual ~CAgcFeedbackEvent() = default;

  void OnEvent(int32_t code, int32_t a, int32_t b) override;

  uint16_t gain = 0xFFFF;
  float settings[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  // The last event heard and the count (diagnostics).
  int32_t lastLevel = 0;
  int32_t lastGain = 0;
  int32_t events = 0;

 private:
  void* owner_ = nullptr;
  CaptureGainFn captureGain_ = nullptr;
};
