// The wide-band gain control pair: CAgcWAnalyze ("CAgcWAnalyze") looks at
// the near end, CAgcWProcess ("CAgcWProcess") adds the far end and applies
// the gain to the near end. Both work on a 16000 Hz mono copy of the voice
// (320 samples, 640 bytes a frame) and share one gain-control kernel, made
// by the analysis node. CAgcW holds what the two have in common: the pin
// types, the three converters (A near end to 16000 Hz mono, B far end to
// 16000 Hz mono, C back to the near-end format), the gain settings and the
// error bits (ORed, never cleared). The graph makes both nodes with every
// graph without linking them; the engine's switch enables both in mode 3.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "avkit/comp/libStreamFramework/CParserBase.h"

class CParStrmType;
class CAgcWKernelEngine;

// The gain control of the audio-processing library at 16000 Hz, one mono
// stream, in 10 ms steps of 160 samples. Modes: 0 unchanged (no gain),
// 1 adaptive analog, 2 adaptive digital, 3 fixed digital.
class CAgcWKernel {
 public:
  static constexpr int32_t kRate = 16000;
  static constexpr int32_t kStep = 160;

  // A kernel, or null when it cannot be made (bit 0x01 in *errors); a
  // failing initialisation or configuration sets 0x02 or 0x04 and still
  // answers the kernel.
  static std::shared_ptr<CAgcWKernel> Create(int32_t minLevel, int32_t maxLevel, int32_t mode, int32_t targetDbfs,
                                             int32_t compressionDb, bool limiter, uint32_t* errors);
  ~CAgcWKernel();
  CAgcWKernel(const CAgcWKernel&) = delete;
  CAgcWKernel& operator=(const CAgcWKernel&) = delete;

  int32_t Rate() const { return kRate; }
  // Switches the working mode when it differs; -1 for a mode above 3.
  int32_t SetMode(int32_t mode);
  // Feeds 160 far-end samples to the far-end voice detector; 0 or -1.
  int32_t AddFarEnd(const int16_t* samples);
  // Applies the gain to 160 near-end samples in place, at microphone level
  // `level`; *newLevel gets the level the kernel recommends, *saturated
  // its saturation warning. 0 or -1.
  int32_t Process(int16_t* samples, int32_t level, int32_t* newLevel, bool* saturated);

 private:
  CAgcWKernel();
  std::unique_ptr<CAgcWKernelEngine> engine_;
  int32_t mode_ = -1;
};

class CAgcW {
 public:
  // m_nErrorFlags bits.
  static constexpr uint32_t kErrNoInstance = 0x01;
  static constexpr uint32_t kErrInit = 0x02;
  static constexpr uint32_t kErrConfig = 0x04;
  static constexpr uint32_t kErrResample = 0x08;
  static constexpr uint32_t kErrAnalyze = 0x10;
  static constexpr uint32_t kErrFarEnd = 0x20;
  static constexpr uint32_t kErrNoProcessInstance = 0x40;
  static constexpr uint32_t kErrProcess = 0x80;
  // Resample kinds and results.
  static constexpr int32_t kNearEnd = 0;
  static constexpr int32_t kFarEnd = 1;
  static constexpr int32_t kBack = 2;
  static constexpr int32_t kResampleDone = 0;
  static constexpr int32_t kResampleBadKind = 1;
  static constexpr int32_t kResampleBadChannels = 5;
  static constexpr int32_t kResampleBadRate = 6;
  static constexpr int32_t kResampleMissing = 7;
  static constexpr int32_t kResampleFailed = -1;
  // The working frame and the size of every frame buffer.
  static constexpr int32_t kWorkSamples = 320;
  static constexpr int32_t kWorkBytes = 640;
  static constexpr int32_t kBufferBytes = 3840;
  // The level event of the processing node in adaptive analog mode.
  static constexpr int32_t kLevelEvent = 1002;

  virtual ~CAgcW();
  CAgcW(const CAgcW&) = delete;
  CAgcW& operator=(const CAgcW&) = delete;

