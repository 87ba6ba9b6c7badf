/*
 * Gathers encoded frames into packets and hands them on through a queue. Start makes the builder;
 * ProcessInput applies pending requests and format changes, then gives the builder one frame, and
 * the builder calls back through TakeOutputBlock, NextSequence and QueuePacket. ProcessOutput pops
 * one finished packet per call, so the two sides meet in the queue and in the counts stamped on
 * the packet. Before Start and after Stop there is no builder, and ProcessInput refuses buffers.
 */
#include "avkit/comp/libSpeechEngine/CQTEnc.h"

#include "avkit/comp/libKAVO/CQTPacket.h"
#include "avkit/comp/libSpeechEngine/CodecBase.h"
#include "avkit/comp/libStreamFramework/CDatBuf.h"
#include "avkit/comp/libStreamFramework/CParStrmType.h"
#include "avkit/comp/libStreamFramework/KavoResult.h"

namespace qt_enc_detail {
constexpr int32_t kCodecTableSize = 12;
constexpr int32_t kFirstCodec = 4097;
constexpr int32_t kLastCodec = 4108;
}  // namespace qt_enc_detail

CQTEnc::CQTEnc() : CXFormParserBase("QTEnc") {}

CQTEnc::~CQTEnc() {
  builder_.reset();
  queue_.Clear();
}

int32_t CQTEnc::EnumInputType(int32_t index, CParStrmType** out) {
  // Indexes 0 to 11 are valid, as many as the subtypes 4097 to 4108 that CheckInputType accepts.
  if (index < 0 || index >= qt_enc_detail::kCodecTableSize) return KAVO_NO_MORE_ITEM;
  return CParStrmType::Create(out, CQTPacket::StreamType(static_cast<uint8_t>(index)), 0, 0, 16,
                              kKavoFrameDuration20ms, 0);
}

int32_t CQTEnc::CheckInputType(const CParStrmType* type) {
  if (type == nullptr) return KAVO_OK;
  const int32_t subtype = type->GetSubtype();
  return type->GetCategory() == CAT_AUDIO && subtype >= qt_enc_detail::kFirstCodec &&
                 subtype <= qt_enc_detail::kLastCodec
             ? KAVO_OK
             : KAVO_GENERIC_ERROR;
}

int32_t CQTEnc::EnumOutputType(int32_t index, CParStrmType** out) {
  if (index != 0) return KAVO_NO_MORE_ITEM;
  return CParStrmType::CreatePacketType(out);
}

int32_t CQTEnc::CheckOutputType(const CParStrmType*) { return KAVO_OK; }

int32_t CQTEnc::PinInfo(int32_t pin, tagPinAllocInfo* info, int32_t bytes) {
  if (pin != 0) {
    errors_.fetch_or(kErrorBadCall);
    return KAVO_INVALID_ARG;
  }
  if (info == nullptr) return KAVO_NULL_POINTER;
  *info = {1, bytes, 0};
  return KAVO_OK;
}

int32_t CQTEnc::GetInputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return PinInfo(pin, info, kInputBytes); }

int32_t CQTEnc::GetOutputAllocInfo(int32_t pin, tagPinAllocInfo* info) { return PinInfo(pin, info, kPacketBytes); }

std::unique_ptr<CQTalkEnc> CQTEnc::CreateTalkEnc(QTalkEncConfig* config, CQTalkEncSink* sink) {
  std::unique_ptr<CQTalkEnc> builder;
  // Version 1 is kept only for 8000 Hz mono. A request for version 1 at 16000 Hz takes the next
  // branch: the caller's record is rewritten to 2 and a version 2 builder is made. Any number
  // other than 1 or 2 ends in version 3.
  if (config->version == 1 && config->sampleRate == 8000 && config->channels == 1) {
    builder = std::make_unique<CQTalkEncV1>();
  } else if (config->version == 1 || config->version == 2) {
    config->version = 2;
    builder = std::make_unique<CQTalkEncV2>();
  } else {
    builder = std::make_unique<CQTalkEncV3>();
  }
  builder->Configure(*config);
  builder->SetSink(sink);
  return builder;
}

QTalkEncConfig CQTEnc::ConfigFrom(const CParStrmType* type) const {
  QTalkEncConfig config;
  config.framesPerPacket = frames_;
  config.version = version_;
  config.annotation = annotation_;
  // Without a type the rate, channels and subtype keep the record's defaults of 0.
  if (type != nullptr) {
    config.sampleRate = type->AudioInfo()->sampleRate;
    config.channels = type->AudioInfo()->channels;
    config.codecSubtype = type->GetSubtype();
  }
  return config;
}

