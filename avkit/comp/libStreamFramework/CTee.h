// The tee: hands every buffer of its one input to each of its outputs
// without copying samples. Each output has its own bounded queue, so one
// consumer may be pushed to while another pulls at its own pace. On the
// format side its input offers only the types every linked consumer
// accepts. Owned by the graph builder.
#pragma once
#include <cstdint>
#include "avkit/comp/libStreamFramework/CParserBase.h"
#include "avkit/comp/libStreamFramework/CSafeBufQueue.h"

class CTee : public CParserBase {
 public:
  static constexpr int32_t kMaxOutputs = 10;
  static constexpr int32_t kMaxCommonTypes = 20;
  // Buffers an output keeps when its consumer does not take them.
  static constexpr int32_t kQueueKeep = 10;

  CTee();
  ~CTee() override;

  int32_t GetInputPinCount(int32_t* count) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetInputMode(int32_t pin, int32_t mode) override;
  int32_t GetOutputMode(int32_t pin, int32_t index, int32_t* mode) override;
  int32_t SetOutputMode(int32_t pin, int32_t mode) override;
  int32_t ProcessInput(int32_t pin, CDatBuf* buffer) override;
  int32_t ProcessOutput(int32_t pin, CDatBuf* buffer) override;
  int32_t GetInputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetInputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetOutputOwner(int32_t pin, tagStreamOwner* owner) override;
  int32_t SetOutputOwner(int32_t pin, const tagStreamOwner* owner) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t Init() override;
  int32_t Uninit() override;

  // The tee's matching rule: audio types match on rate, bits and channels,
  // video types on their whole description, others on category and subtype.
  static bool TypesMatch(const CParStrmType* a, const CParStrmType* b);

  int32_t CommonTypeCount() const { return commonCount_; }
  int32_t QueuedOn(int32_t pin) const;

 private:
  struct Output {
    int32_t mode = KAVO_MODE_NONE;
    CParStrmType* type = nullptr;
    CSafeBufQueue queue{64};
  };
  void RebuildCommonTypes(bool force);
  void ReleaseCommonTypes();

  Output outputs_[kMaxOutputs];
  int32_t outputCount_ = 2;
  int32_t inputMode_ = KAVO_MODE_NONE;
  CParStrmType* inputType_ = nullptr;
  CParStrmType* common_[kMaxCommonTypes] = {};
  int32_t commonCount_ = 0;
  int32_t typedAtRebuild_ = 0;
  bool pendingFormat_ = false;
};
