/*
 * Runs near-end frames through the gain kernel borrowed from the analysis node. Far-end input is
 * converted and fed to the kernel at once, while near-end input is only held until ProcessOutput.
 * That call first copies the unprocessed frame to the output and overwrites it only when
 * conversion, gain and back conversion have all succeeded. The level that comes out of one frame
 * is the level the next one starts from. Both entry points take lock_, which guards the held block
 * and the converters' buffers.
 */
#include "avkit/comp/libSpeechEngine/CAgcWProcess.h"

#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/CAgcWAnalyze.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/CParserRegistry.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace {
// Rate() is the constant 16000, so with this kernel class the answer comes down to whether there
// is a kernel at all.
bool KernelRateServes(const CAgcWKernel* kernel, bool farEnd) {
  if (kernel == nullptr) return false;
  return kernel->Rate() == 16000 || (farEnd && kernel->Rate() == 32000);
}
}  // namespace

CAgcWProcess::CAgcWProcess(const CAgcWAnalyze* analyze)
    : CAgcWNode("CAgcWProcess"),
      processed_(new uint8_t[kBufferBytes]()),
      back_(new uint8_t[kBufferBytes]()),
      far_(new uint8_t[kBufferBytes]()) {
  // Copying the shared pointer keeps the kernel alive even when the analysis node is destroyed
  // first.
  if (analyze != nullptr) kernel_ = analyze->Kernel();
  if (kernel_ == nullptr) SetError(kErrNoInstance);
}

CAgcWProcess::~CAgcWProcess() = default;

int32_t CAgcWProcess::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 2;
  return KAVO_OK;
}

int32_t CAgcWProcess::ProcessInput(int32_t pin, CDatBuf* block) {
  CSysAutoLock hold(lock_);
  if (pin == 1) return TakeFarEnd(block);
  return pin == 0 ? HoldNearEnd(block) : KAVO_OK;
}

int32_t CAgcWProcess::TakeFarEnd(CDatBuf* block) {
  if (block == nullptr) return KAVO_NO_MORE_ITEM;
  // A new format is adopted before the enabled test below, so a type announced while the node is
  // off is not lost.
  if ((block->flags & KAVO_BUF_NEW_FORMAT) != 0 && block->MediaType() != nullptr) {
    const tagAudioInfo* info = block->MediaType()->AudioInfo();
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAgcWProcess]: AgcW index 1 far end, ProcessInput, New Format: %d -- %d\n", info->sampleRate,
                 info->channels);
    AGCWCheckInputType(1, block->MediaType());
  }
  if (!m_bEnable.load() || block->Payload() == nullptr || block->length <= 0) return KAVO_TAKEN_NO_OUTPUT;
  // Bytes in 20 ms of 16-bit PCM: channels × rate × 2 / 50, which is channels × rate / 25. Stereo
  // at 48000 Hz gives 2 × 48000 / 25 = 3840. Without a far-end type the result is 0 and the frame
  // is refused below.
  const int32_t farBytes = farType_ != nullptr ? farType_->AudioInfo()->channels * farType_->AudioInfo()->sampleRate / 25 : 0;
  if (farBytes <= 0 || block->length < farBytes || Resample(block->Payload(), far_.get(), kFarEnd) != kResampleDone) {
    SetError(kErrResample);
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error][CAgcWProcess]::AgcW Resample Far end Error occurs. \n");
  } else if (!KernelRateServes(kernel_.get(), true)) {
    SetError(kErrFarEnd);
    KAVOLogPrint(3, __FILE__, __LINE__, "[Error][CAgcWProcess]::AgcW process Far end Error occurs. \n");
  } else {
    const int16_t* samples = reinterpret_cast<const int16_t*>(far_.get());
    // The converted frame has 320 samples and AddFarEnd takes 160, hence two calls in time order.
    kernel_->AddFarEnd(samples);
    kernel_->AddFarEnd(samples + CAgcWKernel::kStep);
  }
  // Far-end errors only set bits and log; the block counts as taken either way, so they do not
  // stop the stream.
  return KAVO_TAKEN_NO_OUTPUT;
}