void CQTEnc::MakeBuilder() {
  QTalkEncConfig config = ConfigFrom(inType_);
  builder_ = CreateTalkEnc(&config, this);
}

CDatBuf* CQTEnc::TakeOutputBlock() {
  CDatBuf* block = nullptr;
  if (Notify() == nullptr || Notify()->GetOutputBuffer(0, &block) != KAVO_OK) return nullptr;
  return block;
}

void CQTEnc::QueuePacket(CDatBuf* block) { queue_.Push(block); }

int32_t CQTEnc::ProcessInput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) {
    errors_.fetch_or(kErrorBadCall);
    return KAVO_INVALID_ARG;
  }
  if (builder_ == nullptr) {
    errors_.fetch_or(kErrorBadCall);
    return KAVO_GENERIC_ERROR;
  }
  if (buffer == nullptr) return KAVO_OK;
  if ((buffer->flags & KAVO_BUF_END_OF_STREAM) != 0) {
    codecFrameCount_ = 1;
    annotation_ = 1;
    return builder_->SendEndOfStream(Identity());
  }
  const int32_t frames = requestedFrames_.load();
  // The builder flushes before it takes the new count. With two of four frames gathered, a request
  // for another count sends those two as a short packet.
  if (frames != frames_) {
    frames_ = frames;
    builder_->SetFramesPerPacket(frames_);
  }
  const CParStrmType* type = buffer->MediaType();
  if ((buffer->flags & (KAVO_BUF_NEW_FORMAT | kAudioBufEncParam)) != 0 && type != nullptr) {
    // The annotation rides only on blocks flagged 0x400; a new type alone
    // keeps the one last announced.
    if ((buffer->flags & kAudioBufEncParam) != 0) annotation_ = buffer->encParam.framesPerPacket;
    buffer->flags &= ~kAudioBufEncParam;
    // Reconfigure flushes first, so frames gathered in the old format leave under the old header.
    builder_->Reconfigure(ConfigFrom(type));
    SetInputType(0, type);
    const tagAudioInfo* a = type->AudioInfo();
    // Storing the request here, before it is loaded below, makes the builder change take effect
    // for this very frame.
    if (version_ == 1 && (a->sampleRate != 8000 || a->channels != 1)) requestedVersion_.store(2);
  }
  const int32_t version = requestedVersion_.load();
  if (version != version_) {
    version_ = version;
    // Destroying a builder drops its open packet, so the gathered frames must be flushed before
    // MakeBuilder replaces it.
    builder_->Flush();
    MakeBuilder();
  }
  // Two frames per packet with an annotation of 3 give a count of 6.
  codecFrameCount_ = frames_ * annotation_;
  const uint8_t* frame = buffer->Payload();
  // A buffer without payload goes in as a frame of length 0.
  const int32_t length = frame != nullptr ? buffer->length : 0;
  return builder_->AddFrame(frame, length, Identity(), buffer->timestamp);
}

int32_t CQTEnc::ProcessOutput(int32_t pin, CDatBuf* buffer) {
  if (pin != 0) {
    errors_.fetch_or(kErrorBadCall);
    return KAVO_INVALID_ARG;
  }
  if (buffer == nullptr) {
    errors_.fetch_or(kErrorBadCall);
    return KAVO_NULL_POINTER;
  }
  CDatBuf* packet = nullptr;
  queue_.Pop(&packet);
  if (packet == nullptr) return KAVO_NEED_INPUT;
  // Both values are stamped when the packet leaves the queue, from what ProcessInput stored last.
  packet->packetWord = codecFrameCount_;
  packet->encParam.framesPerPacket = annotation_;
  CDatBuf::CopyAttr(packet, buffer);
  packet->Release();
  packets_.fetch_add(1);
  // An end of stream queued behind the last packet goes out with it.
  return queue_.Count() > 0 ? KAVO_MORE_ITEMS : KAVO_NO_MORE_ITEM;
}

int32_t CQTEnc::Start() {
  // Packets left from an earlier run are dropped, but sequence_ is not reset, so numbering
  // continues across a restart.
  queue_.Clear();
  MakeBuilder();
  return KAVO_OK;
}

int32_t CQTEnc::Stop() {
  // The builder is destroyed without a flush: frames in an open packet are not sent.
  builder_.reset();
  queue_.Clear();
  return KAVO_OK;
}
