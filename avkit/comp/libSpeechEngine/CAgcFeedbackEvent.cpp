#include "avkit/comp/libSpeechEngine/CAgcFeedbackEvent.h"

#include "avkit/comp/libSpeechEngine/CAgcW.h"

void CAgcFeedbackEvent::OnEvent(int32_t code, int32_t value1, int32_t value2) {
  if (code != kEventCode) return;
  lastLevel = value1;
  lastGain = value2;
  ++events;
  if (analyze_ != nullptr) analyze_->OnFeedback(value1, value2);
  if (process_ != nullptr) process_->OnFeedback(value1, value2);
  if (captureGain_ == nullptr || value1 < 0) return;
  if (value2 == kFullGainWord) {
    captureGain_(owner_, kFullGain);
  } else if (value2 >= 2) {
    captureGain_(owner_, static_cast<uint32_t>(value2));
  }
}