// Answers true only when both halves ran. *newLevel starts as the current level and is replaced
// only on success, so the caller can use it after a failure too.
bool CAgcWProcess::ProcessNearEnd(int32_t echo, int32_t* newLevel) {
  (void)echo;  // the library's gain control detects echo by itself
  *newLevel = m_nMicLevelIn;
  if (!KernelRateServes(kernel_.get(), false)) {
    SetError(kErrNoProcessInstance);
    return false;
  }
  // The kernel works in place, so it gets a copy and nearScratch_ keeps the converted input.
  std::memcpy(processed_.get(), nearScratch_.get(), kWorkBytes);
  int16_t* samples = reinterpret_cast<int16_t*>(processed_.get());
  bool saturated = false;
  // The mode is passed on with every frame, so a change made through the node takes effect at a
  // frame boundary. A refused mode skips the loop and counts as a failure.
  bool failed = kernel_->SetMode(m_nAgcMode.load()) != 0;
  int32_t level = m_nMicLevelIn;
  for (int32_t half = 0; half < 2 && !failed; ++half) {
    bool halfSaturated = false;
    // The level goes in and comes back through the same variable. If the first half starts at 127
    // and recommends 130, the second half runs at 130 and its answer becomes the frame's level.
    failed = kernel_->Process(samples + half * CAgcWKernel::kStep, level, &level, &halfSaturated) != 0;
    saturated = saturated || halfSaturated;
  }
  if (failed) {
    SetError(kErrProcess);
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAgcWProcess]::AGCW Process Near end Error occurs. \n");
    return false;
  }
  *newLevel = level;
  if (saturated) m_bSaturation.store(true);
  return true;
}

void CAgcWProcess::KeepLevel(int32_t level) {
  busy_.store(1);
  m_nMicLevelOut = level;
  const int32_t mode = m_nAgcMode.load();
  if (level >= m_nMinLevel && level <= m_nMaxLevel) {
    // The comparison needs the old m_nMicLevelIn, so the event must be raised before the
    // assignment below. A move from 127 to 130 in mode 1 sends 130 × 256 = 33280. After a failed
    // frame the level equals the old one and nothing is sent.
    if (mode == 1 && level != m_nMicLevelIn && Registry() != nullptr) {
      Registry()->NotifyEvent(kLevelEvent, 1, level * 256);
    }
    m_nMicLevelIn = level;
  }
  if (mode == 1) m_nMicLevelIn = m_nMicLevelOut;
  busy_.store(0);
}

int32_t CAgcWProcess::ProcessOutput(int32_t pin, CDatBuf* block) {
  CSysAutoLock hold(lock_);
  if (pin != 0) return KAVO_OK;
  if (m_pHeldBlock == nullptr) return KAVO_NO_MORE_ITEM;
  if (block == nullptr) return KAVO_NULL_POINTER;
  const bool samples = m_pHeldBlock->Payload() != nullptr && m_pHeldBlock->length > 0;
  if (samples && block->Payload() != nullptr && block->Capacity() >= m_pHeldBlock->length) {
    CDatBuf::CopyAttrKeepPayload(m_pHeldBlock, block);
    std::memcpy(block->Payload(), m_pHeldBlock->Payload(), static_cast<size_t>(m_pHeldBlock->length));
    // Clears the rest of the buffer, so no bytes from an earlier use remain behind the frame.
    std::memset(block->Payload() + m_pHeldBlock->length, 0,
                static_cast<size_t>(block->Capacity() - m_pHeldBlock->length));
    AttachNearEnd(block, m_pHeldBlock->length);
  } else {
    // Without room of its own the output shares the held payload, and the
    // frame goes on unprocessed.
    CDatBuf::CopyAttr(m_pHeldBlock, block);
    if (samples) AttachNearEnd(block, m_pHeldBlock->length);
    KavoSafeRelease(m_pHeldBlock);
    return KAVO_OK;
  }
  if (m_bEnable.load()) {
    if (!HeldHasFrame() || Resample(m_pHeldBlock->Payload(), nearScratch_.get(), kNearEnd) != kResampleDone) {
      SetError(kErrResample);
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAgcWProcess]::Resample Near end Error occurs. \n");
    } else {
      m_nMicLevelIn = m_nMicLevelOut;
      int32_t level = m_nMicLevelIn;
      if (ProcessNearEnd(m_pHeldBlock->echoFlag, &level)) {
        if (Resample(processed_.get(), back_.get(), kBack) != kResampleDone) {
          SetError(kErrResample);
          KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAgcWProcess]::Resample Near end Error occurs. \n");
        } else {
          // This fits: HeldHasFrame found a whole frame in the held block, and the output has at
          // least the held block's capacity.
          std::memcpy(block->Payload(), back_.get(), static_cast<size_t>(NearFrameBytes()));
          AttachNearEnd(block, NearFrameBytes());
        }
      }
      // Also reached when the kernel or the back conversion failed. In the second case the level
      // still follows the kernel, although the output carries the unprocessed frame.
      KeepLevel(level);
    }
  }
  KavoSafeRelease(m_pHeldBlock);
  return KAVO_OK;
}
