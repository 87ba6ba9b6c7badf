/*
 * Applies the WebRTC library's gain control to 10 ms mono blocks and adapts streams of other
 * formats to it. The kernel wraps one library instance with its mode, level limits and error bits.
 * The shared part keeps the near-end and far-end types and three converters: one into the kernel's
 * format for each side, and one back for the near end. The node face answers pin and type
 * questions and holds one near-end block. A format that arrives with that block goes through
 * AGCWCheckInputType, which stores it and then sets up the converters again.
 */
#include "avkit/comp/libSpeechEngine/CAgcW.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <cstring>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMTypeList.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

// The library's processing engine with only its gain control switched on,
// and the 10 ms frame it is handed.
class CAgcWKernelEngine {
 public:
  // The library instance is owned through a raw pointer and deleted with the wrapper, so copying
  // is ruled out: two wrappers would delete the same instance. The pointer may be null, which
  // CAgcWKernel::Create checks.
  CAgcWKernelEngine() : apm(webrtc::AudioProcessing::Create()) {}
  ~CAgcWKernelEngine() { delete apm; }
  CAgcWKernelEngine(const CAgcWKernelEngine&) = delete;
  CAgcWKernelEngine& operator=(const CAgcWKernelEngine&) = delete;

  // UpdateFrame copies the samples into the frame, so the library works on that copy and Process
  // has to copy the result back. The last argument is the channel count.
  void Load(const int16_t* samples) {
    frame.UpdateFrame(0, 0, samples, static_cast<size_t>(CAgcWKernel::kStep), CAgcWKernel::kRate,
                      webrtc::AudioFrame::kNormalSpeech, webrtc::AudioFrame::kVadUnknown, 1);
  }

  webrtc::AudioProcessing* apm;
  webrtc::AudioFrame frame;
};

namespace agc_w_detail {

constexpr tagPCMTypeItem kInputFormats[8] = {{8000, 1},  {8000, 2},  {16000, 1}, {16000, 2},
                                             {44100, 1}, {44100, 2}, {48000, 1}, {48000, 2}};
constexpr tagPCMTypeItem kOutputFormats[6] = {{8000, 1}, {8000, 2}, {16000, 1}, {16000, 2}, {48000, 1}, {48000, 2}};

std::atomic<bool>& FailCreation() {
  static std::atomic<bool> fail{false};
  return fail;
}

int32_t RateOf(const CParStrmType* type) { return type != nullptr ? type->AudioInfo()->sampleRate : 0; }
int32_t ChannelsOf(const CParStrmType* type) { return type != nullptr ? type->AudioInfo()->channels : 0; }
int32_t BitsOf(const CParStrmType* type) { return type != nullptr ? type->AudioInfo()->bitsPerSample : 0; }
// Bytes of a 20 ms frame of 16-bit samples: 2 bytes times a fiftieth of the rate is rate / 25.
// 44100 Hz mono gives 1764, 48000 Hz stereo 3840, and a missing type 0.
int32_t FrameBytesOf(const CParStrmType* type) { return ChannelsOf(type) * RateOf(type) / 25; }

bool InList(const CParStrmType* type, const tagPCMTypeItem* items, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (items[i].sampleRate == RateOf(type) && items[i].channels == ChannelsOf(type)) return true;
  }
  return false;
}

bool UsableRate(int32_t rate) {
  return rate == 8000 || rate == 16000 || rate == 32000 || rate == 44100 || rate == 48000;
}

// Mode 0 does not get here, as SetMode switches the gain control off for it; mode 3 ends in the
// fixed digital case.
webrtc::GainControl::Mode LibraryMode(int32_t mode) {
  if (mode == 1) return webrtc::GainControl::kAdaptiveAnalog;
  if (mode == 2) return webrtc::GainControl::kAdaptiveDigital;
  return webrtc::GainControl::kFixedDigital;
}

// The texts of one resample kind.
struct ResampleTexts {
  const char* rateLine;
  const char* formatLine;
  const char* convertLine;
};

