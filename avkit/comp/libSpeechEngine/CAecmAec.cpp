/*
 * Runs the echo node's frame loop: one near-end block is held, paired with the oldest queued
 * far-end block, and turned into one output block by the processor or by the plain converter.
 * ProcessInput just stores blocks; ProcessOutput on pin 0 does the work and uses up the held
 * block. The three stream types feed both the converter and the processor, and a format change in
 * mid-stream goes through the same setters as the first format. Start creates the processor, so
 * types set earlier reach it there and later ones through ReinitProcessor.
 */
#include "avkit/comp/libSpeechEngine/CAecmAec.h"

#include <algorithm>
#include <atomic>

#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/AecmaecInst.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMTypeList.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace aecm_aec_detail {

// The function-local static is built on first use, so the flag exists even for a call made while
// other units are still being initialised.
std::atomic<bool>& ResetRequest() {
  static std::atomic<bool> request{false};
  return request;
}

// A null type reads as 0, which matches no table entry and no usable rate, so callers can test the
// figures without a null check of their own.
int32_t RateOf(const CParStrmType* type) { return type != nullptr ? type->AudioInfo()->sampleRate : 0; }
int32_t ChannelsOf(const CParStrmType* type) { return type != nullptr ? type->AudioInfo()->channels : 0; }

bool InList(const CParStrmType* type, const tagPCMTypeItem* items, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (items[i].sampleRate == RateOf(type) && items[i].channels == ChannelsOf(type)) return true;
  }
  return false;
}

// Both pointers must be non-null: the rate and channel reads accept null, the bits read does not.
// The duration is not compared.
bool SameFormat(const CParStrmType* a, const CParStrmType* b) {
  return RateOf(a) == RateOf(b) && ChannelsOf(a) == ChannelsOf(b) &&
         a->AudioInfo()->bitsPerSample == b->AudioInfo()->bitsPerSample;
}

// Replaces `held` by a PCM type of the given one's figures.
void StoreCopy(CParStrmType*& held, const CParStrmType* type) {
  // The old type is released before `type` is read, so `type` must not be an object that lives by
  // this reference alone.
  KavoSafeRelease(held);
  CPCMStrmType::Create(&held, RateOf(type), ChannelsOf(type), type->AudioInfo()->bitsPerSample,
                       type->GetDuration());
}

// Stores a copy of `type` in `held` and its rate and channels on the board.
void StoreAndPublish(CParStrmType*& held, const CParStrmType* type, int32_t (&board)[2]) {
  // The board is filled from the stored copy and not from `type`, so it shows what the node holds.
  StoreCopy(held, type);
  StoreEngineStatWord(board[0], RateOf(held));
  StoreEngineStatWord(board[1], ChannelsOf(held));
}

bool UsableNearRate(int32_t rate) {
  return rate == 8000 || rate == 16000 || rate == 32000 || rate == 44100 || rate == 48000;
}

}  // namespace aecm_aec_detail

namespace ad = aecm_aec_detail;

const tagPCMTypeItem CAecmAec::kInputFormats[8] = {{8000, 1},  {8000, 2},  {16000, 1}, {16000, 2},
                                                   {44100, 1}, {44100, 2}, {48000, 1}, {48000, 2}};
const tagPCMTypeItem CAecmAec::kOutputFormats[6] = {{8000, 1},  {8000, 2},  {16000, 1},
                                                    {16000, 2}, {48000, 1}, {48000, 2}};

// The stat board is shared, so a new node clears the flags an earlier one may have left; its own
// two switches start off as well.
CAecmAec::CAecmAec() : CParserBase("CAecmAec") {
  CKAVOEngineStat& board = KavoEngineStat();
  StoreEngineStatByte(board.aecFlag, false);
  StoreEngineStatByte(board.nsFlag, false);
}

CAecmAec::~CAecmAec() {
  KavoSafeRelease(curFar_);
  farQueue_.Clear();
  KavoSafeRelease(held_);
  KavoSafeRelease(refType_);
  KavoSafeRelease(inType_);
  KavoSafeRelease(outType_);
  // The board must not keep reading a node that is gone.
  CKAVOEngineStat& board = KavoEngineStat();
  // A newer node may have started and entered itself meanwhile, so the entry is cleared just when
  // it still names this one.
  if (board.echoNode == this) board.echoNode = nullptr;
}

