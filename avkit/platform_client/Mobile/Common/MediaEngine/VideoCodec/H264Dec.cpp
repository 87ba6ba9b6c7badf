/*
 * Feeds one access unit at a time to libavcodec and turns the picture that comes back into packed
 * I420 in m_output. Init allocates the codec context, frame, packet and output buffer together or
 * leaves the decoder closed, and Uninit releases them, so Process answers 0 outside that span.
 * Process pads the input, sends it, takes at most one picture, checks its format and size, copies
 * it, reads its QP and passes it to DeliverHeld.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/video_enc_params.h>
}

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

namespace h264dec_detail {

constexpr const char* kH264Source = "platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec";
constexpr const char* kH264Module = "VideoDec";
constexpr const char* kNoBuffer = "Oh, new buffer is failed!!! I can not do decode!!!";
constexpr int32_t kCodecClass = 5;

// The mean quantiser of a picture from the per-block parameters the
// decoder exports (0 when it exports none).
float pictureQp(const AVFrame* frame) {
  const AVFrameSideData* side = av_frame_get_side_data(frame, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
  if (!side) return 0;
  const auto* par = reinterpret_cast<const AVVideoEncParams*>(side->data);
  if (par->nb_blocks == 0) return static_cast<float>(par->qp);
  int64_t sum = 0;
  for (unsigned i = 0; i < par->nb_blocks; ++i) {
    // Each block stores its quantiser as a difference from the picture's base: base 26 with deltas
    // 0 and 3 in two blocks gives a mean of 27.5.
    sum += par->qp + av_video_enc_params_block(const_cast<AVVideoEncParams*>(par), i)->delta_qp;
  }
  return static_cast<float>(static_cast<double>(sum) / par->nb_blocks);
}

}  // namespace h264dec_detail

using namespace h264dec_detail;

H264Dec::H264Dec() : H264Dec(CDeviceModel().Code()) {}

H264Dec::H264Dec(int32_t modelCode) : m_nModelCode(modelCode) {}

H264Dec::~H264Dec() {
  if (m_bInit) Uninit();
}

int H264Dec::Init(const void* param) {
  // A second Init starts over, so the old context and buffers are released before new ones are
  // assigned.
  if (m_bInit) Uninit();
  TakeExpectedSize(param);
  try {
    // The buffer is sized once for the largest accepted picture, so Process never has to grow it.
    m_output.assign(static_cast<size_t>(kOutputBytes), 0);
  } catch (const std::bad_alloc&) {
    LogWriter::Print(LogWriter::Instance(), 4, kH264Module, kH264Source, __LINE__, "Init", "%s", kNoBuffer);
    return 0;
  }
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  m_pContext = codec ? avcodec_alloc_context3(codec) : nullptr;
  m_pFrame = av_frame_alloc();
  m_pPacket = av_packet_alloc();
  if (m_pContext) {
    // One picture out per access unit, with its quantisers.
    m_pContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_pContext->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    m_pContext->thread_count = 1;
  }
  // One cleanup serves every partial failure, because the libav free functions accept a null
  // pointer and reset the caller's pointer to null.
  if (!m_pContext || !m_pFrame || !m_pPacket || avcodec_open2(m_pContext, codec, nullptr) < 0) {
    avcodec_free_context(&m_pContext);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    m_output.clear();
    m_output.shrink_to_fit();
    return 0;
  }
  m_bInit = true;
  return 1;
}

int H264Dec::Uninit() {
  if (!m_bInit) return 0;
  avcodec_free_context(&m_pContext);
  av_frame_free(&m_pFrame);
  av_packet_free(&m_pPacket);
  m_output.clear();
  m_output.shrink_to_fit();
  m_input.clear();
  m_input.shrink_to_fit();
  ResetState();
  m_bInit = false;
  return 1;
}

int H264Dec::GetCapability(tagVCodecCapability* capability) {
  if (!capability) return 0;
  CDeviceModel::tagDeviceRow row{};
  int32_t frameRate = 30;
  if (m_nModelCode == 4 || !CDeviceModel::GetTableRow(m_nModelCode, &row)) {
    frameRate = 10;
  } else if (m_nModelCode == 5) {
    frameRate = 15;
  }
  capability->maxWidth = kMaxWidth;
  capability->maxHeight = kMaxHeight;
  // Pixels per second over 256: at 30 frames this is 1920 x 1200 x 30 / 256 = 270000, and at 10
  // frames 90000.
  capability->rate = kMaxWidth * kMaxHeight * frameRate / 256;
  capability->frameRate = frameRate;
  capability->reserved = 0;
  capability->codecClass = kCodecClass;
  return 1;
}

int H264Dec::Process(const uint8_t* data, int32_t length, uint32_t counter, int32_t frameType) {
  if (!m_bInit || !data || length < 0) return 0;
  const size_t padded = static_cast<size_t>(length) + AV_INPUT_BUFFER_PADDING_SIZE;
  // The input buffer only grows while the decoder is open, so a stream of similar units soon stops
  // allocating.
  if (m_input.size() < padded) m_input.resize(padded);
  std::memcpy(m_input.data(), data, static_cast<size_t>(length));
  std::memset(m_input.data() + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  m_pPacket->data = m_input.data();
  m_pPacket->size = length;
  const int sent = avcodec_send_packet(m_pContext, m_pPacket);
  // The packet merely borrowed m_input. Clearing the pointer leaves no old address behind when a
  // later, larger unit makes the vector reallocate.
  m_pPacket->data = nullptr;
  m_pPacket->size = 0;
  if (sent < 0 && sent != AVERROR(EAGAIN)) {
    // Pictures already decoded stay queued in the library; a failed unit
    // answers 0 without taking them.
    return 0;
  }
  // A unit that yields no picture also answers 0, so 0 does not by itself mean damaged data.
  if (avcodec_receive_frame(m_pContext, m_pFrame) < 0) return 0;
  const int w = m_pFrame->width;
  const int h = m_pFrame->height;
  const bool format = m_pFrame->format == AV_PIX_FMT_YUV420P || m_pFrame->format == AV_PIX_FMT_YUVJ420P;
  // The size limits keep the copy below inside m_output, which holds exactly one picture of the
  // maximum size.
  if (!format || w != m_pContext->width || h != m_pContext->height || w < 1 || w > kMaxWidth ||
      h < 1 || h > kMaxHeight) {
    av_frame_unref(m_pFrame);
    return 0;
  }
  const uint8_t* planes[3] = {m_pFrame->data[0], m_pFrame->data[1], m_pFrame->data[2]};
  const int strides[3] = {m_pFrame->linesize[0], m_pFrame->linesize[1], m_pFrame->linesize[2]};
  uint8_t* y = m_output.data();
  // The planes lie back to back without row padding: for 640 x 480, u starts at byte 307200, v at
  // 384000, and the whole picture takes 460800 bytes.
  uint8_t* u = y + static_cast<size_t>(w) * h;
  uint8_t* v = u + static_cast<size_t>(w / 2) * (h / 2);
  CopyPictureI420(planes, strides, w, h, y, u, v);
  // The QP side data and the planes belong to the frame, so both must be read before the unref.
  const float qp = pictureQp(m_pFrame);
  av_frame_unref(m_pFrame);
  ++m_nDecoded;
  m_nWidth = w;
  m_nHeight = h;
  const int32_t size = w * h * 3 / 2;
  DeliverHeld(m_output.data(), size, counter, qp, frameType);
  return 1;
}
