/*
 * Turns PCM blocks into encoded packets through one encoder chosen from a table, and swaps that
 * encoder while the stream runs. Setters only store values and raise a dirty flag under the lock;
 * the next ProcessInput sees the flag, reselects the row and updates or replaces the encoder
 * before it hands over the block. ProcessOutput then fetches the packet, moves its time back to
 * the first frame and flags format or parameter changes on the buffer. Start builds the encoder
 * from the input type already set, and Stop drops it. The row number in formatIndex_ ties these
 * steps together.
 */
#include "avkit/comp/libSpeechEngine/AutoEnc.h"

#include "avkit/comp/libKAVO/KAVOEngineStat.h"
#include "avkit/comp/libKAVO/KAVOLogPrint.h"
#include "avkit/comp/libSpeechEngine/CELTCodec.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libSpeechEngine/ECELTCodec.h"
#include "avkit/comp/libSpeechEngine/FDKAACCodec.h"
#include "avkit/comp/libSpeechEngine/PCMCodec.h"
#include "avkit/comp/libSpeechEngine/SILKCodec.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

// Row order carries meaning. When the codec goes by format, SelectRow takes the first match of
// rate and channels, so 48 kHz stereo gives row 2 and not row 4 or 7. FramesPerPacket,
// InternalRateArgument and ComplexityArgument also test row numbers directly, so moving or
// inserting a row means changing them as well.
const CAutoEnc::FormatRow AutoEncFormatTable[CAutoEnc::kRowCount] = {
    {16000, 1, 16, 200000, kAudioCodecSILK, 42200, 1, &CSILKEnc::Create, &CSILKEnc::MaxEncodedSize},
    {8000, 1, 16, 200000, kAudioCodecSILK, 15000, 1, &CSILKEnc::Create, &CSILKEnc::MaxEncodedSize},
    {48000, 2, 16, 200000, kAudioCodecECELT, 40000, 2, &CECELTEnc::Create, &CECELTEnc::MaxEncodedSize},
    {48000, 1, 16, 200000, kAudioCodecECELT, 24000, 1, &CECELTEnc::Create, &CECELTEnc::MaxEncodedSize},
    {48000, 2, 16, 200000, kAudioCodecCELT, 40000, 2, &CCELTEnc::Create, &CCELTEnc::MaxEncodedSize},
    {48000, 1, 16, 200000, kAudioCodecCELT, 24000, 1, &CCELTEnc::Create, &CCELTEnc::MaxEncodedSize},
    {8000, 1, 16, 200000, kAudioCodecPCM, 128000, 1, &CPCMEnc::Create, &CPCMEnc::MaxEncodedSize},
    {48000, 2, 16, 200000, kAudioCodecAAC, 24000, 2, &CFDKAACEnc::Create, &CFDKAACEnc::MaxEncodedSize},
};

namespace auto_enc_detail {

// Both codes have bit 31 set and are OR-ed into errorFlags_, so bit 0 is what marks a missing
// encoder.
constexpr uint32_t kErrorNoEncoder = 0x80000001u;
constexpr uint32_t kErrorTypeCreate = 0x80000000u;

// Takes the maximum over all rows, not the selected one, so the answer stays the same when the
// format changes later. A 20 ms block of 48 kHz stereo 16-bit PCM, for example, is 960 x 2 x 2 =
// 3840 bytes.
int32_t LargestPcmFrame() {
  int32_t largest = 0;
  for (const auto& row : AutoEncFormatTable) {
    const int32_t bytes = CPCMStrmType::FrameBytes(row.sampleRate, row.channels, row.bitsPerSample, row.duration);
    if (bytes > largest) largest = bytes;
  }
  return largest;
}

int32_t LargestPacket() {
  int32_t largest = 0;
  for (const auto& row : AutoEncFormatTable) {
    const int32_t bytes = row.maxSize(row.sampleRate, row.channels, row.duration, row.codecType,
                                      row.defaultBitRate, row.channels2);
    if (bytes > largest) largest = bytes;
  }
  return largest;
}

}  // namespace auto_enc_detail

CAutoEnc::CAutoEnc() : CXFormParserBase("AutoEnc") {}

CAutoEnc::~CAutoEnc() { delete encoder_; }