// The request is a flag and not a count: several raises before the next processed frame lead to
// one reset.
void CAecmAec::RaiseRouteChange() { ad::ResetRequest().store(true); }
bool CAecmAec::RouteChangePending() { return ad::ResetRequest().load(); }
// The exchange reads and clears in one step, so of several nodes asking at once a single one gets
// true, and a raise cannot slip in between and be lost.
bool CAecmAec::TakeRouteChange() { return ad::ResetRequest().exchange(false); }

void CAecmAec::EnableAECMAEC(bool on) {
  // exchange returns the previous value, so a repeated call with the same state writes no log
  // line.
  if (aecOn_.exchange(on) != on) {
    KAVOLogPrint(1, __FILE__, __LINE__, "CAecmAec -- %s AECMAEC.\n", on ? "Enable" : "Disable");
  }
}

void CAecmAec::EnableANS(bool on) {
  if (nsOn_.exchange(on) != on) {
    KAVOLogPrint(1, __FILE__, __LINE__, "CAecmAec -- %s ANS.\n", on ? "Enable" : "Disable");
  }
}

int32_t CAecmAec::OutputRate() const { return ad::RateOf(outType_); }
int32_t CAecmAec::OutputChannels() const { return ad::ChannelsOf(outType_); }

int32_t CAecmAec::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 2;
  return KAVO_OK;
}

int32_t CAecmAec::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 2;
  return KAVO_OK;
}

// The pin is ignored: both inputs offer the same table.
int32_t CAecmAec::GetInputType(int32_t, int32_t index, CParStrmType** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  return CPCMTypeList(kInputFormats, 8).GetMediaType(index, out, nullptr);
}

int32_t CAecmAec::GetOutputType(int32_t, int32_t index, CParStrmType** out) {
  if (out == nullptr) return KAVO_NULL_POINTER;
  return CPCMTypeList(kOutputFormats, 6).GetMediaType(index, out, inType_);
}

// An equal format leaves the stored copy, the board and the converter alone, but the processor is
// still initialised again. A refused format changes nothing.
int32_t CAecmAec::SetInputType(int32_t pin, const CParStrmType* type) {
  if (type == nullptr) return KAVO_GENERIC_ERROR;
  if (!ad::InList(type, kInputFormats, 8)) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAecmAec]: SetInputType, CPCMStrmTypeList, not supported, pType SampleRate:%d, Channels: %d \n",
                 ad::RateOf(type), ad::ChannelsOf(type));
    return KAVO_GENERIC_ERROR;
  }
  CKAVOEngineStat& board = KavoEngineStat();
  if (pin == 1) {
    if (refType_ == nullptr || !ad::SameFormat(refType_, type)) {
      ad::StoreAndPublish(refType_, type, board.echoFarEnd);
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "[Info][CAecmAec]: SetInputType, m_pRefType->GetSampleRate(): %d, m_pRefType->GetChannels(): %d!\n",
                   ad::RateOf(refType_), ad::ChannelsOf(refType_));
    }
  } else if (pin == 0) {
    if (inType_ == nullptr || !ad::SameFormat(inType_, type)) {
      ad::StoreAndPublish(inType_, type, board.echoInput);
      KAVOLogPrint(1, __FILE__, __LINE__,
                   "[Info][CAecmAec]: SetInputType, m_pInType->GetSampleRate(): %d, m_pInType->GetChannels(): %d!\n",
                   ad::RateOf(inType_), ad::ChannelsOf(inType_));
      // The converter needs both ends. Without an output type it is left for SetOutputType to
      // configure, so the types may be set in either order. The far end does not pass through this
      // converter, which is why pin 1 has no such step.
      if (outType_ != nullptr) ConfigureConverter();
    }
  }
  ReinitProcessor();
  return KAVO_OK;
}