// Resample indexes this by its kind, so the entries must stay in the order near end, far end, way
// back. The rate line takes one integer; the other two are printed as plain text.
const ResampleTexts kTexts[3] = {
    {"[Error][CAgcW]:The formate error, Cap Fs is: %d. \n", "[Error][CAgcW]: Cap signal formate error. \n",
     "[Error][CAgcW]: Cap signal re sample process error. \n"},
    {"[Error][CAgcW]:The formate error, Rnd Fs is: %d. \n", "[Error][CAgcW]: Rnd signal formate error. \n",
     "[Error][CAgcW]: Rnd signal re sample process error. \n"},
    {"[Error][CAgcW]:The formate error, Cap Fs is: %d. \n", "[Info][CAgcW]: Post signal formate error. \n",
     "[Info][CAgcW]: Post signal re sample process error. \n"},
};

}  // namespace agc_w_detail

namespace aw = agc_w_detail;

// ---- kernel ----

CAgcWKernel::CAgcWKernel() = default;
CAgcWKernel::~CAgcWKernel() = default;

// Null comes back just when there is no library instance. Refused limits, modes or settings still
// return the kernel, so a caller has to look at the error bits as well as the pointer. Bits are
// added to *errors and those already there are kept.
std::shared_ptr<CAgcWKernel> CAgcWKernel::Create(int32_t minLevel, int32_t maxLevel, int32_t mode,
                                                 int32_t targetDbfs, int32_t compressionDb, bool limiter,
                                                 uint32_t* errors) {
  uint32_t bits = 0;
  std::shared_ptr<CAgcWKernel> kernel;
  if (!CAgcW::KernelCreationFails()) {
    kernel.reset(new CAgcWKernel());
    kernel->engine_ = std::make_unique<CAgcWKernelEngine>();
    if (kernel->engine_->apm == nullptr) kernel.reset();
  }
  if (kernel == nullptr) {
    if (errors != nullptr) *errors |= CAgcW::kErrNoInstance;
    return nullptr;
  }
  webrtc::AudioProcessing* apm = kernel->engine_->apm;
  // Adaptive digital gain works on the library's own level range.
  if (mode == 2) {
    minLevel = 0;
    maxLevel = 255;
  }
  using webrtc::AudioProcessing;
  // The chain stops at the first failure: a bad mode or level range does not reach the library,
  // and SetMode, which switches the gain control on, comes last so that it runs on an initialised
  // instance with its limits set.
  const bool initialised =
      mode >= 0 && mode <= 3 && minLevel < maxLevel && maxLevel < (1 << 26) &&
      apm->Initialize(kRate, kRate, kRate, AudioProcessing::kMono, AudioProcessing::kMono, AudioProcessing::kMono) ==
          AudioProcessing::kNoError &&
      apm->gain_control()->set_analog_level_limits(minLevel, maxLevel) == AudioProcessing::kNoError &&
      kernel->SetMode(mode) == 0;
  if (!initialised) bits |= CAgcW::kErrInit;
  webrtc::GainControl* gc = apm->gain_control();
  // Tried even after a failed initialisation, so both bits can be reported together. The first
  // refused setting stops the ones after it.
  if (gc->set_target_level_dbfs(targetDbfs) != AudioProcessing::kNoError ||
      gc->set_compression_gain_db(compressionDb) != AudioProcessing::kNoError ||
      gc->enable_limiter(limiter) != AudioProcessing::kNoError) {
    bits |= CAgcW::kErrConfig;
  }
  if (errors != nullptr) *errors |= bits;
  return kernel;
}

