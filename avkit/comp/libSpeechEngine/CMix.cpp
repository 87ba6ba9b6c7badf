/*
 * Mixes one 20 ms frame of 16-bit PCM per pull and keeps the formats around it consistent.
 * ProcessOutput pulls a block from the bound inputs, and when an input changed or the requested
 * volume moved it runs Reconsider before anything is sized or converted. Reconsider settles the
 * mix format, the input converters, the frame size and the output format in that order, since the
 * later ones are worked out from the earlier. The converted frames wait in per-input staging
 * buffers until the limiter sums them, after which the result is metered, gained, tapped, muted
 * and, where the formats differ, converted. Start has to run after the input count is set, because
 * it binds the pins that a pull will visit.
 */
#include "avkit/comp/libSpeechEngine/CMix.h"

#include <algorithm>
#include <cstring>

#include "avkit/comp/libKAVO/KAVODataObserver.h"
#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libKAVO/KavoEngineStatics.h"
#include "avkit/comp/libOSCpp/CSysLock.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CPCMFormatConvert.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"
#include "platform/Clock.h"

namespace mix_detail {
// One 20 ms frame of the largest listed input format: 48000 Hz stereo is 960 samples * 2 channels
// * 2 bytes = 3840.
constexpr int32_t kInputBufferBytes = 3840;
// The same for the largest listed output format: 192000 Hz stereo is 3840 * 2 * 2 = 15360 bytes.
constexpr int32_t kOutputBufferBytes = 15360;
// Enough for one 20 ms frame of any listed format through a converter.
constexpr int32_t kConverterScratch = 2 * kOutputBufferBytes;
constexpr int32_t kMaxDownstream = 20;
// The warning counter runs from 0 to 200 and then wraps to 0.
constexpr int32_t kWarnCycle = 201;
constexpr int32_t kGoodFramesToRearm = 500;

// GetInputType offers these in table order, so a new entry's place matters. An entry larger than
// 48000 Hz stereo would also need a bigger kInputBufferBytes.
constexpr CMix::Format kInputFormats[CMix::kInputFormatCount] = {{16000, 1}, {48000, 1}, {8000, 1},
                                                                 {16000, 2}, {48000, 2}, {8000, 2}};
constexpr CMix::Format kOutputFormats[CMix::kOutputFormatCount] = {
    {16000, 1}, {48000, 1}, {8000, 1},  {16000, 2}, {48000, 2}, {8000, 2},  {44100, 2}, {44100, 1}, {96000, 2},
    {96000, 1}, {192000, 2}, {192000, 1}, {22050, 2}, {22050, 1}, {32000, 2}, {32000, 1}, {11025, 2}, {11025, 1}};

// Rate and channels must match as a pair; there is no nearest match.
template <size_t N>
bool Listed(const CMix::Format (&list)[N], const CMix::Format& f) {
  return std::find(std::begin(list), std::end(list), f) != std::end(list);
}

// One level for the whole process, shared by all mixers; the last frame mixed sets it. As a
// function static it exists from its first use.
std::atomic<int32_t>& PlayoutLevel() {
  static std::atomic<int32_t> level{0};
  return level;
}

// A null type gives 0 Hz and 0 channels, which neither table lists.
CMix::Format FormatOf(const CParStrmType* type) {
  if (type == nullptr) return {};
  return {type->AudioInfo()->sampleRate, type->AudioInfo()->channels};
}
}  // namespace mix_detail

namespace md = mix_detail;

// All 20 inputs get their converter and staging buffer here, not just the four in use, so raising
// the count later allocates nothing. Staging is sized for the largest output format because
// converted frames are in the mix format, which SetOutputFormat can set to any listed output
// format.
CMix::CMix()
    : CParserBase("mix"),
      inputs_(kMaxInputs),
      gainStage_(std::make_unique<KavoGainStage>()),
      outConverter_(std::make_unique<CPCMFormatConvert>(md::kConverterScratch)),
      outBuffer_(md::kOutputBufferBytes),
      appBuffer_(md::kInputBufferBytes) {
  for (Input& input : inputs_) {
    input.converter = std::make_unique<CPCMFormatConvert>(md::kConverterScratch);
    input.staging.resize(md::kOutputBufferBytes);
  }
  downstream_.reserve(md::kMaxDownstream);
  for (float& g : limiter_.gains) g = 1.0f;
  limiter_.SetupPresetA();
  MakeOutputType();
}