int32_t CAecmAec::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (type == nullptr) return KAVO_GENERIC_ERROR;
  if (pin < 0 || pin > 2) return KAVO_INVALID_ARG;
  if (!ad::InList(type, kOutputFormats, 6)) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAecmAec]: SetOutputType, CPCMStrmTypeList, not supported, pType SampleRate:%d, Channels: %d \n",
                 ad::RateOf(type), ad::ChannelsOf(type));
    return KAVO_GENERIC_ERROR;
  }
  // There is no check for an equal format here: an accepted call replaces the type, even by the
  // same figures.
  ad::StoreAndPublish(outType_, type, KavoEngineStat().echoOutput);
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[Info][CAecmAec]: SetOutputType, m_pOutType->GetSampleRate(): %d, m_pOutType->GetChannels(): %d!\n",
               ad::RateOf(outType_), ad::ChannelsOf(outType_));
  if (inType_ != nullptr) ConfigureConverter();
  ReinitProcessor();
  // Makes the next processed block carry KAVO_BUF_NEW_FORMAT, so that the receiver learns of the
  // type; ProcessNearEnd clears the mark once it is used.
  attachOutType_ = true;
  return KAVO_OK;
}

void CAecmAec::ConfigureConverter() {
  fmtConv_.SetFormat(ad::RateOf(inType_), ad::ChannelsOf(inType_), ad::RateOf(outType_), ad::ChannelsOf(outType_));
}

void CAecmAec::ReinitProcessor() {
  if (processor_ == nullptr || inType_ == nullptr || outType_ == nullptr || refType_ == nullptr) return;
  // The order is far end, near end, output. A bad rate just adds an error bit, so the setter that
  // led here still returns KAVO_OK.
  if (processor_->Init(ad::RateOf(refType_), ad::RateOf(inType_), ad::RateOf(outType_)) ==
      AecmaecInst::kInitBadRate) {
    SetError(kErrBadRates);
  }
}

int32_t CAecmAec::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {pin == 1 ? 5 : 1, CPCMTypeList(kInputFormats, 8).GetMaxFrameBytes(), 0};
  return KAVO_OK;
}

// The input table serves here too: it holds all output pairs plus the 44100 Hz ones, and 48000 Hz
// stereo is the largest in both.
int32_t CAecmAec::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin > 2) return KAVO_INVALID_ARG;
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, CPCMTypeList(kInputFormats, 8).GetMaxFrameBytes(), 0};
  return KAVO_OK;
}

// Records the wish under the lock and leaves the types and the converter untouched; ProcessNearEnd
// applies it. Of two calls before the next frame the later wins. An unsupported pair is not
// refused here but by SetOutputType, which then keeps the old type.
void CAecmAec::SetOutputFormat(int32_t rate, int32_t channels) {
  CSysAutoLock hold(formatLock_);
  changeOutFormat_ = true;
  newOutRate_ = rate;
  newOutChannels_ = channels;
  KAVOLogPrint(1, __FILE__, __LINE__,
               "[Info][CAecmAec]: SetOutputFormat, nSampleRate:%d, nChannels:%d , m_bAecmaecChangeOutFormat: %d \n", rate,
               channels, 1);
}

int32_t CAecmAec::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin == 0) {
    if (buffer == nullptr) return KAVO_NULL_POINTER;
    // There is one slot: a second near-end block arriving before ProcessOutput takes the place of
    // the first, which is then never processed.
    KavoAssignRef(held_, buffer);
    return KAVO_OK;
  }
  if (pin == 1) {
    if (buffer == nullptr) return KAVO_NULL_POINTER;
    // Pushing first and trimming afterwards keeps the newest sound. With 100 blocks queued, the
    // 101st goes in and the oldest comes out, leaving 100, which is 2 seconds at 20 ms a block.
    farQueue_.Push(buffer);
    if (farQueue_.Count() > kFarQueueBound) {
      CDatBuf* oldest = nullptr;
      farQueue_.Pop(&oldest);
      KavoSafeRelease(oldest);
    }
    return KAVO_TAKEN_NO_OUTPUT;
  }
  return KAVO_INVALID_ARG;
}

