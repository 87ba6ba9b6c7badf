// The gain feedback listener that the graph hands the pre-processing node:
// the level word and gain settings the node reads, and the 1001 events
// (level word, gain word) the node sends. It keeps the last values it
// heard, hands each event on to the wide-band gain analysis and processing
// nodes, and applies the gain word to the capture device through its
// owner: nothing when the level word is negative (the node's reset), full
// gain (0xFFFF) for a gain word of -2, nothing below 2, else the word.
#pragma once
#include <cstdint>
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CAgcWParser;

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

  void SetGainNodes(CAgcWParser* analyze, CAgcWParser* process) {
    analyze_ = analyze;
    process_ = process;
  }
  void OnEvent(int32_t code, int32_t value1, int32_t value2) override;

  int16_t level = 0;
  float settings[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  int32_t lastLevel = 0;
  int32_t lastGain = 0;
  int32_t events = 0;

 private:
  void* owner_ = nullptr;
  CaptureGainFn captureGain_ = nullptr;
  CAgcWParser* analyze_ = nullptr;
  CAgcWParser* process_ = nullptr;
};
