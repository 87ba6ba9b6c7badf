/*
 * Maps the generic codec interface onto CX264Encoder, with m_config as the shared record of the
 * current settings. Init fills it from the open parameters, adjusts speed and frame rate to the
 * device and opens the library; Param changes single values in it and forwards them; Process
 * checks each picture against its size. An encoded picture leaves through the function given to
 * SetCallback, while a skipped one is only reported through m_nSkip.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"

#include <algorithm>

#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

H264Enc::~H264Enc() { m_x264.Close(); }

int H264Enc::Init(const void* param) {
  // While open, a new parameter block is ignored and the call still succeeds; Uninit has to come
  // first for it to take effect.
  if (m_bOpen) return 1;
  if (param == nullptr) return 0;
  const auto& p = *static_cast<const tagVEncOpenParam*>(param);
  m_nCodecType = p.nCodecType;
  m_config.nWidth = p.nWidth;
  m_config.nHeight = p.nHeight;
  m_config.nBitrate = p.nBitrate;
  m_config.nFps = std::min(p.nFps, 30);
  m_config.nMaxQp = p.nMaxQp;
  m_config.nMinQp = p.nMinQp;
  m_config.nGop1 = p.nGop1;
  m_config.nGop2 = p.nGop2;
  m_config.nGop3 = p.nGop3;
  m_config.nRcVbvRate = p.nRcVbvRate;
  m_config.nMode = 4;
  // The largest size opened so far survives Uninit and never shrinks. Param compares against it to
  // choose between a resize and a full open.
  m_nLargestWidth = std::max(m_nLargestWidth, p.nWidth);
  m_nLargestHeight = std::max(m_nLargestHeight, p.nHeight);
  m_config.nTransform = p.nCodecType == 4 ? 1 : 2;
  m_config.nSpeedLevel = 0;

  const int32_t model = CDeviceModel().Code();
  CDeviceModel::tagDeviceRow row{};
  if (CDeviceModel::GetTableRow(model, &row)) {
    const int32_t w = p.nWidth;
    // Width is tested before the model, so model 4 at 960 or wider gets level 2 but keeps its
    // frame rate. At 640 wide, a request for 15 frames on model 4 becomes 8.
    if (w >= 960) {
      m_config.nSpeedLevel = 2;
    } else if (w >= 320 && model == 4) {
      m_config.nFps = std::min(p.nFps, 8);
      m_config.nSpeedLevel = 2;
    } else if (w >= 480 && model == 5) {
      m_config.nFps = std::min(p.nFps, 12);
      m_config.nSpeedLevel = 2;
    } else if (((model == 6 || model == 7) && w >= 480) ||
               (model >= 8 && model <= 11 && w >= 640)) {
      m_config.nSpeedLevel = 1;
    }
  }
  if (!m_x264.Open(m_config)) return 0;
  m_bOpen = true;
  return 1;
}

int H264Enc::Uninit() {
  m_x264.Close();
  m_bOpen = false;
  return 1;
}

void H264Enc::SetCallback(void* owner, VCodecOutputFn output, uintptr_t) {
  m_pOwner = owner;
  m_pOutput = output;
}

int H264Enc::GetCapability(tagVCodecCapability* capability) {
  if (capability == nullptr) return 0;
  const int32_t model = CDeviceModel().Code();
  CDeviceModel::tagDeviceRow row{};
  // These values stand for a model missing from the table: 320 x 240 x 10 / 256 gives a rate of
  // 3000. Models 5 to 7 reach 480 x 360 x 15 / 256 = 10125.
  int32_t w = 320, h = 240, fps = 10;
  if (CDeviceModel::GetTableRow(model, &row)) {
    if (model >= 5 && model <= 7) {
      w = 480, h = 360, fps = 15;
    } else if (model == 4) {
      fps = 10;
    } else if (model == 8) {
      w = 640, h = 480, fps = 15;
    } else {
      fps = 15;
    }
  }
  capability->maxWidth = w;
  capability->maxHeight = h;
  capability->rate = w * h * fps / 256;
  capability->frameRate = fps;
  capability->reserved = 1;
  capability->codecClass = 5;
  return 1;
}

int H264Enc::Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t) {
  // The picture's type is the one requested through code 3.
  const int32_t frameType = m_nFrameType;
  if (!m_bOpen || data == nullptr || length == 0) return 0;
  const int64_t need = static_cast<int64_t>(m_config.nWidth) * m_config.nHeight * 3 / 2;
  // A buffer shorter than one I420 picture is refused before the library reads it: 640 x 480 needs
  // 460800 bytes. The product is taken in 64 bits so that large dimensions cannot wrap.
  if (length < need || frameType > 4 || frameType < 0) return 0;
  m_uEncodeCount = counter;
  m_nSkip = 0;
  CX264Encoder::Output out;
  if (!m_x264.Encode(data, frameType, &out)) return 0;
  // No output bytes means the encoder dropped the picture. That counts as success without a
  // callback, and kVEncParamGetSkip reads 1 until the next accepted picture clears it.
  if (out.nLength == 0) {
    m_nSkip = 1;
    return 1;
  }
  if (m_pOutput != nullptr) m_pOutput(m_pOwner, out.pData, out.nLength, m_uEncodeCount, out.fQp);
  return 1;
}

bool H264Enc::ReconfigureRate(int32_t fps, int32_t bitrate, int32_t minQp, int32_t maxQp) {
  if (fps <= 0 || bitrate <= 0 || minQp > 51 || maxQp > 51) return false;
  // Unchanged values return early, so repeating a setting does not reconfigure the library.
  if (fps == m_config.nFps && bitrate == m_config.nBitrate && minQp == m_config.nMinQp &&
      maxQp == m_config.nMaxQp) {
    return true;
  }
  m_config.nFps = fps;
  m_config.nBitrate = bitrate;
  m_config.nMinQp = minQp;
  m_config.nMaxQp = maxQp;
  // With the library closed, the values are only recorded in m_config, which still counts as
  // success.
  if (!m_x264.IsOpen()) return true;
  return m_x264.Reconfigure(m_config);
}

// The rate and QP codes answer 1 whatever ReconfigureRate returns, so 1 says that the code is
// known, not that the value was applied.
int H264Enc::Param(int32_t code, int32_t* value) {
  if (value == nullptr) return 0;
  switch (code) {
    case kVEncParamFps:
      ReconfigureRate(*value, m_config.nBitrate, m_config.nMinQp, m_config.nMaxQp);
      return 1;
    case kVEncParamBitrate:
      ReconfigureRate(m_config.nFps, *value, m_config.nMinQp, m_config.nMaxQp);
      return 1;
    case kVEncParamFrameType:
      // The type stays in force for every following picture until this code is sent again; Process
      // does not reset it.
      m_nFrameType = *value;
      return 1;
    case kVEncParamGop1:
    case kVEncParamGop2:
    case kVEncParamGop3: {
      int32_t* slot = code == kVEncParamGop1   ? &m_config.nGop1
                      : code == kVEncParamGop2 ? &m_config.nGop2
                                               : &m_config.nGop3;
      if (*slot != *value) {
        *slot = *value;
        m_x264.SetGopStructure(m_config.nGop1, m_config.nGop2, m_config.nGop3);
      }
      return 1;
    }
    // Only the first byte of *value is written; the other three keep what the caller had there.
    case kVEncParamGetFps:
      // One byte wide.
      *reinterpret_cast<uint8_t*>(value) = static_cast<uint8_t>(m_config.nFps);
      return 1;
    case kVEncParamGetBitrate:
      *value = m_config.nBitrate;
      return 1;
    case kVEncParamGetWidth:
      *value = m_config.nWidth;
      return 1;
    case kVEncParamGetHeight:
      *value = m_config.nHeight;
      return 1;
    case kVEncParamGetSkip:
      *value = m_nSkip;
      return 1;
    // Here value must point to two integers, width then height. A non-positive size is ignored but
    // still answers 1.
    case kVEncParamSize: {
      const int32_t w = value[0];
      const int32_t h = value[1];
      if (w <= 0 || h <= 0) return 1;
      if (w == m_config.nWidth && h == m_config.nHeight) return 1;
      // Either dimension can force the reopen: after opening at 640 x 480, 320 x 240 is a resize,
      // but 480 x 640 exceeds the largest height.
      if (w > m_nLargestWidth || h > m_nLargestHeight) {
        // A size beyond what was opened goes through a full open again.
        const int32_t gop[3] = {m_config.nGop1, m_config.nGop2, m_config.nGop3};
        const tagVEncOpenParam p =
            MakeVEncOpenParam(m_nCodecType, w, h, m_config.nBitrate, m_config.nFps, m_config.nMaxQp,
                              m_config.nMinQp, gop, m_config.nRcVbvRate);
        // Init does nothing while open, hence the Uninit. The current settings were copied into p
        // beforehand, and Init applies the device's frame rate limits again for the new width.
        Uninit();
        Init(&p);
      } else {
        m_config.nWidth = w;
        m_config.nHeight = h;
        m_x264.Resize(w, h);
      }
      return 1;
    }
    case kVEncParamMinQp:
      ReconfigureRate(m_config.nFps, m_config.nBitrate, *value, m_config.nMaxQp);
      return 1;
    case kVEncParamMaxQp:
      ReconfigureRate(m_config.nFps, m_config.nBitrate, m_config.nMinQp, *value);
      return 1;
    default:
      return 0;
  }
}
