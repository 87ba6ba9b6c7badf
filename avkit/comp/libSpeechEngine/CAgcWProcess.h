// CAgcWProcess ("CAgcWProcess"): the gain processing node (see CAgcW.h).
// Input 0 is the near end, input 1 the far end (consumed). Each near-end
// frame is converted to 16000 Hz mono, run through the shared kernel in two
// 10 ms halves at the current microphone level, converted back and handed
// on; in adaptive analog mode a new level inside the limits is announced to
// the registry's listeners of event 1002 as level × 256. After any failure
// the output carries the unprocessed near end.
#pragma once

#include <atomic>
#include <memory>

#include "avkit/comp/libSpeechEngine/CAgcW.h"

class CAgcWAnalyze;

class CAgcWProcess : public CAgcWNode {
 public:
  // Shares the analysis node's kernel (none: error bit 0x01).
  explicit CAgcWProcess(const CAgcWAnalyze* analyze);
  ~CAgcWProcess() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* block) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* block) override;

  bool IsSaturated() const { return m_bSaturation.load(); }

 private:
  int32_t TakeFarEnd(CDatBuf* block);
  // Runs the kernel over the 16 kHz near end; the new level, or the old
  // one when nothing ran.
  bool ProcessNearEnd(int32_t echo, int32_t* newLevel);
  void KeepLevel(int32_t level);

  std::atomic<bool> m_bSaturation{false};
  std::atomic<uint8_t> busy_{0};
  std::unique_ptr<uint8_t[]> processed_;
  std::unique_ptr<uint8_t[]> back_;
  std::unique_ptr<uint8_t[]> far_;
};