// Gives one PCM type per table row, so a format shared by several codecs comes up more than once:
// rows 2, 4 and 7 all yield 48 kHz stereo.
int32_t CAutoEnc::EnumInputType(int32_t index, CParStrmType** out) {
  if (index < 0 || index >= kRowCount) return KAVO_NO_MORE_ITEM;
  const FormatRow& row = AutoEncFormatTable[index];
  if (CPCMStrmType::Create(out, row.sampleRate, row.channels, row.bitsPerSample, row.duration) != KAVO_OK ||
      *out == nullptr) {
    errorFlags_.fetch_or(auto_enc_detail::kErrorTypeCreate);
    return KAVO_OUT_OF_MEMORY;
  }
  return KAVO_OK;
}

int32_t CAutoEnc::CheckInputType(const CParStrmType* type) {
  // Null is accepted because it stands for having no input type, the state ProcessInput sets after
  // a refused format.
  if (type == nullptr) return KAVO_OK;
  const tagAudioInfo* a = type->AudioInfo();
  if (type->GetCategory() == CAT_AUDIO && type->GetSubtype() == kAudioCodecPCM) {
    for (const auto& row : AutoEncFormatTable) {
      if (type->GetDuration() == row.duration && a->bitsPerSample == row.bitsPerSample &&
          a->channels == row.channels && a->sampleRate == row.sampleRate) {
        return KAVO_OK;
      }
    }
  }
  errorFlags_.store(0xFFFFFFFFu);
  return KAVO_GENERIC_ERROR;
}

// Returns -1 without an input type or a matching row. Otherwise the preferred codec wins if it has
// a row for this rate and channel count, else the first match does: 8 kHz mono with PCM preferred
// gives row 6, but with AAC preferred it falls back to row 1. Callers hold the lock, as the codec
// preference can change at any time.
int32_t CAutoEnc::SelectRow() const {
  if (inType_ == nullptr || inType_->GetCategory() == CAT_NONE) return -1;
  const tagAudioInfo* a = inType_->AudioInfo();
  int32_t first = -1;
  for (int32_t i = 0; i < kRowCount; ++i) {
    const FormatRow& row = AutoEncFormatTable[i];
    if (row.sampleRate != a->sampleRate || row.channels != a->channels) continue;
    if (first < 0) first = i;
    if (codecByFormat_) return first;
    if (row.codecType == codecType_) return i;
  }
  return first;
}

int32_t CAutoEnc::TableBitRate(int32_t row) const {
  if (!useTableBitRate_) return bitRate_;
  return row >= 0 ? AutoEncFormatTable[row].defaultBitRate : 0;
}

int32_t CAutoEnc::EnumOutputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  CSysAutoLock hold(lock_);
  // Before Start no row is chosen yet, so it is worked out here and kept. This stores a row
  // without creating an encoder.
  int32_t row = formatIndex_.load();
  if (row < 0) {
    row = SelectRow();
    formatIndex_.store(row);
  }
  // Without a row, the type still describes row 0, while TableBitRate gets the real -1 and returns
  // 0 if the table's rate is in use.
  const FormatRow& r = AutoEncFormatTable[row >= 0 ? row : 0];
  if (CParStrmType::Create(out, r.codecType, r.sampleRate, r.channels, r.bitsPerSample, r.duration,
                           TableBitRate(row)) != KAVO_OK ||
      *out == nullptr) {
    errorFlags_.fetch_or(auto_enc_detail::kErrorTypeCreate);
    return KAVO_OUT_OF_MEMORY;
  }
  return KAVO_OK;
}

// Compares with the row in force, or row 0 if there is none. Duration and bit rate are not
// compared.
int32_t CAutoEnc::CheckOutputType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  const int32_t row = formatIndex_.load();
  const FormatRow& r = AutoEncFormatTable[row >= 0 ? row : 0];
  const tagAudioInfo* a = type->AudioInfo();
  if (type->GetCategory() == CAT_AUDIO && type->GetSubtype() == r.codecType && a->channels == r.channels &&
      a->bitsPerSample == r.bitsPerSample && a->sampleRate == r.sampleRate) {
    return KAVO_OK;
  }
  return KAVO_GENERIC_ERROR;
}

