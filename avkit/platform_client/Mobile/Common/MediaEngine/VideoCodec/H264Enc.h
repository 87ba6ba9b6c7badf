// H264Enc: the software H.264 encoder behind VCodec, over CX264Encoder.
// The encoder controller opens it with a tagVEncOpenParam, sets the
// parameters of VEncParam.h and hands it one I420 picture at a time; the
// output callback runs inside Process, on the caller's thread.
//
// Speed and frame rate follow the device model of the terminal (its code
// in the capability table of TerminalInfo): large pictures and slow
// devices get the fast analysis and, on the slowest, a lower frame rate.
//
// No lock of its own: the controller serialises every call.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VCodec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VEncParam.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/X264Encoder.h"

class H264Enc final : public VCodec {
 public:
  H264Enc() = default;
  ~H264Enc() override;
  H264Enc(const H264Enc&) = delete;
  H264Enc& operator=(const H264Enc&) = delete;

  int Init(const void* param) override;
  int Uninit() override;
  void SetCallback(void* owner, VCodecOutputFn output, uintptr_t extra) override;
  int GetCapability(tagVCodecCapability* capability) override;
  int Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) override;
  int Param(int32_t code, int32_t* value) override;

  // The settings kept for the next open.
  const tagX264Config& Config() const { return m_config; }
  int32_t LargestWidth() const { return m_nLargestWidth; }
  int32_t LargestHeight() const { return m_nLargestHeight; }
  bool IsOpen() const { return m_bOpen; }
  const CX264Encoder& Library() const { return m_x264; }

 private:
  // Hands changed rate-control values to the library; false when they are
  // out of range or the library refuses them.
  bool ReconfigureRate(int32_t fps, int32_t bitrate, int32_t minQp, int32_t maxQp);

  tagX264Config m_config;
  CX264Encoder m_x264;
  int32_t m_nCodecType = 0;
  int32_t m_nLargestWidth = 0;
  int32_t m_nLargestHeight = 0;
  int32_t m_nFrameType = 0;
  bool m_bOpen = false;
  void* m_pOwner = nullptr;
  VCodecOutputFn m_pOutput = nullptr;
  uint32_t m_uEncodeCount = 0;
  int32_t m_nSkip = 0;
};
