/*
 * Common plumbing under a concrete decoder: it keeps the output target, answers size queries,
 * packs picture planes and passes finished pictures on. Pictures leave through Deliver, either
 * directly or by way of DeliverHeld, which may first park one in m_held.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VDecBase.h"

#include <cstddef>
#include <cstring>

void CVDecBase::SetCallback(void* owner, VCodecOutputFn output, uintptr_t extra) {
  m_pOwner = owner;
  m_fOutput = output;
  m_uExtra = extra;
}

int CVDecBase::Param(int32_t code, int32_t* value) {
  switch (code) {
    case kVDecParamWidth:
      if (value) *value = m_nWidth;
      return m_nWidth;
    case kVDecParamHeight:
      if (value) *value = m_nHeight;
      return m_nHeight;
    case kVDecParamDescriptor:
      // A null value switches the descriptor off, just as a zero does.
      m_bDescriptor = value && *value != 0;
      return 1;
    default:
      return 0;
  }
}

void CVDecBase::CopyPictureI420(const uint8_t* const src[3], const int stride[3], int width,
                                int height, uint8_t* y, uint8_t* u, uint8_t* v) {
  for (int r = 0; r < height; ++r) {
    std::memcpy(y + static_cast<size_t>(r) * width, src[0] + static_cast<std::ptrdiff_t>(r) * stride[0],
                static_cast<size_t>(width));
  }
  // Halves round down, so a 5-pixel-wide picture gets 2 chroma bytes per row; 1280x720 gives
  // 640x360.
  const int cw = width / 2;
  const int ch = height / 2;
  for (int r = 0; r < ch; ++r) {
    std::memcpy(u + static_cast<size_t>(r) * cw, src[1] + static_cast<std::ptrdiff_t>(r) * stride[1],
                static_cast<size_t>(cw));
    std::memcpy(v + static_cast<size_t>(r) * cw, src[2] + static_cast<std::ptrdiff_t>(r) * stride[2],
                static_cast<size_t>(cw));
  }
}

void CVDecBase::Deliver(const uint8_t* picture, int32_t length, uint32_t counter, float qp) const {
  if (m_fOutput) m_fOutput(m_pOwner, picture, length, counter, qp);
}

// With types 5(A), 5(B), 1(C), 5(D): A is stored, B sends out A, C goes straight through, D sends
// out B.
void CVDecBase::DeliverHeld(const uint8_t* picture, int32_t length, uint32_t counter, float qp,
                            int32_t frameType) {
  if (frameType == kFrameKey) {
    m_bHeld = false;
  } else if (frameType == kFrameHeld) {
    const bool store = m_held.empty() || m_held.size() != static_cast<size_t>(length) || !m_bHeld;
    if (!store) {
      // The held picture must go out before the assign below overwrites its buffer, and it keeps
      // its own counter and QP.
      Deliver(m_held.data(), static_cast<int32_t>(m_held.size()), m_uHeldCounter, m_fHeldQp);
    }
    m_held.assign(picture, picture + length);
    m_uHeldCounter = counter;
    m_fHeldQp = qp;
    m_bHeld = true;
    return;
  }
  Deliver(picture, length, counter, qp);
}

// The callback, the expected size, the descriptor switch and m_bInit survive a reset.
void CVDecBase::ResetState() {
  m_held.clear();
  m_held.shrink_to_fit();
  m_bHeld = false;
  m_nWidth = 0;
  m_nHeight = 0;
  m_nDecoded = 0;
}

void CVDecBase::TakeExpectedSize(const void* param) {
  if (!param) return;
  const auto* p = static_cast<const tagVDecInitParam*>(param);
  m_nExpectWidth = p->nWidth;
  m_nExpectHeight = p->nHeight;
}