// Drops the references still held: input blocks and the output type.
CMix::~CMix() {
  ReleaseBlocks();
  KavoSafeRelease(outType_);
}

int32_t CMix::CurrentPlayoutLevel() { return md::PlayoutLevel().load(); }

// Refuses a count outside 1 to 20 and keeps the old one. Pins added after Start stay unbound, and
// are skipped by pulls, until Start runs again.
int32_t CMix::SetInputCount(int32_t count) {
  if (count < 1 || count > kMaxInputs) return KAVO_INVALID_ARG;
  inputCount_ = count;
  return KAVO_OK;
}

// Rebuilds outType_ from output_, dropping the old reference first. On failure an error bit is
// set.
int32_t CMix::MakeOutputType() {
  KavoSafeRelease(outType_);
  const int32_t r = CPCMStrmType::Create(&outType_, output_.rate, output_.channels, 16, kKavoFrameDuration20ms);
  if (r != KAVO_OK || outType_ == nullptr) {
    errorBits_.fetch_or(kErrOutputType);
    return KAVO_OUT_OF_MEMORY;
  }
  return KAVO_OK;
}

// Goes through SetOutputType so that the format is checked against the output table. The temporary
// type can be released straight after, as just its rate and channels are read.
int32_t CMix::SetOutputFormat(int32_t rate, int32_t channels) {
  CParStrmType* type = nullptr;
  if (CPCMStrmType::Create(&type, rate, channels, 16, kKavoFrameDuration20ms) != KAVO_OK) return KAVO_OUT_OF_MEMORY;
  const int32_t r = SetOutputType(0, type);
  type->Release();
  if (r == KAVO_OK) {
    // Until an input delivers, the mix format equals the output format.
    mix_ = output_;
    // Two bytes per sample and 50 frames a second make rate * channels * 2 / 50, hence the
    // division by 25: 16000 Hz mono gives 640 bytes.
    frameBytes_ = mix_.rate * mix_.channels / 25;
  }
  return r;
}

int32_t CMix::GetInputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = inputCount_;
  return KAVO_OK;
}

int32_t CMix::GetOutputPinCount(int32_t* count) {
  if (count == nullptr) return KAVO_NULL_POINTER;
  *count = 1;
  return KAVO_OK;
}

// Callers enumerate by raising the index until KAVO_NO_MORE_ITEM; the created type is theirs to
// release.
int32_t CMix::GetInputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin < 0 || pin >= inputCount_) return KAVO_INVALID_ARG;
  if (out == nullptr) return KAVO_NULL_POINTER;
  if (index < 0 || index >= kInputFormatCount) return KAVO_NO_MORE_ITEM;
  const Format& f = md::kInputFormats[index];
  return CPCMStrmType::Create(out, f.rate, f.channels, 16, kKavoFrameDuration20ms) == KAVO_OK ? KAVO_OK
                                                                                               : KAVO_OUT_OF_MEMORY;
}

// A null type changes no input format but asks for the output format to be announced again. A
// refused type leaves the pin as it was.
int32_t CMix::SetInputType(int32_t pin, const CParStrmType* type) {
  if (pin < 0 || pin >= inputCount_) return KAVO_INVALID_ARG;
  if (type == nullptr) {
    announce_ = true;
    return KAVO_OK;
  }
  const Format f = md::FormatOf(type);
  if (!type->IsPCM() || !md::Listed(md::kInputFormats, f)) return KAVO_GENERIC_ERROR;
  Input& input = inputs_[static_cast<size_t>(pin)];
  input.format = f;
  // Aimed at the present mix format; Reconsider aims it again when the mix changes.
  input.converter->SetFormat(f.rate, f.channels, mix_.rate, mix_.channels);
  return KAVO_OK;
}

int32_t CMix::GetOutputType(int32_t pin, int32_t index, CParStrmType** out) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (out == nullptr) return KAVO_NULL_POINTER;
  if (index < 0 || index >= kOutputFormatCount) return KAVO_NO_MORE_ITEM;
  const Format& f = md::kOutputFormats[index];
  return CPCMStrmType::Create(out, f.rate, f.channels, 16, kKavoFrameDuration20ms) == KAVO_OK ? KAVO_OK
                                                                                               : KAVO_OUT_OF_MEMORY;
}

