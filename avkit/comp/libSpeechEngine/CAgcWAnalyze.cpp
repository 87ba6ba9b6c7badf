/*
 * Makes the shared gain kernel at construction, then passes near-end blocks through one at a time.
 * An input call on pin 0 holds the block, and the next output call copies its attributes across
 * and releases it, both under lock_. While enabled, the node also converts the frame into
 * nearScratch_, but the outgoing audio stays the held one whatever that conversion gives.
 */
#include "avkit/comp/libSpeechEngine/CAgcWAnalyze.h"

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

CAgcWAnalyze::CAgcWAnalyze() : CAgcWNode("CAgcWAnalyze") {
  uint32_t errors = 0;
  kernel_ = CAgcWKernel::Create(m_nMinLevel, m_nMaxLevel, m_nAgcMode.load(), m_nTargetLevelDbfs,
                                m_nCompressionGaindB, m_bLimiterEnable != 0, &errors);
  if (kernel_ == nullptr) KAVOLogPrint(3, __FILE__, __LINE__, "[Error][AGCW] Create AgcW instance failed. \n");
  // Create can answer a kernel and still set error bits, so they are stored whether or not the
  // pointer is null.
  SetError(errors);
}

CAgcWAnalyze::~CAgcWAnalyze() = default;

int32_t CAgcWAnalyze::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 1;
  return KAVO_OK;
}

int32_t CAgcWAnalyze::ProcessInput(int32_t pin, CDatBuf* block) {
  CSysAutoLock hold(lock_);
  return pin == 0 ? HoldNearEnd(block) : KAVO_OK;
}

int32_t CAgcWAnalyze::ProcessOutput(int32_t pin, CDatBuf* block) {
  CSysAutoLock hold(lock_);
  if (pin != 0) return KAVO_OK;
  // A null output block is tested only after this, and that return leaves the held block in place
  // for a later call.
  if (m_pHeldBlock == nullptr) return KAVO_NO_MORE_ITEM;
  if (block == nullptr) return KAVO_NULL_POINTER;
  CDatBuf::CopyAttr(m_pHeldBlock, block);
  const bool samples = m_pHeldBlock->Payload() != nullptr && m_pHeldBlock->length > 0;
  if (samples) AttachNearEnd(block, m_pHeldBlock->length);
  if (m_bEnable.load() && samples) {
    // The length test runs first, because Resample reads a whole 20 ms frame.
    if (!HeldHasFrame() || Resample(m_pHeldBlock->Payload(), nearScratch_.get(), kNearEnd) != kResampleDone) {
      SetError(kErrResample);
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAgcWAnalyze]::Resample Near end Error occurs. \n");
    } else if (m_nAgcMode.load() == 2) {
      // The virtual microphone of the adaptive digital mode keeps its level:
      // the kernel changes the gain itself.
      m_nMicLevelOut = m_nMicLevelIn;
    }
  }
  KavoSafeRelease(m_pHeldBlock);
  return KAVO_OK;
}
