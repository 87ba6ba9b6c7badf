// The base of the packet nodes that hand each encoded audio packet on as it
// came (the redundancy encoder and decoder until they code anything): one
// input and one output of the framed-packet type, the packet held from
// ProcessInput to ProcessOutput and passed on without copying, and an
// error word (bit 0x2: a null buffer was handed in) for the graph's module
// report. Runs on the thread that drives its chain.
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libStreamFramework/CParserBase.h"

class CPacketRelayParser : public CXFormParserBase {
 public:
  static constexpr int32_t kBlockBytes = 1275;
  static constexpr uint32_t kErrorNullInput = 0x2;

  explicit CPacketRelayParser(const char* name) : CXFormParserBase(name) {}
  ~CPacketRelayParser() override;

  int32_t EnumInputType(int32_t index, CParStrmType** out) override;
  int32_t CheckInputType(const CParStrmType* type) override;
  int32_t EnumOutputType(int32_t index, CParStrmType** out) override;
  int32_t CheckOutputType(const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override;

  uint32_t StateWord() const { return errors_.load(); }
  // Packets handed on since construction.
  int64_t Relayed() const { return relayed_.load(); }

 private:
  CDatBuf* held_ = nullptr;
  std::atomic<uint32_t> errors_{0};
  std::atomic<int64_t> relayed_{0};
};