int32_t CMix::SetOutputType(int32_t pin, const CParStrmType* type) {
  if (pin != 0) return KAVO_INVALID_ARG;
  announce_ = true;
  if (type == nullptr) return KAVO_OK;
  const Format f = md::FormatOf(type);
  if (!type->IsPCM() || !md::Listed(md::kOutputFormats, f)) return KAVO_GENERIC_ERROR;
  output_ = f;
  return MakeOutputType();
}

int32_t CMix::GetInputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin < 0 || pin >= inputCount_ || mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PULL;
  return KAVO_OK;
}

int32_t CMix::SetInputMode(int32_t pin, int32_t mode) {
  if (pin < 0 || pin >= inputCount_) return KAVO_INVALID_ARG;
  return mode == KAVO_MODE_PULL ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CMix::GetOutputMode(int32_t pin, int32_t index, int32_t* mode) {
  if (pin != 0 || mode == nullptr) return KAVO_INVALID_ARG;
  if (index != 0) return KAVO_NO_MORE_ITEM;
  *mode = KAVO_MODE_PULL;
  return KAVO_OK;
}

int32_t CMix::SetOutputMode(int32_t pin, int32_t mode) {
  if (pin != 0) return KAVO_INVALID_ARG;
  return mode == KAVO_MODE_PULL ? KAVO_OK : KAVO_GENERIC_ERROR;
}

int32_t CMix::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin < 0 || pin >= inputCount_ || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, md::kInputBufferBytes, 0};
  return KAVO_OK;
}

int32_t CMix::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, md::kOutputBufferBytes, 0};
  return KAVO_OK;
}

int32_t CMix::ProcessInput(int32_t, CDatBuf*) { return KAVO_OK; }

// The two values are stored one after the other, not as a pair. They are read in Reconsider, which
// a gain change does not start by itself.
void CMix::SetPostGain(int32_t version, float dB) {
  postGainVersion_.store(version);
  postGainDb_.store(dB);
}

// Rebuilds the list of PCM formats the next node accepts, asking for at most 20 types and stopping
// at the first failure or null. Other types are passed over but still use up an index. With no
// graph attached the list stays empty, and ChooseOutput then keeps the mix format.
void CMix::CollectDownstream() {
  downstream_.clear();
  if (Notify() == nullptr) return;
  for (int32_t i = 0; i < md::kMaxDownstream; ++i) {
    CParStrmType* type = nullptr;
    if (Notify()->GetDownstreamInputType(0, i, &type) != KAVO_OK || type == nullptr) break;
    if (type->IsPCM()) downstream_.push_back(md::FormatOf(type));
    type->Release();
  }
}

int32_t CMix::Start() {
  CollectDownstream();
  announce_ = true;
  // Covers all 20 slots so that pins left over from a larger earlier count are unbound.
  for (int32_t i = 0; i < kMaxInputs; ++i) inputs_[static_cast<size_t>(i)].bound = i < inputCount_;
  started_ = true;
  return KAVO_OK;
}

int32_t CMix::Stop() {
  started_ = false;
  return KAVO_OK;
}

// For a 48000 Hz mono mix and offers of 44100 stereo, 48000 stereo and 96000 mono, the first loop
// drops 44100 and keeps 48000 stereo as the lowest rate. The comparisons are strict, so among
// equals the earlier offer wins.
CMix::Format CMix::ChooseOutput(const Format& mix, const std::vector<Format>& offers) {
  if (offers.empty()) return mix;
  if (std::find(offers.begin(), offers.end(), mix) != offers.end()) return mix;
  const Format* best = nullptr;
  for (const Format& f : offers) {
    if (f.rate < mix.rate || f.channels < mix.channels) continue;
    if (best == nullptr || f.rate < best->rate || (f.rate == best->rate && f.channels < best->channels)) best = &f;
  }
  if (best != nullptr) return *best;
  // Reached when no offer has both enough rate and enough channels, so channels are given up
  // before rate: a 16000 Hz stereo mix with offers of 16000 mono and 48000 mono goes out as 16000
  // mono.
  for (const Format& f : offers) {
    if (f.rate >= mix.rate && (best == nullptr || f.rate < best->rate)) best = &f;
  }
  if (best != nullptr) return *best;
  // All offers are below the mix rate here. The list is not empty, so best is set when the loop
  // ends.
  for (const Format& f : offers) {
    if (best == nullptr || f.rate > best->rate) best = &f;
  }
  return *best;
}