// Asking for the current mode succeeds without touching the library. For modes 1 to 3 the new mode
// is recorded after the library has accepted it, so a failed call can be repeated and is not taken
// for a change already made.
int32_t CAgcWKernel::SetMode(int32_t mode) {
  if (mode < 0 || mode > 3) return -1;
  if (mode == mode_) return 0;
  webrtc::GainControl* gc = engine_->apm->gain_control();
  if (mode == 0) {
    gc->Enable(false);
  } else if (gc->set_mode(aw::LibraryMode(mode)) != webrtc::AudioProcessing::kNoError ||
             gc->Enable(true) != webrtc::AudioProcessing::kNoError) {
    return -1;
  }
  mode_ = mode;
  return 0;
}

// Expects kStep mono samples at kRate. It loads the same frame object as Process, so the two must
// not run at the same time on one kernel.
int32_t CAgcWKernel::AddFarEnd(const int16_t* samples) {
  if (samples == nullptr) return -1;
  engine_->Load(samples);
  return engine_->apm->AnalyzeReverseStream(&engine_->frame) == webrtc::AudioProcessing::kNoError ? 0 : -1;
}

// Works in place on kStep mono samples. Each failure returns before the copy back, so the samples,
// *newLevel and *saturated are then unchanged.
int32_t CAgcWKernel::Process(int16_t* samples, int32_t level, int32_t* newLevel, bool* saturated) {
  if (samples == nullptr) return -1;
  webrtc::GainControl* gc = engine_->apm->gain_control();
  // Only the analog mode follows (and asks for) a microphone level.
  if (mode_ == 1 && gc->set_stream_analog_level(level) != webrtc::AudioProcessing::kNoError) return -1;
  engine_->Load(samples);
  if (engine_->apm->ProcessStream(&engine_->frame) != webrtc::AudioProcessing::kNoError) return -1;
  std::memcpy(samples, engine_->frame.data_, sizeof(int16_t) * static_cast<size_t>(kStep));
  // Outside the analog mode the given level is handed back as it came, so the caller can use
  // *newLevel in the same way for all modes.
  if (newLevel != nullptr) *newLevel = mode_ == 1 ? gc->stream_analog_level() : level;
  if (saturated != nullptr) *saturated = mode_ != 0 && gc->stream_is_saturated();
  return 0;
}

// ---- shared part ----

CAgcW::CAgcW() : nearScratch_(new uint8_t[kBufferBytes]()) {}

CAgcW::~CAgcW() {
  KavoSafeRelease(m_pHeldBlock);
  KavoSafeRelease(nearType_);
  KavoSafeRelease(farType_);
  convA_.Destroy();
  convB_.Destroy();
  convC_.Destroy();
}

// Forces the path without a library instance for all kernels in the process, so it has to be
// switched off again after use.
void CAgcW::FailKernelCreationForTesting(bool fail) { aw::FailCreation().store(fail); }
bool CAgcW::KernelCreationFails() { return aw::FailCreation().load(); }

int32_t CAgcW::NearFrameBytes() const { return aw::FrameBytesOf(nearType_); }

// Stores a copy of a supported format but leaves the converters alone; ConfigureNear or
// ConfigureFar has to follow. A pin other than 0 means the far end. Equal rate and channels keep
// the stored copy, whatever the bits and duration.
int32_t CAgcW::CheckInputType(int32_t pin, const CParStrmType* type) {
  if (type == nullptr || !aw::InList(type, aw::kInputFormats, 8)) return KAVO_GENERIC_ERROR;
  CParStrmType*& held = pin == 0 ? nearType_ : farType_;
  if (held != nullptr && aw::RateOf(held) == aw::RateOf(type) && aw::ChannelsOf(held) == aw::ChannelsOf(type)) {
    return KAVO_OK;
  }
  KavoSafeRelease(held);
  CPCMStrmType::Create(&held, aw::RateOf(type), aw::ChannelsOf(type), aw::BitsOf(type), type->GetDuration());
  return KAVO_OK;
}