int32_t CAutoEnc::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, auto_enc_detail::LargestPcmFrame(), 0};
  return KAVO_OK;
}

int32_t CAutoEnc::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) {
  if (pin != 0 || info == nullptr) return KAVO_INVALID_ARG;
  *info = {1, auto_enc_detail::LargestPacket(), 0};
  return KAVO_OK;
}

template <class Write>
void CAutoEnc::WriteParams(Write write) {
  // Values written together, such as n and m, are seen together by ProcessInput, and several
  // setter calls between two blocks cost a single reconfiguration.
  CSysAutoLock hold(lock_);
  write();
  paramDirty_ = true;
}

void CAutoEnc::SetCodec(int32_t codecType, bool byFormat) {
  WriteParams([&] {
    codecType_ = codecType;
    codecByFormat_ = byFormat;
  });
}

void CAutoEnc::SetBitRate(int32_t bitRate, bool useTable) {
  WriteParams([&] {
    bitRate_ = bitRate;
    useTableBitRate_ = useTable;
  });
}

void CAutoEnc::SetInternalSampleRate(int32_t rate) {
  WriteParams([&] { internalSampleRate_ = rate; });
}

void CAutoEnc::SetComplexity(int32_t complexity) {
  WriteParams([&] { complexity_ = complexity; });
}

void CAutoEnc::SetFramesPerPacket(int32_t n, bool oneFrameSilk) {
  WriteParams([&] {
    framesPerPacket_ = n;
    oneFrameSilk_ = oneFrameSilk;
  });
}

void CAutoEnc::SetPacketLoss(int32_t percent, bool ignore) {
  WriteParams([&] {
    packetLoss_ = percent;
    ignorePacketLoss_ = ignore;
  });
}

void CAutoEnc::SetRsFecParams(int32_t n, int32_t m) {
  WriteParams([&] {
    rsFecN_ = n;
    rsFecM_ = m;
  });
}

int32_t CAutoEnc::CodecType() const {
  CSysAutoLock hold(lock_);
  return codecType_;
}

bool CAutoEnc::CodecByFormat() const {
  CSysAutoLock hold(lock_);
  return codecByFormat_;
}

int32_t CAutoEnc::FramesPerCall() const {
  CSysAutoLock hold(lock_);
  return framesPerPacket_;
}

bool CAutoEnc::OneFrameSilk() const {
  CSysAutoLock hold(lock_);
  return oneFrameSilk_;
}

int32_t CAutoEnc::PacketLoss() const {
  CSysAutoLock hold(lock_);
  return packetLoss_;
}

bool CAutoEnc::IgnoresPacketLoss() const {
  CSysAutoLock hold(lock_);
  return ignorePacketLoss_;
}

void CAutoEnc::RsFecParams(int32_t* n, int32_t* m) const {
  CSysAutoLock hold(lock_);
  if (n != nullptr) *n = rsFecN_;
  if (m != nullptr) *m = rsFecM_;
}

// Rows 4 to 6 are fixed at one frame per packet whatever the graph asks for, and rows 0 and 1
// follow the setting only while oneFrameSilk_ is off.
int32_t CAutoEnc::FramesPerPacket(int32_t row) const {
  switch (row) {
    case 2: case 3: case 7: return framesPerPacket_;
    case 0: case 1: return oneFrameSilk_ ? 1 : framesPerPacket_;
    case 4: case 5: case 6: return 1;
    default: return 0;
  }
}

// Only rows 0 and 1 with oneFrameSilk_ off get the graph's rate; other valid rows get the
// placeholder 1.
int32_t CAutoEnc::InternalRateArgument(int32_t row) const {
  if (row < 0) return 0;
  return row <= 1 && !oneFrameSilk_ ? internalSampleRate_ : 1;
}

int32_t CAutoEnc::ComplexityArgument(int32_t row) const { return row >= 0 && row <= 1 && !oneFrameSilk_ ? complexity_ : 1; }

