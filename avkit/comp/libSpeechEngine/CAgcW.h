// CAgcW: the wide-band gain control shared by the gain analysis node
// (CAgcWAnalyze) and the gain processing node (CAgcWProcess), made for one
// sampling rate; and CAgcWParser, the part both nodes share: the enable
// flag and working mode the graph writes, the last gain feedback (level
// word, gain word) that the pre-processing node's feedback listener hands
// on, and the formats of a table of six (rate, channels) pairs. The graph
// makes the pair without linking it, so no frame reaches them; a frame
// handed in would pass unchanged.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libStreamFramework/CParserBase.h"

class CAgcW {
 public:
  explicit CAgcW(int32_t sampleRate) : sampleRate_(sampleRate) {}
  int32_t SampleRate() const { return sampleRate_; }

 private:
  const int32_t sampleRate_;
};

class CAgcWParser : public CXFormParserBase {
 public:
  CAgcWParser(const char* name, CAgcW* agc) : CXFormParserBase(name), agc_(agc) {}
  ~CAgcWParser() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override;

  void SetEnable(bool on) { enable_.store(on); }
  bool IsEnabled() const { return enable_.load(); }
  void SetMode(int32_t mode) { mode_.store(mode); }
  int32_t Mode() const { return mode_.load(); }
  void OnFeedback(int32_t level, int32_t gain) {
    lastLevel_.store(level);
    lastGain_.store(gain);
  }
  int32_t LastLevel() const { return lastLevel_.load(); }
  int32_t LastGain() const { return lastGain_.load(); }
  CAgcW* Agc() const { return agc_; }

 private:
  CAgcW* agc_;
  CDatBuf* held_ = nullptr;
  std::atomic<bool> enable_{false};
  std::atomic<int32_t> mode_{0};
  std::atomic<int32_t> lastLevel_{0};
  std::atomic<int32_t> lastGain_{0};
};