// The near-end type drives two converters, one into the kernel's format and one back out. Setting
// them together keeps the way back in the format that came in.
void CAgcW::ConfigureNear() {
  if (nearType_ == nullptr) return;
  convA_.SetFormat(aw::RateOf(nearType_), aw::ChannelsOf(nearType_), CAgcWKernel::kRate, 1);
  convC_.SetFormat(CAgcWKernel::kRate, 1, aw::RateOf(nearType_), aw::ChannelsOf(nearType_));
  configuredA_ = true;
  configuredC_ = true;
}

void CAgcW::ConfigureFar() {
  if (farType_ == nullptr) return;
  convB_.SetFormat(aw::RateOf(farType_), aw::ChannelsOf(farType_), CAgcWKernel::kRate, 1);
  configuredB_ = true;
}

// Takes a format found on a block in mid-stream. Null, non-audio types and other pins are ignored,
// and an unchanged format returns before logging or resetting a converter.
void CAgcW::AGCWCheckInputType(int32_t pin, const CParStrmType* type) {
  if (type == nullptr || type->GetCategory() != CAT_AUDIO || (pin != 0 && pin != 1)) return;
  const CParStrmType* held = pin == 0 ? nearType_ : farType_;
  if (held != nullptr && aw::RateOf(held) == aw::RateOf(type) && aw::BitsOf(held) == aw::BitsOf(type) &&
      aw::ChannelsOf(held) == aw::ChannelsOf(type)) {
    return;
  }
  if (pin == 1) {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAgcW]: Far end signal, AGCWCheckInputType: %d -- %d\n",
                 aw::RateOf(type), aw::ChannelsOf(type));
    // The order matters: ConfigureFar reads the stored type that this call may just have replaced.
    // After a refusal the old type is still there and the converter is set to it again.
    CheckInputType(1, type);
    ConfigureFar();
  } else {
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAgcW]: Cap, AGCWCheckInputType: %d -- %d\n", aw::RateOf(type),
                 aw::ChannelsOf(type));
    CheckInputType(0, type);
    ConfigureNear();
  }
}

// No input length is passed, so the caller must provide a whole frame: 20 ms in the stream's
// format, such as 640 bytes for 16000 Hz mono, or kWorkBytes on the way back. The output needs
// room for kBufferBytes.
int32_t CAgcW::Resample(const uint8_t* input, uint8_t* output, int32_t kind) {
  // Cleared before the checks, so a call refused for its kind or type leaves silence and not old
  // samples. This also means input and output must not overlap.
  if (output != nullptr) std::memset(output, 0, kBufferBytes);
  if (kind < kNearEnd || kind > kBack) return kResampleBadKind;
  const aw::ResampleTexts& texts = aw::kTexts[kind];
  // The way back uses the near-end type too, since the processed signal leaves in the format it
  // arrived in.
  const CParStrmType* type = kind == kFarEnd ? farType_ : nearType_;
  if (type == nullptr || input == nullptr || output == nullptr) return kResampleMissing;
  const int32_t channels = aw::ChannelsOf(type);
  const int32_t rate = aw::RateOf(type);
  if (channels != 1 && channels != 2) {
    KAVOLogPrint(3, __FILE__, __LINE__, "%s", texts.formatLine);
    return kResampleBadChannels;
  }
  if (!aw::UsableRate(rate)) {
    KAVOLogPrint(3, __FILE__, __LINE__, texts.rateLine, rate);
    return kResampleBadRate;
  }
  const int32_t typeBytes = channels * rate / 25;
  CPCMFormatConvert* conv = &convA_;
  int32_t inBytes = typeBytes;
  int32_t outBytes = kWorkBytes;
  // SetInputType stores a type without configuring anything, so a converter not set up yet is
  // configured here on first use.
  if (kind == kNearEnd) {
    if (!configuredA_) ConfigureNear();
  } else if (kind == kFarEnd) {
    if (!configuredB_) ConfigureFar();
    conv = &convB_;
  } else {
    if (!configuredC_) ConfigureNear();
    conv = &convC_;
    // The way back swaps the two sizes: kernel samples go in and a frame in the stream's format
    // comes out.
    inBytes = kWorkBytes;
    outBytes = typeBytes;
  }
  // A short result counts as a failure as much as an error does, because the frame would be
  // incomplete.
  if (conv->Convert(input, inBytes, output, kBufferBytes) != outBytes) {
    KAVOLogPrint(3, __FILE__, __LINE__, "%s", texts.convertLine);
    return kResampleFailed;
  }
  return kResampleDone;
}