void CAutoEnc::CreateEncoder(int32_t row) {
  const FormatRow& r = AutoEncFormatTable[row];
  encoder_ = r.create(r.sampleRate, r.channels, r.duration, r.codecType, TableBitRate(row), r.channels2);
  if (encoder_ == nullptr) return;
  // A new encoder takes its frame count at once: its first packet already
  // has the current count, which the stamp must use.
  lastFramesPerPacket_ = FramesPerPacket(row);
  CKAVOEngineStat& stat = KavoEngineStat();
  StoreEngineStatWord(stat.encoderStreamType, r.codecType);
  StoreEngineStatWord(stat.encoderValues[0], r.sampleRate);
  StoreEngineStatWord(stat.encoderValues[1], r.channels);
}

// Needs a live encoder and the lock held. It sends the full set each time, so a new encoder and a
// kept one end up configured alike.
void CAutoEnc::ApplyParameters() {
  const int32_t row = formatIndex_.load();
  const int32_t bitRate = TableBitRate(row);
  encoder_->SetBitRate(bitRate);
  encoder_->SetMaxInternalSampleRate(InternalRateArgument(row));
  encoder_->SetComplexity(ComplexityArgument(row));
  encoder_->SetFramesPerPacket(FramesPerPacket(row));
  encoder_->SetPacketLossPercentage(PacketLossArgument());
  encoder_->SetRedundancy(row >= 0 ? rsFecN_ : 0, row >= 0 ? rsFecM_ : 0, bitRate);
  paramsApplied_ = true;
}

// An unchanged row keeps its encoder, and with it the codec's running state; only the parameters
// are sent again. A changed row replaces the encoder, or leaves none when the row is -1.
void CAutoEnc::Reconfigure() {
  const int32_t row = SelectRow();
  const int32_t previous = formatIndex_.exchange(row);
  if (row != previous) {
    CEncBase* old = encoder_;
    encoder_ = nullptr;
    if (row >= 0) CreateEncoder(row);
    if (encoder_ != old && row >= 0) {
      KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAutoEnc]: Codec Change, new codec is %d\n",
                   AutoEncFormatTable[row].codecType);
      codecChanged_.store(true);
    }
    // The old encoder is deleted last. While it is alive a new one cannot get the same address, so
    // the pointer comparison above is reliable.
    delete old;
  }
  if (encoder_ != nullptr) ApplyParameters();
}

int32_t CAutoEnc::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  // The end mark is only noted here; the next ProcessOutput passes it on, ahead of any packet
  // still waiting.
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    eosPending_ = true;
    return KAVO_OK;
  }
  {
    CSysAutoLock hold(lock_);
    const bool newType = (buffer->flags & KAVO_BUF_NEW_FORMAT) != 0;
    // The flag is cleared under the same lock the setters take, so a write that comes later raises
    // it again for the next block.
    if (paramDirty_ || newType) {
      paramDirty_ = false;
      if (newType && buffer->MediaType() != nullptr) {
        const tagAudioInfo* a = buffer->MediaType()->AudioInfo();
        KAVOLogPrint(1, __FILE__, __LINE__, "[Info][CAutoEnc]: New Format: %d -- %d\n", a->sampleRate, a->channels);
        // A format no row takes leaves no input type, hence no encoder.
        if (SetInputType(0, buffer->MediaType()) != KAVO_OK) SetInputType(0, nullptr);
      }
      Reconfigure();
    }
  }
  if (encoder_ == nullptr) {
    inputPending_ = false;
    errorFlags_.fetch_or(auto_enc_detail::kErrorNoEncoder);
    return static_cast<int32_t>(auto_enc_detail::kErrorNoEncoder);
  }
  inputTime_ = buffer->timestamp;
  encoder_->SetInput(buffer);
  inputPending_ = true;
  return KAVO_OK;
}

