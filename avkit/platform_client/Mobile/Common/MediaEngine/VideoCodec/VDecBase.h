// CVDecBase: what the engine's video decoders share behind VCodec: the
// initialised flag, the expected and last picture sizes, the output
// function with its owner and extra word, the output-with-descriptor
// switch, the decoded-picture count, the answers to the width, height and
// descriptor Param codes, and the held picture of frame type 5 (such a
// frame is shown one type-5 frame late). Each decoder object is used by
// one thread at a time (the decoder controller's codec lock).
#pragma once

#include <cstdint>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VCodec.h"

class CVDecBase : public VCodec {
 public:
  // Frame types the held picture depends on.
  static constexpr int32_t kFrameKey = 0;
  static constexpr int32_t kFrameHeld = 5;

  void SetCallback(void* owner, VCodecOutputFn output, uintptr_t extra) override;
  // 15 and 16 answer the last picture's width and height, 26 sets the
  // descriptor switch from *value (and answers 1); other codes 0.
  int Param(int32_t code, int32_t* value) override;

  bool IsInit() const { return m_bInit; }
  int32_t DecodedCount() const { return m_nDecoded; }

  // Copies an 8-bit 4:2:0 picture into tightly packed planes: `height`
  // rows of `width` luma bytes, then height/2 rows of width/2 bytes of each
  // chroma plane.
  static void CopyPictureI420(const uint8_t* const src[3], const int stride[3], int width,
                              int height, uint8_t* y, uint8_t* u, uint8_t* v);

 protected:
  // Hands a finished picture on, holding type-5 pictures for one type-5
  // frame: a key frame drops the held one; a type-5 frame is stored (and
  // nothing is delivered) when nothing is held, when the held one has
  // another size or when the hold was cleared, else the held one is
  // delivered and replaced; other types are delivered as they come.
  void DeliverHeld(const uint8_t* picture, int32_t length, uint32_t counter, float qp,
                   int32_t frameType);
  void Deliver(const uint8_t* picture, int32_t length, uint32_t counter, float qp) const;
  void ResetState();
  // The expected size of Init's record (a tagVDecInitParam), when given.
  void TakeExpectedSize(const void* param);

  bool m_bInit = false;
  int32_t m_nExpectWidth = 0;
  int32_t m_nExpectHeight = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  void* m_pOwner = nullptr;
  VCodecOutputFn m_fOutput = nullptr;
  uintptr_t m_uExtra = 0;
  bool m_bDescriptor = false;
  int32_t m_nDecoded = 0;

 private:
  std::vector<uint8_t> m_held;
  uint32_t m_uHeldCounter = 0;
  float m_fHeldQp = 0;
  bool m_bHeld = false;
};
