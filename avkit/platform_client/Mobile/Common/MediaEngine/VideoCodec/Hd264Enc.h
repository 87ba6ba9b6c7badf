// Hd264Enc: the hardware H.264 encoder behind VCodec, over hw264encoder and
// the platform's compression session. The encoder controller opens it with
// a tagVEncOpenParam (width, height, bitrate, frame rate are used) and
// sets the parameter codes of VEncParam.h. Encoded pictures arrive later,
// on the session's thread, as Annex B frames with the parameter sets in
// front of every key frame; each goes to the output function with the
// encode count of its input and quantiser 0, after the frame kind (0 key,
// 1 referenced, 6 referenced by nothing), the GOP index (1 to 255, one up
// per key frame) and the frame index (0 at a key frame, one up per other
// frame) were updated for codes 20 to 22.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VCodec.h"

class hw264encoder;

class Hd264Enc final : public VCodec {
 public:
  Hd264Enc();
  ~Hd264Enc() override;
  Hd264Enc(const Hd264Enc&) = delete;
  Hd264Enc& operator=(const Hd264Enc&) = delete;

  int Init(const void* param) override;
  int Uninit() override;
  void SetCallback(void* owner, VCodecOutputFn output, uintptr_t extra) override;
  // Reads the record's own width, height and frame rate and fills the rate
  // figure (width x height x frame rate / 256), the reserved word 1 and
  // class 5.
  int GetCapability(tagVCodecCapability* capability) override;
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) override;
  int Param(int32_t code, int32_t* value) override;

  bool IsOpen() const { return m_bOpen; }
  hw264encoder* Wrapper() const { return m_pWrapper.get(); }
  // The wrapper's C callback: updates the output's kind and indexes, then
  // hands the frame on.
  static void OnEncoded(void* context, const uint8_t* data, int32_t length, int32_t kind,
                        uint32_t encodeCount);

 private:
  bool m_bOpen = false;
  std::unique_ptr<hw264encoder> m_pWrapper;
  void* m_pOwner = nullptr;
  VCodecOutputFn m_pOutput = nullptr;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nBitrate = 0;
  int32_t m_nFrameRate = 0;
  // Written on the session's thread, read by Param.
  std::atomic<int32_t> m_nFrameKind{0};
  std::atomic<int32_t> m_nGopIndex{0};
  std::atomic<int32_t> m_nFrameIndex{0};
};