int32_t CAutoEnc::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) return KAVO_INVALID_ARG;
  if (buffer == nullptr) return KAVO_NULL_POINTER;
  if (eosPending_) {
    buffer->SetBlock(nullptr);
    buffer->offset = 0;
    buffer->length = 0;
    buffer->flags = KAVO_BUF_END_OF_STREAM;
    eosPending_ = false;
    return KAVO_NO_MORE_ITEM;
  }
  if (!inputPending_ || encoder_ == nullptr) return KAVO_NEED_INPUT;
  uint8_t* out = buffer->Payload();
  // The room left is the block's size less the buffer's offset; with no room the encoder is not
  // called and the input is dropped as failed.
  const int32_t capacity = buffer->Block() != nullptr ? buffer->Block()->Size() - buffer->offset : 0;
  const int32_t bytes = out != nullptr && capacity > 0 ? encoder_->GetEncoded(out, capacity) : 0;
  if (bytes <= 0) {
    inputPending_ = false;
    return KAVO_GENERIC_ERROR;
  }
  int32_t row;
  int32_t frames;
  int32_t internalRate;
  int32_t complexity;
  int32_t loss;
  {
    // Copies the parameters in one go, so the values announced below belong together even if a
    // setter runs meanwhile.
    CSysAutoLock hold(lock_);
    row = formatIndex_.load();
    frames = FramesPerPacket(row);
    internalRate = InternalRateArgument(row);
    complexity = ComplexityArgument(row);
    loss = PacketLossArgument();
  }
  // The input time is that of the newest block, while the packet may begin earlier. With n = 3 it
  // goes back two frame lengths; an offset of 0 gives n = 1 and no shift. A time of 0 is left
  // alone.
  if (inputTime_ != 0) {
    const int32_t offset = encoder_->GetPacketFrameOffset();
    // With a negative offset, the count recorded at the previous packet applies: after a change
    // from 3 frames to 2, the next packet is still stamped with 3.
    const int32_t n = offset >= 0 ? offset + 1 : (lastFramesPerPacket_ != frames ? lastFramesPerPacket_ : frames);
    inputTime_ -= static_cast<int64_t>(n - 1) * kAudioFrameTicks;
  }
  lastFramesPerPacket_ = frames;
  buffer->length = bytes;
  buffer->timestamp = inputTime_;
  // Plain assignment clears flags left in the buffer, so it has to precede the OR-ed flags below.
  buffer->flags = kAudioBufLocalOrigin;
  // Tested before the block below sets it, so new parameters are announced on the second packet
  // after they were applied, not the first.
  if (announceParams_) {
    announceParams_ = false;
    CParStrmType* type = nullptr;
    if (EnumOutputType(0, &type) == KAVO_OK) {
      buffer->SetMediaType(type);
      type->Release();
    }
    buffer->flags |= kAudioBufEncParam;
    buffer->encParam = {frames, internalRate, complexity, loss};
  }
  if (paramsApplied_) {
    paramsApplied_ = false;
    announceParams_ = true;
  }
  inputPending_ = false;
  // The exchange makes sure that one change marks one packet only.
  if (codecChanged_.exchange(false)) {
    CParStrmType* type = nullptr;
    if (EnumOutputType(0, &type) == KAVO_OK) {
      buffer->SetMediaType(type);
      type->Release();
    }
    buffer->flags |= KAVO_BUF_NEW_FORMAT;
  }
  // Success returns this code too: each input block yields at most one packet.
  return KAVO_NO_MORE_ITEM;
}

int32_t CAutoEnc::Start() {
  {
    CSysAutoLock hold(lock_);
    // Pending writes need no second pass, since the encoder below is built from the current
    // values.
    paramDirty_ = false;
    const int32_t row = SelectRow();
    formatIndex_.store(row);
    delete encoder_;
    encoder_ = nullptr;
    if (row >= 0) CreateEncoder(row);
    // Set even if the row is the same as before, so the first packet after a start carries its
    // format.
    codecChanged_.store(true);
    if (encoder_ != nullptr) ApplyParameters();
  }
  if (encoder_ == nullptr) {
    errorFlags_.store(0xFFFFFFFFu);
    return KAVO_GENERIC_ERROR;
  }
  inputPending_ = false;
  eosPending_ = false;
  return KAVO_OK;
}

int32_t CAutoEnc::Stop() {
  if (encoder_ != nullptr) {
    // The error has to be read before the encoder goes. OR-ing keeps the bits of earlier runs.
    encoderError_.fetch_or(static_cast<uint32_t>(encoder_->GetLastError()));
    delete encoder_;
    encoder_ = nullptr;
  }
  // Forgetting the row makes the next EnumOutputType or Start select it afresh.
  formatIndex_.store(-1);
  return KAVO_OK;
}