  // Stores the type of pin 0 (near end) or another pin (far end) when its
  // rate and channels are in the input list; -1 otherwise.
  int32_t CheckInputType(int32_t pin, const CParStrmType* type);
  // Adopts a type announced in the stream (flag 0x80) and configures the
  // pin's converters.
  void AGCWCheckInputType(int32_t pin, const CParStrmType* type);
  // Clears the 3840-byte `output` and converts one 20 ms frame of `input`
  // (kind 0 near end, 1 far end, 2 back to the near end); a result above.
  int32_t Resample(const uint8_t* input, uint8_t* output, int32_t kind);

  void SetEnable(bool on) { m_bEnable.store(on); }
  bool IsEnabled() const { return m_bEnable.load(); }
  void SetMode(int32_t mode) { m_nAgcMode.store(mode); }
  int32_t Mode() const { return m_nAgcMode.load(); }
  uint32_t GetErrorFlags() const { return m_nErrorFlags.load(); }
  int32_t MicLevelIn() const { return m_nMicLevelIn; }
  int32_t MicLevelOut() const { return m_nMicLevelOut; }
  const std::shared_ptr<CAgcWKernel>& Kernel() const { return kernel_; }
  const CParStrmType* NearEndType() const { return nearType_; }
  const CParStrmType* FarEndType() const { return farType_; }

  // Tests: makes every later kernel creation fail as if it could not be
  // allocated (or not).
  static void FailKernelCreationForTesting(bool fail);
  static bool KernelCreationFails();

 protected:
  CAgcW();

  // Near-end frame bytes (c·r/25), 0 without a near-end type.
  int32_t NearFrameBytes() const;
  void SetError(uint32_t bits) { m_nErrorFlags.fetch_or(bits); }
  void ConfigureNear();
  void ConfigureFar();

  std::shared_ptr<CAgcWKernel> kernel_;
  CSysLock lock_;
  std::atomic<bool> m_bEnable{false};
  CDatBuf* m_pHeldBlock = nullptr;
  CParStrmType* nearType_ = nullptr;
  CParStrmType* farType_ = nullptr;
  CPCMFormatConvert convA_;
  CPCMFormatConvert convB_;
  CPCMFormatConvert convC_;
  bool configuredA_ = false;
  bool configuredB_ = false;
  bool configuredC_ = false;
  std::unique_ptr<uint8_t[]> nearScratch_;
  std::atomic<int32_t> m_nAgcMode{3};
  int32_t m_nMicLevelIn = 127;
  int32_t m_nMicLevelOut = 127;
  int32_t m_nMinLevel = 0;
  int32_t m_nMaxLevel = 255;
  uint8_t m_bLimiterEnable = 1;
  int32_t m_nTargetLevelDbfs = 4;
  int32_t m_nCompressionGaindB = 10;
  std::atomic<uint32_t> m_nErrorFlags{0};
};

// The stream-node face the two nodes share: pins, types, buffer sizes, the
// near-end pin's input, Start and Stop.
class CAgcWNode : public CParserBase, public CAgcW {
 public:
  int32_t GetInputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetInputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetOutputType(int32_t pin, int32_t index, CParStrmType** out) override;
  int32_t SetOutputType(int32_t pin, const CParStrmType* type) override;
  int32_t GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) override;
  int32_t GetOutputPinCount(int32_t* count) override;
  int32_t Init() override { return 0; }
  int32_t Uninit() override { return 0; }
  int32_t Start() override { return 0; }
  // Disables the node.
  int32_t Stop() override;

 protected:
  explicit CAgcWNode(const char* name) : CParserBase(name) {}
  ~CAgcWNode() override;
  // Pin 0's input: holds the block and adopts an announced type.
  int32_t HoldNearEnd(CDatBuf* block);
  // Whether the held block carries a whole near-end frame.
  bool HeldHasFrame() const;
  // The output's length (the near-end frame, or what the held block has
  // when it is shorter) and the near-end type.
  void AttachNearEnd(CDatBuf* out, int32_t heldBytes) const;
};