// Runs on the render thread between pulling the inputs and converting them, because it reads the
// blocks just delivered and sets the converters they are about to pass through.
void CMix::Reconsider(bool inputChanged) {
  // 1. The mix format from the inputs that delivered in this pull.
  Format next{0, 0};
  for (int32_t i = 0; i < inputCount_; ++i) {
    const Input& input = inputs_[static_cast<size_t>(i)];
    if (input.block == nullptr || input.ended) continue;
    // Rate and channels are raised separately, so the mix may match no single input: 16000 Hz
    // stereo with 48000 Hz mono gives 48000 Hz stereo.
    next.rate = std::max(next.rate, input.format.rate);
    next.channels = std::max(next.channels, input.format.channels);
  }
  // With no input delivering, the previous mix format stays.
  if (next.rate > 0 && next.channels > 0) mix_ = next;
  // Every input in use with a known format is re-aimed, including those that ended, so one that
  // comes back in its old format already converts to the current mix.
  for (int32_t i = 0; i < inputCount_; ++i) {
    Input& input = inputs_[static_cast<size_t>(i)];
    if (input.format.rate > 0 && input.format.channels > 0) {
      input.converter->SetFormat(input.format.rate, input.format.channels, mix_.rate, mix_.channels);
    }
  }
  // 2. Frame size, volume and the limiter.
  frameBytes_ = mix_.rate * mix_.channels / 25;
  // Remembering the volume applied here stops ProcessOutput from running this again for the same
  // request. The gain is a plain ratio: 50 percent becomes 0.5.
  appliedVolume_ = requestedVolume_.load();
  for (float& g : limiter_.gains) g = static_cast<float>(appliedVolume_) / 100.0f;
  limiter_.channels = mix_.channels;
  limiter_.sampleRate = mix_.rate;
  limiter_.SetupPresetA();
  // 3. The post-mix gain stage; once found off it stays off.
  const float target = postGainVersion_.load() >= postGainRequired_ ? postGainDb_.load() : 0.0f;
  gainStageOn_ = false;
  // gainStageOn_ can become true only with a stage present, so ProcessOutput tests that flag alone
  // before using the pointer.
  if (target != 0.0f && gainStage_ != nullptr) {
    gainStageOn_ = gainStage_->Init(target, 0.0f, 0.0f, 0, mix_.rate) == 0;
  } else {
    gainStage_.reset();
  }
  // 4. The level meter.
  meter_.Reset(mix_.rate);
  // 5, 6. The output format for this mix.
  announce_ = false;
  // A volume change by itself, with mix and output equal, does not query the next node again.
  if (!(mix_ == output_) || inputChanged) {
    CollectDownstream();
    const Format chosen = ChooseOutput(mix_, downstream_);
    if (!(chosen == output_)) {
      output_ = chosen;
      announce_ = true;
    }
  }
  // Rebuilt after the choice above, so the type attached to the next announcement describes
  // output_.
  MakeOutputType();
  CKAVOEngineStat& stat = KavoEngineStat();
  StoreEngineStatWord(stat.mixValues[0], output_.rate);
  StoreEngineStatWord(stat.mixValues[1], output_.channels);
  // Decided last, when both formats are final. ProcessOutput picks its destination by this flag.
  outConvert_ = !(output_ == mix_);
  if (outConvert_) outConverter_->SetFormat(mix_.rate, mix_.channels, output_.rate, output_.channels);
}

void CMix::ReleaseBlocks() {
  for (Input& input : inputs_) KavoSafeRelease(input.block);
}

// Logs the first, eleventh and twenty-first mismatch of a cycle of 201, which keeps a lasting
// mismatch from flooding the log at 50 frames a second. The error bit is set each time.
void CMix::WarnInputSize(int32_t produced) {
  errorBits_.fetch_or(kErrInputSize);
  if (warnCounter_ == 0 || warnCounter_ == 10 || warnCounter_ == 20) {
    KAVOLogPrint(1, __FILE__, __LINE__,
                 "[WARNING] MixProcess -- the real size( %d ) is not equal to the expected size( %d ), %lu.\n",
                 produced, frameBytes_, static_cast<unsigned long>(plat::Clock::current().unixMillis()));
  }
  warnCounter_ = (warnCounter_ + 1) % md::kWarnCycle;
}

