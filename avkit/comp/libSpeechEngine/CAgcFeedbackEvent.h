// The gain feedback listener that the graph hands the pre-processing node:
// the level word and gain settings the node reads, and the 1001 events
// (level word, gain word) the node sends. The gain analysis and gain
// processing nodes it passes them on to come with the audio processing
// nodes; until then it keeps the last values it heard.
#pragma once
#include <cstdint>
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CAgcFeedbackEvent : public CParserEventNotify {
 public:
  static constexpr int32_t kEventCode = 1001;
  void OnEvent(int32_t code, int32_t value1, int32_t value2) override {
    if (code != kEventCode) return;
    lastLevel = value1;
    lastGain = value2;
    ++events;
  }
  int16_t level = 0;
  float settings[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  int32_t lastLevel = 0;
  int32_t lastGain = 0;
  int32_t events = 0;
};