// ---- node face ----

CAgcWNode::~CAgcWNode() = default;

int32_t CAgcWNode::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 1;
  return KAVO_OK;
}

// The range is checked before the list is asked, so the end of the table is reported as
// KAVO_NO_MORE_ITEM.
int32_t CAgcWNode::GetInputType(int32_t, int32_t index, CParStrmType** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  if (index < 0 || index >= 8) return KAVO_NO_MORE_ITEM;
  return CPCMTypeList(aw::kInputFormats, 8).GetMediaType(index, out, nullptr);
}

int32_t CAgcWNode::SetInputType(int32_t pin, const CParStrmType* type) { return CheckInputType(pin, type); }

// One output format is offered, at index 0, and not before the near-end type is known, as the
// choice depends on it.
int32_t CAgcWNode::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (index != 0 || nearType_ == nullptr) return KAVO_NO_MORE_ITEM;
  if (out == nullptr) return KAVO_NULL_POINTER;
  return CPCMTypeList(aw::kOutputFormats, 6).GetMediaType(0, out, nearType_);
}

// The type is checked but not stored: the converters follow the input types, so the call just
// configures them again. Null is accepted and changes nothing.
int32_t CAgcWNode::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin > 2) return KAVO_INVALID_ARG;
  if (type == nullptr) return KAVO_OK;
  if (!aw::InList(type, aw::kOutputFormats, 6)) return KAVO_GENERIC_ERROR;
  CSysAutoLock hold(lock_);
  if (pin == 1) {
    ConfigureFar();
  } else {
    ConfigureNear();
  }
  return KAVO_OK;
}

// Refused until a near-end type is set, although the size given is the fixed kBufferBytes.
int32_t CAgcWNode::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (nearType_ == nullptr) return KAVO_GENERIC_ERROR;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {pin != 0 ? 5 : 1, kBufferBytes, 0};
  return KAVO_OK;
}

int32_t CAgcWNode::GetOutputAllocInfo(int32_t, tagPinAllocInfo* info) {
  if (nearType_ == nullptr) return KAVO_GENERIC_ERROR;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, kBufferBytes, 0};
  return KAVO_OK;
}

int32_t CAgcWNode::Stop() {
  SetEnable(false);
  return KAVO_OK;
}

// A null block empties the slot. A new format is taken as soon as its block is held, so
// NearFrameBytes already fits this block when HeldHasFrame asks; a flagged block without a type is
// ignored by the check it is passed to.
int32_t CAgcWNode::HoldNearEnd(CDatBuf* block) {
  KavoAssignRef(m_pHeldBlock, block);
  if (block != nullptr && (block->flags & KAVO_BUF_NEW_FORMAT) != 0) AGCWCheckInputType(0, block->MediaType());
  return KAVO_OK;
}

// A longer block also counts as a frame. Without a near-end type the frame size is 0, and the test
// for a positive size keeps an empty block from passing.
bool CAgcWNode::HeldHasFrame() const {
  const int32_t bytes = NearFrameBytes();
  return m_pHeldBlock != nullptr && m_pHeldBlock->Payload() != nullptr && bytes > 0 &&
         m_pHeldBlock->length >= bytes;
}

// Limits the length to one frame: at 16000 Hz mono, 700 held bytes give 640, while 500 stay 500.
void CAgcWNode::AttachNearEnd(CDatBuf* out, int32_t heldBytes) const {
  const int32_t bytes = NearFrameBytes();
  out->length = heldBytes < bytes ? heldBytes : bytes;
  out->SetMediaType(nearType_);
}
