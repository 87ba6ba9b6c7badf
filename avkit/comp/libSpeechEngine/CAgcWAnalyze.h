// CAgcWAnalyze ("CAgcWAnalyze"): the gain analysis node (see CAgcW.h). It
// makes the shared gain-control kernel and passes the near end through
// unchanged. The kernel analyses the near end in the same call that
// applies the gain (the processing node's), so this node only converts the
// near end for the analysis when enabled and keeps the level of the
// adaptive digital mode.
#pragma once

#include "avkit/comp/libSpeechEngine/CAgcW.h"

class CAgcWAnalyze : public CAgcWNode {
 public:
  CAgcWAnalyze();
  ~CAgcWAnalyze() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* block) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* block) override;
};