int32_t CMix::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) {
    errorBits_.fetch_or(kErrNoBlock);
    return KAVO_GENERIC_ERROR;
  }
  // 2. Pull every input.
  bool changed = false;
  CParserNotify* vertex = Notify();
  for (int32_t i = 0; i < inputCount_; ++i) {
    Input& input = inputs_[static_cast<size_t>(i)];
    if (!input.bound || vertex == nullptr) continue;
    KavoSafeRelease(input.block);
    CDatBuf* block = nullptr;
    if (vertex->GetInputBuffer(i, &block) != KAVO_OK || block == nullptr) {
      // Only the step from delivering to not delivering counts as a change, so an input that stays
      // silent does not trigger Reconsider on every pull.
      if (!input.ended) changed = true;
      input.ended = true;
      continue;
    }
    // The times of the requested frame are written before the pull, so the nodes behind this input
    // can see which moment is being asked for.
    block->timestamp = buffer->timestamp;
    block->arrivalTime = buffer->arrivalTime;
    if (vertex->PullInput(i, block, 0) != KAVO_OK) {
      if (!input.ended) changed = true;
      input.ended = true;
      // The block came from GetInputBuffer with a reference; paths that do not store it in
      // input.block must drop it here.
      block->Release();
      continue;
    }
    if ((block->flags & KAVO_BUF_END_OF_STREAM) != 0) {
      input.ended = true;
      changed = true;
      block->Release();
      continue;
    }
    if ((block->flags & KAVO_BUF_NEW_FORMAT) != 0 && block->MediaType() != nullptr) {
      input.format = md::FormatOf(block->MediaType());
      input.converter->SetFormat(input.format.rate, input.format.channels, mix_.rate, mix_.channels);
      changed = true;
    }
    // An input that delivers again after a gap must count towards the mix format once more.
    if (input.ended) changed = true;
    input.ended = false;
    input.block = block;
  }
  // 3. The mix set-up.
  if (changed || requestedVolume_.load() != appliedVolume_) Reconsider(changed);
  // 4, 5. The destination.
  const int32_t capacity = buffer->Capacity();
  // When a conversion follows, the mix is made in outBuffer_ so that the converter reads and
  // writes different memory; otherwise it is made directly in the caller's block.
  uint8_t* dst = outConvert_ ? outBuffer_.data() : buffer->Payload();
  const int32_t room = outConvert_ ? static_cast<int32_t>(outBuffer_.size()) : capacity;
  if (dst == nullptr) {
    errorBits_.fetch_or(kErrNoOutputBuffer);
    ReleaseBlocks();
    return KAVO_GENERIC_ERROR;
  }
  if (room < frameBytes_) {
    errorBits_.fetch_or(kErrSmallOutputBuffer);
    ReleaseBlocks();
    return KAVO_GENERIC_ERROR;
  }
  // A pull without any source leaves these zeros, so it plays a frame of silence and still
  // succeeds.
  std::memset(dst, 0, static_cast<size_t>(frameBytes_));
  // 6. Each input's frame in the mix format becomes a source.
  const int16_t* sources[CSumLimiter::kMaxSources];
  int32_t count = 0;
  for (int32_t i = 0; i < inputCount_; ++i) {
    Input& input = inputs_[static_cast<size_t>(i)];
    if (input.block == nullptr) continue;
    int32_t produced = 0;
    // An empty block yields nothing and is skipped without a warning.
    if (input.block->Payload() != nullptr && input.block->length > 0) {
      produced = input.converter->Convert(input.block->Payload(), input.block->length, input.staging.data(),
                                          static_cast<int32_t>(input.staging.size()));
    }
    // The samples are now in this input's own staging buffer, which stays untouched until the
    // limiter has read it through sources.
    KavoSafeRelease(input.block);
    if (produced == 0) continue;
    if (produced == frameBytes_) {
      if (count < CSumLimiter::kMaxSources) sources[count++] = reinterpret_cast<const int16_t*>(input.staging.data());
      // Counts good frames over all inputs together: with four delivering, 500 frames take 125
      // pulls, or 2.5 s. The warning cycle then starts afresh, so a new mismatch is logged at
      // once.
      if (++goodFrames_ >= md::kGoodFramesToRearm) {
        goodFrames_ = 0;
        warnCounter_ = 0;
      }
    } else {
      WarnInputSize(produced);
    }
  }
  // 7. The application's mix-to-play PCM.
  CKAVODataInterface::audio_param format{mix_.rate, mix_.channels, 16};
  CDatBuf* scratch = nullptr;
  if (vertex != nullptr && vertex->GetOutputBuffer(0, &scratch) == KAVO_OK && scratch != nullptr) {
    // appBuffer_ holds 3840 bytes, one frame at 48000 Hz stereo. A larger mix frame goes out
    // without the application's PCM.
    const bool fits = scratch->Capacity() >= frameBytes_ && frameBytes_ <= static_cast<int32_t>(appBuffer_.size());
    if (fits) {
      // Held from fetching the observer until its last use.
      CSysAutoLock global(KavoGlobalEngineLock());
      if (CKAVODataObserver* observer = CKAVODataObserver::GetInstance()) {
        if (observer->PullData(eSrcMixToPlay, scratch->Payload(), frameBytes_, &format) == 0) {
          // Copied because the scratch block is released before the limiter runs, while sources
          // must stay readable until then.
          std::memcpy(appBuffer_.data(), scratch->Payload(), static_cast<size_t>(frameBytes_));
          if (count < CSumLimiter::kMaxSources) sources[count++] = reinterpret_cast<const int16_t*>(appBuffer_.data());
        } else if (observer->IsDataSrcEnabled(eSrcMixToPlay) != 0) {
          KAVOLogPrint(1, __FILE__, __LINE__, "cannot get mixtoplay data,active observer\n");
        }
      }
    }
    scratch->Release();
  }
  auto* mixed = reinterpret_cast<int16_t*>(dst);
  // Counts samples over all channels: 3840 bytes at stereo are 1920 samples, or 960 per channel,
  // which is the figure the gain stage is given below.
  const int32_t samples = frameBytes_ / 2;
  // 8. Sum and limit.
  if (count > 0) {
    if (gainStageOn_) {
      // The low 16 bits are a fraction of full scale: 65535 gives 1.0. It replaces the volume
      // gains set in Reconsider, and is read before the stage processes this frame.
      const float g = static_cast<float>(gainStage_->GainWord() & 0xFFFF) / 65535.0f;
      for (float& gain : limiter_.gains) gain = g;
    }
    limiter_.sourceCount = count;
    limiter_.Process(sources, samples, mixed, nullptr);
  }
  // 9. The frame's level for the capture side.
  meter_.Reset(mix_.rate);
  meter_.Feed(mixed, samples);
  md::PlayoutLevel().store(meter_.Peak());
  // 10. The post-mix gain stage.
  if (gainStageOn_) gainStage_->Process(mixed, samples / mix_.channels, mix_.channels);
  // 11. The play tap.
  {
    // The tap receives the frame in the mix format, before muting, so it still gets sound while
    // the speaker is off.
    CSysAutoLock global(KavoGlobalEngineLock());
    if (CKAVODataObserver* observer = CKAVODataObserver::GetInstance()) {
      if (observer->IsDataSrcEnabled(eSrcPlay) != 0) observer->PushData(eSrcPlay, dst, frameBytes_, &format);
    }
  }
  // 12. Speaker off.
  if (speakerOff_.load()) std::memset(dst, 0, static_cast<size_t>(frameBytes_));
  // 13. Handed on as it is.
  if (!outConvert_) {
    buffer->length = frameBytes_;
    if (announce_) {
      buffer->flags = KAVO_BUF_NEW_FORMAT;
      buffer->SetMediaType(outType_);
      announce_ = false;
    }
    return KAVO_OK;
  }
  // 14. Converted to the output format.
  if (buffer->Payload() == nullptr || capacity <= 0) return KAVO_NO_MORE_ITEM;
  if (announce_) {
    buffer->flags |= KAVO_BUF_NEW_FORMAT;
    buffer->SetMediaType(outType_);
    announce_ = false;
  }
  const int32_t converted = outConverter_->Convert(dst, frameBytes_, buffer->Payload(), capacity);
  // A negative result from the converter becomes an empty block.
  buffer->length = std::max(converted, 0);
  return KAVO_OK;
}
