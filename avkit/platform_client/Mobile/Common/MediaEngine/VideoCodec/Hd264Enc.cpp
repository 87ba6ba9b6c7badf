/*
 * Passes raw pictures to the hardware encoder wrapper and publishes the encoded frames that come
 * back through OnEncoded. Init creates the wrapper, registers the callback and opens it; Process
 * then only submits input. OnEncoded runs on the session's thread and shares the frame kind and
 * indexes with Param through atomics. Param also forwards changed settings to the wrapper while
 * one exists.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Enc.h"

#include <algorithm>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Encoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VEncParam.h"

namespace hd264enc_detail {

// The frame kind reported for a picture nothing depends on.
constexpr int32_t kKindDisposable = 6;
constexpr int32_t kMaxKeyInterval = 255;

}  // namespace hd264enc_detail

using namespace hd264enc_detail;

// Defined here because the unique_ptr member needs the full hw264encoder type, which the header
// only declares.
Hd264Enc::Hd264Enc() = default;

Hd264Enc::~Hd264Enc() { Uninit(); }

int Hd264Enc::Init(const void* param) {
  if (!param) return 0;
  if (m_bOpen) Uninit();
  const auto& p = *static_cast<const tagVEncOpenParam*>(param);
  m_pWrapper = std::make_unique<hw264encoder>();
  // Registered before the encoder opens, so the output path is in place for the first frame.
  m_pWrapper->setEncCallback(this, &Hd264Enc::OnEncoded);
  m_nWidth = p.nWidth;
  m_nHeight = p.nHeight;
  // On failure the wrapper is dropped and m_bOpen stays false, so Process refuses input and Param
  // does not reach a half-open encoder.
  if (!m_pWrapper->initencoder(p.nWidth, p.nHeight, p.nBitrate, p.nFps, 0, 0)) {
    m_pWrapper.reset();
    return 0;
  }
  m_nBitrate = p.nBitrate;
  m_nFrameRate = p.nFps;
  m_bOpen = true;
  return 1;
}

int Hd264Enc::Uninit() {
  if (!m_bOpen) return 0;
  m_pWrapper->releaseencoder();
  m_pWrapper.reset();
  m_bOpen = false;
  return 1;
}

void Hd264Enc::SetCallback(void* owner, VCodecOutputFn output, uintptr_t) {
  m_pOwner = owner;
  m_pOutput = output;
}

int Hd264Enc::GetCapability(tagVCodecCapability* c) {
  if (!c) return 0;
  // The caller fills in width, height and frame rate first. 1280 x 720 at 30 gives 27648000 / 256
  // = 108000; the product is formed in 64 bits so that large inputs do not overflow.
  c->rate = static_cast<int32_t>(static_cast<int64_t>(c->maxWidth) * c->maxHeight * c->frameRate / 256);
  c->reserved = 1;
  c->codecClass = 5;
  return 1;
}

int Hd264Enc::Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t) {
  if (!m_bOpen || !data || length < 0) return 0;
  return m_pWrapper->doencoder(data, length, counter, 0);
}

void Hd264Enc::OnEncoded(void* context, const uint8_t* data, int32_t length, int32_t kind,
                         uint32_t encodeCount) {
  auto* self = static_cast<Hd264Enc*>(context);
  if (kind == kHwEncKindSync) {
    self->m_nFrameKind = 0;
    self->m_nFrameIndex = 0;
    // Counts 1 to 255 and then returns to 1, since (255 + 1) % 256 is 0 and is replaced. A reading
    // of 0 therefore means no key frame has come out yet.
    const int32_t next = (self->m_nGopIndex.load() + 1) % 256;
    self->m_nGopIndex = next == 0 ? 1 : next;
  } else {
    self->m_nFrameKind = kind == kHwEncKindReferenced ? 1 : kKindDisposable;
    self->m_nFrameIndex = self->m_nFrameIndex.load() + 1;
  }
  // Called after the updates above, so a handler that asks Param for the kind or indexes gets
  // those of this very frame.
  if (self->m_pOutput) self->m_pOutput(self->m_pOwner, data, length, encodeCount, 0);
}

int Hd264Enc::Param(int32_t code, int32_t* value) {
  if (!value) return 0;
  // Writes only the first byte of the caller's integer and leaves the other three alone, so the
  // result has to be read as a byte. A frame index of 300 reads as 44.
  auto setByte = [value](int32_t v) { *reinterpret_cast<uint8_t*>(value) = static_cast<uint8_t>(v); };
  switch (code) {
    case kVEncParamFps:
      // Stored even with no encoder open, but the next successful Init replaces it with the value
      // from its open record.
      m_nFrameRate = *value;
      if (m_pWrapper) m_pWrapper->enc_configure_property(hw264encoder::kKeyFrameRate, *value);
      return 1;
    case kVEncParamBitrate: {
      m_nBitrate = *value;
      if (m_pWrapper) {
        // The wrapper gets the value times 1000, raised by a tenth from system 8.3 on: 500 becomes
        // 500000 or 550000. m_nBitrate keeps the plain 500, which is what the getter returns.
        int64_t bits = static_cast<int64_t>(*value) * 1000;
        if (HwSystemAtLeast(8, 3)) bits = bits * 110 / 100;
        m_pWrapper->enc_configure_property(hw264encoder::kKeyBitrate, static_cast<int32_t>(bits));
      }
      return 1;
    }
    case kVEncParamFrameType:
      if (m_pWrapper) m_pWrapper->enc_configure_property(hw264encoder::kKeyFrameType, *value);
      return 1;
    case kVEncParamGetFps:
      setByte(m_nFrameRate);
      return 1;
    case kVEncParamGetBitrate:
      *value = m_nBitrate;
      return 1;
    case kVEncParamGetSkip:
      *value = 0;
      return 1;
    case kVEncParamKeyInterval:
      // Only the upper end is limited: 300 becomes 255, while smaller values pass unchanged.
      if (m_pWrapper) m_pWrapper->set_key_duration(std::min(*value, kMaxKeyInterval));
      return 1;
    case kVEncParamGetFrameType:
      setByte(m_nFrameKind.load());
      return 1;
    case kVEncParamGetGopIndex:
      setByte(m_nGopIndex.load());
      return 1;
    case kVEncParamGetFrameIndex:
      setByte(m_nFrameIndex.load());
      return 1;
    default:
      // 38 and 39 among them: the open always runs without frame
      // reordering and without variable rate.
      return 0;
  }
}
