/*
 * Drives one x264 encoder instance: settings are turned into library parameters, the instance is
 * opened, and each I420 picture goes in with a forced frame type and comes out as one Annex B byte
 * run. Open and Resize replace the instance, while Reconfigure changes the running one; all three
 * rebuild the parameters from m_config through BuildParam. Encode needs an open instance and reads
 * the picture size from m_config.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/X264Encoder.h"

#include <x264.h>

#include <algorithm>

namespace x264encoder_detail {

// The layer slot of each frame type.
constexpr int kSlotOfType[5] = {2, 3, 0, 1, 2};

void BuildParam(const tagX264Config& c, x264_param_t* p) {
  x264_param_default(p);
  p->i_log_level = X264_LOG_NONE;
  p->i_width = c.nWidth;
  p->i_height = c.nHeight;
  p->i_csp = X264_CSP_I420;
  // The rate is raised to at least 1 because it also becomes the timebase denominator; one
  // timestamp tick is then one picture.
  p->i_fps_num = static_cast<uint32_t>(std::max(c.nFps, 1));
  p->i_fps_den = 1;
  p->i_timebase_num = 1;
  p->i_timebase_den = p->i_fps_num;
  p->b_vfr_input = 0;
  p->i_threads = 1;
  p->i_lookahead_threads = 1;
  p->b_sliced_threads = 0;
  p->i_sync_lookahead = 0;
  p->i_bframe = 0;
  p->rc.i_lookahead = 0;
  p->rc.b_mb_tree = 0;
  p->analyse.b_psnr = 0;
  p->analyse.b_ssim = 0;
  // The controller decides every key frame.
  p->i_keyint_max = X264_KEYINT_MAX_INFINITE;
  p->i_keyint_min = 1;
  p->i_scenecut_threshold = 0;
  // Parameter sets are repeated with each key frame, so a decoder can start at any IDR.
  p->b_repeat_headers = 1;
  p->b_annexb = 1;
  p->i_frame_reference = 1;
  p->i_dpb_size = CX264Encoder::kDpbSize;

  p->rc.i_rc_method = X264_RC_ABR;
  p->rc.i_bitrate = c.nBitrate;
  // The lower bound is clamped first because std::clamp needs low <= high: minimum 30 with maximum
  // 20 ends as 30 to 30.
  const int minQp = std::clamp(c.nMinQp, 0, 51);
  p->rc.i_qp_min = minQp;
  p->rc.i_qp_max = std::clamp(c.nMaxQp, minQp, 51);
  // The rate value is hundredths of a second of buffer at the full bitrate: 50 with 800 kbit/s
  // gives 0.5 and a 400 kbit buffer. Zero or less falls back to 0.3.
  const float f = c.nRcVbvRate <= 0 ? 0.3f : static_cast<float>(std::clamp(c.nRcVbvRate, 30, 1000)) / 100.0f;
  p->rc.i_vbv_max_bitrate = c.nBitrate;
  p->rc.i_vbv_buffer_size = static_cast<int>(static_cast<float>(c.nBitrate) * f);

  p->analyse.intra = X264_ANALYSE_I4x4;
  p->analyse.inter = X264_ANALYSE_I4x4 | X264_ANALYSE_PSUB16x16;
  // Speed levels 1 and 2 give the same cheaper motion search.
  if (c.nSpeedLevel >= 1) {
    p->analyse.i_me_method = X264_ME_DIA;
    p->analyse.i_subpel_refine = 0;
  } else {
    p->analyse.i_me_method = X264_ME_HEX;
    p->analyse.i_subpel_refine = 3;
    p->analyse.b_mixed_references = 1;
  }
  if (c.nTransform == 1) p->analyse.b_transform_8x8 = 0;
}

}  // namespace x264encoder_detail

using namespace x264encoder_detail;

CX264Encoder::~CX264Encoder() { Close(); }

void CX264Encoder::BuildLibraryParam(const tagX264Config& config, x264_param_t* param) { BuildParam(config, param); }

bool CX264Encoder::Open(const tagX264Config& config) {
  Close();
  m_config = config;
  return OpenLibrary();
}

bool CX264Encoder::OpenLibrary() {
  // A fresh instance has no earlier references, so the slot table and the timestamps start again
  // with it.
  std::fill(m_refSlots, m_refSlots + kRefSlots, 2);
  x264_param_t param;
  BuildParam(m_config, &param);
  m_pEncoder = x264_encoder_open(&param);
  if (m_pEncoder == nullptr) return false;
  m_nPts = 0;
  ++m_uOpenCount;
  return true;
}

void CX264Encoder::Close() {
  if (m_pEncoder != nullptr) {
    x264_encoder_close(m_pEncoder);
    m_pEncoder = nullptr;
  }
}

bool CX264Encoder::Reconfigure(const tagX264Config& config) {
  // The settings are kept even when no encoder is open, so a later Resize opens with them.
  m_config = config;
  if (m_pEncoder == nullptr) return false;
  x264_param_t param;
  BuildParam(m_config, &param);
  ++m_uReconfigureCount;
  return x264_encoder_reconfig(m_pEncoder, &param) >= 0;
}

void CX264Encoder::SetGopStructure(int32_t gop1, int32_t gop2, int32_t gop3) {
  // The controller forces each frame's type, so the values need no library
  // setting of their own: the reference rules follow from the types.
  m_config.nGop1 = gop1;
  m_config.nGop2 = gop2;
  m_config.nGop3 = gop3;
}

// If the reopen fails the encoder stays closed, and Encode answers false until an open succeeds.
bool CX264Encoder::Resize(int32_t width, int32_t height) {
  Close();
  m_config.nWidth = width;
  m_config.nHeight = height;
  return OpenLibrary();
}

// The bytes in out belong to the library and last only until the next encode or close, so the
// caller must use or copy them first. True with length 0 means the picture gave no output.
bool CX264Encoder::Encode(const uint8_t* i420, int32_t frameType, Output* out) {
  *out = Output();
  if (m_pEncoder == nullptr || i420 == nullptr || frameType < 0 || frameType > 4) return false;
  const int w = m_config.nWidth;
  const int h = m_config.nHeight;
  x264_picture_t pic;
  x264_picture_init(&pic);
  pic.img.i_csp = X264_CSP_I420;
  pic.img.i_plane = 3;
  uint8_t* y = const_cast<uint8_t*>(i420);
  pic.img.plane[0] = y;
  // The planes must be tightly packed: at 640x360, U starts at byte 230400 and V at 288000.
  pic.img.plane[1] = y + static_cast<size_t>(w) * h;
  pic.img.plane[2] = pic.img.plane[1] + static_cast<size_t>(w / 2) * (h / 2);
  pic.img.i_stride[0] = w;
  pic.img.i_stride[1] = w / 2;
  pic.img.i_stride[2] = w / 2;
  pic.i_type = frameType == 0 ? X264_TYPE_IDR : X264_TYPE_P;
  pic.i_pts = m_nPts++;

  x264_picture_t picOut;
  x264_nal_t* nals = nullptr;
  int nalCount = 0;
  const int bytes = x264_encoder_encode(m_pEncoder, &nals, &nalCount, &pic, &picOut);
  if (bytes < 0) return false;
  if (bytes == 0 || nalCount <= 0) return true;

  if (frameType == 2) {
    // A top-layer picture may be lost without harm: nothing references it.
    x264_encoder_invalidate_reference(m_pEncoder, pic.i_pts);
  }
  const int slot = kSlotOfType[frameType];
  if (frameType == 1) {
    m_refSlots[3] = 3;
  } else if (frameType != 2) {
    // Type 3 has slot 1, so entries 0, 1 and 3 become 1 and entry 2 stays; types 0 and 4 have slot
    // 2 and set all four to 2. The table only records this for RefSlot and does not steer the
    // library.
    for (int i = 0; i <= slot; ++i) m_refSlots[i] = slot;
    m_refSlots[3] = slot;
  }
  // The payloads of one call are contiguous.
  out->pData = nals[0].p_payload;
  out->nLength = bytes;
  out->fQp = static_cast<float>(picOut.i_qpplus1 - 1);
  return true;
}