int32_t CAecmAec::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  // Counted before the checks, so calls for pin 1 and calls that find no input count too. Start
  // sets it to 0, which makes the first log line due at the 333511th call.
  ++frameCount_;
  if (LogDue()) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAecmAec]: m_bAecmAecOn:%d,  m_bAecmAecNSOn:%d, cap nChannels:%d, nSampleRate:%d, ref "
                 "nChannels:%d, nSampleRate:%d, output nChannels:%d, nSampleRate:%d, \n",
                 aecOn_.load() ? 1 : 0, nsOn_.load() ? 1 : 0, ad::ChannelsOf(inType_), ad::RateOf(inType_),
                 ad::ChannelsOf(refType_), ad::RateOf(refType_), ad::ChannelsOf(outType_), ad::RateOf(outType_));
  }
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (pin == 1) {
    CDatBuf* far = nullptr;
    // This takes from the same queue as the near-end path, so a block re-emitted here can no
    // longer serve as the echo reference. The popped reference belongs to this call and is
    // released after the copy.
    farQueue_.Pop(&far);
    if (far == nullptr) return KAVO_NEED_INPUT;
    CDatBuf::CopyAttr(far, buffer);
    far->Release();
    return KAVO_OK;
  }
  if (pin != 0) return KAVO_INVALID_ARG;
  return ProcessNearEnd(buffer);
}

int32_t CAecmAec::ProcessNearEnd(CDatBuf* out) {
  if (held_ == nullptr) return KAVO_NEED_INPUT;
  // This must come before the payload check below, which would drop an end block that carries no
  // samples.
  if ((held_->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    CDatBuf::CopyAttr(held_, out);
    KavoSafeRelease(held_);
    return KAVO_OK;
  }
  // The new format has to be in place before the figures are read below, or the block would be
  // judged and converted at the old rate. If it is refused, the old type stays in force.
  if ((held_->flags & KAVO_BUF_NEW_FORMAT) != 0 && held_->MediaType() != nullptr) {
    SetInputType(0, held_->MediaType());
  }
  const int32_t nearChannels = ad::ChannelsOf(inType_);
  // An unusable block is dropped before a far-end block is popped, so the queue loses nothing to
  // it.
  if (held_->Payload() == nullptr || held_->length <= 0 || inType_ == nullptr ||
      (nearChannels != 1 && nearChannels != 2) || !ad::UsableNearRate(ad::RateOf(inType_))) {
    KavoSafeRelease(held_);
    return KAVO_NEED_INPUT;
  }
  CDatBuf::CopyAttrKeepPayload(held_, out);

  // Each near-end frame is processed against (and takes) the oldest far-end
  // block, so the queue follows playback instead of filling to its bound.
  KavoSafeRelease(curFar_);
  // The previous block has been released by now, so with an empty queue the frame runs without a
  // far-end block instead of using the last one twice.
  farQueue_.Pop(&curFar_);
  // The far-end format travels with its block and is applied when the block is taken, not when it
  // is pushed, so blocks queued ahead of it are still handled in the old format.
  if (curFar_ != nullptr && (curFar_->flags & KAVO_BUF_NEW_FORMAT) != 0 && curFar_->MediaType() != nullptr) {
    SetInputType(1, curFar_->MediaType());
  }

  CParStrmType* requested = nullptr;
  {
    // The lock covers just the copying of the request. The type change follows outside it, so a
    // caller of SetOutputFormat does not wait for the processor to be initialised.
    CSysAutoLock hold(formatLock_);
    if (changeOutFormat_) {
      CPCMStrmType::Create(&requested, newOutRate_, newOutChannels_, 16, kKavoFrameDuration20ms);
      changeOutFormat_ = false;
    }
  }
  if (requested != nullptr) {
    SetOutputType(0, requested);
    requested->Release();
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[Info][CAecmAec]::m_bAecmaecChangeOutFormat = true. m_pOutType->GetSampleRate(): %d, "
                 "m_pOutType->GetChannels():%d \n",
                 OutputRate(), OutputChannels());
  }

  const int32_t refChannels = ad::ChannelsOf(refType_);
  // Without a usable far-end format there is nothing to cancel echo against. Noise suppression
  // needs the near end alone and can still run; with just the echo switch on, the frame is passed
  // through.
  const bool refBroken = refType_ == nullptr || (refChannels != 1 && refChannels != 2);
  const bool log = LogDue();
  if (refBroken) {
    if (nsOn_.load()) {
      if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::ref error, can only do ns. \n");
      Aecmaec_Process(*this, out);
    } else {
      PassThrough(out);
      if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::ref error, bypass data. \n");
    }
  } else if (aecOn_.load() || nsOn_.load()) {
    if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::Aecmaec_Process Process3A. \n");
    Aecmaec_Process(*this, out);
  } else {
    PassThrough(out);
    if (log) KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::Aecmaec_Process 3A all off. \n");
  }

  // Set after processing, so a format request taken during this very frame already shows in the
  // block.
  out->SetMediaType(outType_);
  // This has to follow PassThrough, which overwrites the flags with those of the held block and
  // would wipe the bit.
  if (attachOutType_) {
    attachOutType_ = false;
    out->flags |= KAVO_BUF_NEW_FORMAT;
  }
  KavoSafeRelease(held_);
  // One held block gives one output, so a processed frame reports KAVO_NO_MORE_ITEM; KAVO_OK on
  // this path marks a forwarded end of stream.
  return KAVO_NO_MORE_ITEM;
}

