/*
 * Queues H.264 frames on the hardware decoder and receives the pictures later through a callback
 * on the session's thread. Process hands over the data and its counter; the bridge's Forward
 * brings the picture back to OnPicture, which packs the planes into m_output and passes them to
 * DeliverHeld. Because that callback uses the bridge and the buffer, Uninit has to release the
 * decoder before it frees either.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Decoder.h"

Hd264DecBridge::Hd264DecBridge(Hd264Dec* owner)
    : m_pOwner(owner), m_pDecoder(std::make_unique<hw264decoder>()) {
  m_pDecoder->initdecoder();
  // The raw pointer to this bridge stays registered with the decoder, so the bridge must keep its
  // address; it lives on the heap and cannot be copied.
  m_pDecoder->setDecCallback(this, &Hd264DecBridge::Forward);
}

// The hw264decoder releases its session as it goes.
Hd264DecBridge::~Hd264DecBridge() = default;

// Static because the decoder takes a plain function pointer; the owner argument leads back to the
// object. Only the low 32 bits of indexAndFormat go on as the frame index.
void Hd264DecBridge::Forward(void* owner, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width,
                             int32_t height, int32_t strideY, int32_t strideUV, uint64_t indexAndFormat,
                             int32_t frameType) {
  auto* self = static_cast<Hd264DecBridge*>(owner);
  self->m_pOwner->OnPicture(y, u, v, width, height, strideY, strideUV,
                            static_cast<uint32_t>(indexAndFormat & 0xFFFFFFFFu), frameType);
}

Hd264Dec::~Hd264Dec() {
  if (m_bInit) Uninit();
}

int Hd264Dec::Init(const void* param) {
  if (m_bInit) Uninit();
  TakeExpectedSize(param);
  m_pBridge = std::make_unique<Hd264DecBridge>(this);
  m_bInit = true;
  return 1;
}

int Hd264Dec::Uninit() {
  if (!m_bInit) return 0;
  // Waits for the pictures in flight before the buffers go.
  m_pBridge->Decoder().releasedecoder();
  m_pBridge.reset();
  m_output.clear();
  m_output.shrink_to_fit();
  ResetState();
  m_bInit = false;
  return 1;
}

int Hd264Dec::GetCapability(tagVCodecCapability* capability) {
  if (!capability) return 0;
  capability->maxWidth = 1920;
  capability->maxHeight = 1200;
  capability->rate = 270000;
  capability->frameRate = 30;
  capability->reserved = 0;
  capability->codecClass = 5;
  return 1;
}

int Hd264Dec::Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) {
  if (!m_bInit || !data || length < 0) return 0;
  hw264decoder& dec = m_pBridge->Decoder();
  const bool key = frameType == kFrameKey;
  // The session must match the key frame's parameter sets before the frame is queued; if it cannot
  // be made, the frame is not queued.
  if (key && !dec.createdecoder(data, length)) return 0;
  return dec.dodecoder(data, length, static_cast<int32_t>(counter), 0, key, frameType);
}

int Hd264Dec::Param(int32_t code, int32_t* value) {
  // Answers 1 even when value is null; the pointer is optional here.
  if (code == kVDecParamHwState) {
    if (value) *value = 1;
    return 1;
  }
  return CVDecBase::Param(code, value);
}

void Hd264Dec::OnPicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                         int32_t strideY, int32_t strideUV, uint32_t frameIndex, int32_t frameType) {
  if (!m_bInit || !y || !u || !v || width == 0 || height == 0) return;
  // Recorded before the limit check, so a picture with a side above kMaxSide updates the size
  // although it is not delivered.
  m_nWidth = width;
  m_nHeight = height;
  // The limit is the same for both sides, so a portrait picture of 1080 x 1920 passes.
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return;
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
  // Reallocates only when the byte count changes. Going from 1280 x 720 to 720 x 1280 keeps the
  // 1382400 bytes, and the plane positions below are worked out anew for each picture.
  if (m_output.size() != size) m_output.assign(size, 0);
  const uint8_t* planes[3] = {y, u, v};
  const int strides[3] = {strideY, strideUV, strideUV};
  uint8_t* outY = m_output.data();
  uint8_t* outU = outY + static_cast<size_t>(width) * height;
  uint8_t* outV = outU + static_cast<size_t>(width / 2) * (height / 2);
  CopyPictureI420(planes, strides, width, height, outY, outU, outV);
  ++m_nDecoded;
  DeliverHeld(m_output.data(), static_cast<int32_t>(size), frameIndex, 0, frameType);
}
