/*
 * Records each gain event, even one it then ignores, and passes usable gains to the owner's
 * setter.
 */
#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"

void CAgcFeedbackEvent::OnEvent(int32_t, int32_t a, int32_t b) {
  lastLevel = a;
  lastGain = b;
  ++events;
  if (captureGain_ == nullptr || a < 0) return;
  if (b == kFullGainWord) {
    captureGain_(owner_, kFullGain);
  } else if (b >= 2) {
    captureGain_(owner_, static_cast<uint32_t>(b));
  }
}