// Needs a held block, and the converter must have been configured from the input and output types.
void CAecmAec::PassThrough(CDatBuf* out) {
  int32_t written = 0;
  if (out->Payload() != nullptr) {
    written = fmtConv_.Convert(held_->Payload(), held_->length, out->Payload(), out->Capacity());
  }
  // A negative result of the converter becomes an empty block, as does an output without a
  // payload.
  out->length = std::max(written, 0);
  out->echoFlag = 0;
  out->flags = held_->flags;
  out->timestamp = held_->timestamp;
  out->arrivalTime = held_->arrivalTime;
}

// Fails just when no processor can be created. Rates it refuses add an error bit, and the start
// still succeeds.
int32_t CAecmAec::Start() {
  attachOutType_ = true;
  // Until the far end has a type of its own it shares the near end's object. The extra reference
  // is needed because both pointers are released separately.
  if (refType_ == nullptr && inType_ != nullptr) {
    inType_->AddRef();
    refType_ = inType_;
  }
  uint32_t stage = 0;
  processor_ = AecmaecInst::Create(&stage);
  if (processor_ == nullptr) {
    // The factory may name the step that failed; with no step named, the general creation bit is
    // set.
    SetError(stage != 0 ? stage : kErrCreate);
    KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAecmAec]::Aecmaec_Process error. %X\n",
                 stage == kErrCreatePostFilter ? 7u : 0u);
    return KAVO_GENERIC_ERROR;
  }
  // With every type known the processor starts at their rates; until then
  // at 8000 Hz on all sides, and the next type set re-initialises it.
  const bool typed = inType_ != nullptr && outType_ != nullptr && refType_ != nullptr;
  const int32_t init = typed ? processor_->Init(ad::RateOf(refType_), ad::RateOf(inType_), ad::RateOf(outType_))
                             : processor_->Init(8000, 8000, 8000);
  if (init == AecmaecInst::kInitNoState) SetError(kErrNoState);
  if (init == AecmaecInst::kInitBadRate) SetError(kErrBadRates);
  // Both down-mixers get the same setup: two sources at gain 1 into one channel, at 8000 Hz if the
  // side has no type yet. Gain and envelope are put back as well, so a restart does not begin with
  // the gain reduction of the last run.
  for (auto [unit, type] : {std::pair{&nearDownmix_, inType_}, std::pair{&farDownmix_, refType_}}) {
    unit->channels = 1;
    unit->sampleRate = type != nullptr ? ad::RateOf(type) : 8000;
    unit->sourceCount = 2;
    unit->gains[0] = 1.0f;
    unit->gains[1] = 1.0f;
    unit->mode = 0;
    unit->levelOutput = 0;
    unit->alternativeCurve = 0;
    unit->SetupPresetB();
    unit->smoothedGain = 1.0f;
    unit->lastGain = 1.0f;
    unit->envelopeDb = -150.0f;
  }
  frameCount_ = 0;
  // Entered last, so a node whose processor could not be created does not appear on the board.
  KavoEngineStat().echoNode = this;
  return KAVO_OK;
}

// The types, the far-end queue and the current far-end block are kept, so a later Start runs at
// the known rates and finds the blocks still queued. Without a processor, type changes in between
// are just stored.
int32_t CAecmAec::Stop() {
  processor_.reset();
  KavoSafeRelease(held_);
  return KAVO_OK;
}
