/*
 * Turns captured pictures of one video stream into RTP packets. EncodeFrame settles bitrate, frame
 * rate, temporal mode and place in the GOP, fits the picture to the encode size, queues a Record
 * and hands the picture to the codec. The codec answers through CodecDoneCallback; OnOutput finds
 * the Record by its encode count, packs the data and calls the sink. New settings are mostly just
 * stored and take effect in EncodeFrame at a key frame or once two seconds of a GOP have passed.
 * m_codecLock covers codec calls, m_recordLock the Record queue and m_sendStatLock the send
 * statistics; init must come before the first frame.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/VideoAdaptCtrl.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Enc.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/VEncParam.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/ClarityFilter.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/PictureMotionMeter.h"
#include "avkit/platform_client/Mobile/Common/VideoFilter/VideoResizer.h"

namespace videoencoder_detail {

constexpr const char* kEncSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder";
constexpr const char* kEncModule = "VideoEnc";

#define VENC_LOG(level, function, ...) \
  LogWriter::Print(LogWriter::Instance(), level, kEncModule, kEncSource, __LINE__, function, __VA_ARGS__)

constexpr int32_t kEncCodecNull = 0;
constexpr int32_t kEncCodecTypeMax = 7;
constexpr int32_t kEncCodecHevc = 6;
constexpr int32_t kLayeredAll = 0x0FFFFFFF;

// Indices into m_fecFlags, not frame types. Top-layer frames have no slot of their own and share
// kKindPred.
enum { kKindKey = 0, kKindRef = 1, kKindPred = 2 };

// Init builds a codec for these types alone, a narrower range than ValidCodecType accepts: type 6
// passes that check and still fails in Init.
bool IsEncH264Type(int32_t codecType) { return codecType >= 3 && codecType <= 5; }

// A size outside 400..1300 becomes 1300 and not the nearest bound, so 399 gives 1300 as well.
int32_t ClampPkgSize(int32_t size) { return size >= 400 && size <= 1300 ? size : 1300; }

// Signed distance a - b on the wrapping millisecond clock.
int32_t EncTickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Borrowed plane pointers and strides of an I420 picture; the view owns nothing and lives no
// longer than the buffer behind it.
struct I420View {
  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  int strideY;
  int strideUV;
};

// Expects the three planes back to back without row padding. For 640x480 the U plane starts at
// 307200 and the V plane 76800 bytes later.
I420View ViewOf(const uint8_t* base, int width, int height) {
  const uint8_t* u = base + static_cast<size_t>(width) * height;
  return {base, u, u + static_cast<size_t>(width / 2) * (height / 2), width, width / 2};
}

// The view moved by (x, y) luma samples, both even.
I420View OffsetView(I420View v, int x, int y) {
  v.y += static_cast<ptrdiff_t>(y) * v.strideY + x;
  v.u += static_cast<ptrdiff_t>(y / 2) * v.strideUV + x / 2;
  v.v += static_cast<ptrdiff_t>(y / 2) * v.strideUV + x / 2;
  return v;
}

}  // namespace videoencoder_detail

using namespace videoencoder_detail;

// The send statistics exist from construction on and are only ever swapped for a fresh object, so
// GetSendBitrate and OnOutput need no null check even before Init.
CVideoEncoder::CVideoEncoder(bool multiStream, bool twoByteQuality)
    : m_bMultiStream(multiStream),
      m_bTwoByteQuality(twoByteQuality),
      m_pSendStat(std::make_unique<CIntervalStat>(1)) {}

// UnInit leaves the dump files open so that they span a re-initialisation; they are closed here.
CVideoEncoder::~CVideoEncoder() {
  UnInit();
  CloseDumps();
}

// Stored without a lock, so this has to happen before the codec can deliver output. The same user
// pointer goes to both the sink and the event callback.
void CVideoEncoder::SetCallbacks(void* user, PacketSink sink, FrameTimeEvent event) {
  m_pUser = user;
  m_pSink = sink;
  m_pEvent = event;
}

// Mode 1 selects the plain filter pass in EncodeFrame and mode 3 the adaptive one; anything else
// switches the filter off.
void CVideoEncoder::SetClarityMode(int32_t mode) {
  m_nClarityMode = (mode == 1 || mode == 3) ? mode : 0;
}

// Serves reads and writes alike: the codec gets the address of the local value and may overwrite
// it, and the result is whatever stands there afterwards. A read therefore passes 0 as its
// default. It takes no lock itself; once the codec is in use, callers hold m_codecLock.
int32_t CVideoEncoder::CodecParam(int32_t code, int32_t value) {
  if (!m_pEncoder) return 0;
  m_pEncoder->Param(code, &value);
  return value;
}

int32_t CVideoEncoder::CodecFps() {
  if (!m_pEncoder) return 0;
  int32_t value = 0;
  m_pEncoder->Param(kVEncParamGetFps, &value);
  return value & 0xFF;
}

// Derives the codec's share of the total bitrate, leaving room for packet overhead and FEC. The
// result is only stored; EncodeFrame compares it with the codec's own figure and passes it on when
// the GOP position allows.
void CVideoEncoder::ComputeEncBitrate() {
  int32_t f;
  if (m_bFecOutBand) {
    VENC_LOG(4, "ComputeEncBitrate", "m_nFecOutBand %1d, FEC: %d %d %d, BR %d, EncBR %d.",
             m_bFecOutBand ? 1 : 0, m_fec.key.nFecPercent, m_fec.ref.nFecPercent,
             m_fec.pred.nFecPercent, m_nBitrate.load(), m_nEncBitrate);
    f = 1;
  } else {
    f = m_fec.key.nFecPercent;
    // When key frames alone carry FEC, a third of their percentage is charged, as they are a small
    // part of the stream. With 500 kbit/s and 30/0/0, f is 10 and the codec gets 50000 / 113 =
    // 442; with 30/30/30 it gets 50000 / 133 = 375.
    if (f >= 1 && m_fec.ref.nFecPercent == 0 && f >= 6 && m_fec.pred.nFecPercent == 0) f /= 3;
  }
  m_nEncBitrate = static_cast<int32_t>(static_cast<int64_t>(m_nBitrate) * 100 / (103 + f));
  // Hardware encoding replaces the result above and counts only the predicted-frame percentage:
  // 500 kbit/s with 25 percent gives 400 - 10 = 390.
  if (m_bHwEnc) {
    m_nEncBitrate = static_cast<int32_t>(static_cast<int64_t>(m_nBitrate) * 100 /
                                         (100 + m_fec.pred.nFecPercent)) - 10;
  }
  m_fecFlags[kKindKey] = m_fec.key.nFecPercent != 0 ? kVideoFecOn : 0;
  m_fecFlags[kKindRef] = m_fec.ref.nFecPercent != 0 ? kVideoFecOn : 0;
  m_fecFlags[kKindPred] = m_fec.pred.nFecPercent != 0 ? kVideoFecOn : 0;
}

// Converts the GOP duration, held in tenths of a second, into frames: duration 20 at 15 fps gives
// 30000 / 1000 = 30. A product below 1000, such as from a zero rate, falls back to 10, so the GOP
// is at least 1 and can be used as a divisor.
void CVideoEncoder::RecomputeGop(int32_t fps) {
  const int64_t product = static_cast<int64_t>(m_nGopDuration) * fps * 100;
  const int32_t gop = product > 999 ? static_cast<int32_t>(product / 1000) : 10;
  // An unchanged length must leave the counters alone, or each call would force a key frame.
  if (gop == m_nGop) return;
  m_nGop = gop;
  m_uLayerCounter = 0;
  m_uLayerAtKey = 0;
  // Rounding down to a multiple of the new length puts the next frame at position 0, which makes
  // it a key frame: counter 47 with GOP 30 becomes 30.
  m_uFrameCounter -= m_uFrameCounter % static_cast<uint32_t>(m_nGop);
  if (m_pEncoder) {
    // The lock ends with this block because SendGopStructure takes m_codecLock again and the mutex
    // is not recursive. For the same reason no caller may hold it here.
    std::lock_guard<std::mutex> lock(m_codecLock);
    if (m_bHwEnc) CodecParam(kVEncParamKeyInterval, m_nGop);
  }
  SendGopStructure();
}

// The three values describe the layering to the codec. The third equals the layer period
// EncodeFrame uses to choose frame types (2, or 3 in mode 4) and is 0 in modes 2 and 3, which have
// no layers; the two places have to change together.
void CVideoEncoder::GopStructure(int32_t values[3]) const {
  values[0] = kLayeredAll;
  values[1] = m_nGop;
  values[2] = 2;
  if (m_nTemporalMode == 2) {
    values[0] = m_nGop;
    values[1] = 0;
    values[2] = 0;
  } else if (m_nTemporalMode == 3) {
    values[2] = 0;
  } else if (m_nTemporalMode == 4) {
    values[2] = 3;
  }
}

void CVideoEncoder::SendGopStructure() {
  if (!m_pEncoder) return;
  int32_t values[3];
  GopStructure(values);
  std::lock_guard<std::mutex> lock(m_codecLock);
  CodecParam(kVEncParamGop1, values[0]);
  CodecParam(kVEncParamGop2, values[1]);
  CodecParam(kVEncParamGop3, values[2]);
}

bool CVideoEncoder::ValidCodecType(int32_t codecType, const char* function) {
  if (codecType > kEncCodecNull && codecType < kEncCodecTypeMax) return true;
  VENC_LOG(4, function,
           "ERROR. nCodecType <= def_CodeNULL || nCodecType >= def_CodecType_MAX. codec type = %d.",
           codecType);
  return false;
}

// Opens the codec and everything sized by the picture, after closing an earlier session. Returns 1
// only when the codec itself opened. Zero width, height, bitrate or frame rate is replaced by a
// default instead of failing.
int CVideoEncoder::Init(int32_t codecType, int32_t width, int32_t height, int32_t fps,
                        int32_t bitrate, int32_t gopDuration, int32_t maxQp, int32_t minQp,
                        bool hardware, int32_t rcVbvRate, bool fecOutBand) {
  if (!ValidCodecType(codecType, "Init")) return 0;
  if (m_bInit) UnInit();

  m_nCodecType = codecType;
  m_nWidth = width;
  m_nHeight = height;
  m_nFpsReq = fps;
  m_nFpsEnc = fps;
  m_nBitrate = bitrate;
  // Zero keeps the duration already set; other values are held to 10..300, that is 1 to 30
  // seconds.
  if (gopDuration != 0) m_nGopDuration = std::clamp(gopDuration, 10, 300);
  m_nMaxQp = maxQp;
  m_nMinQp = minQp;
  m_bHwEnc = hardware;
  m_nRcVbvRate = rcVbvRate;
  m_bFecOutBand = fecOutBand;
  // Zero never equals a computed length, so RecomputeGop is certain to run through. No codec
  // exists yet, so it only sets the number; the structure is sent after the codec has opened.
  m_nGop = 0;
  RecomputeGop(m_nFpsEnc);
  // All counters start at 0 so that the first frame of the session is a key frame.
  m_uFrameCounter = 0;
  m_uLayerCounter = 0;
  m_uLayerAtKey = 0;
  m_nHintLast = m_nHintCandidate = m_nHintCount = m_nPendingFps = 0;
  m_nLimitInterval = 0;
  m_uLimitDue = 0;
  m_nLimitFps = 0;

  if (!IsEncH264Type(codecType)) {
    VENC_LOG(4, "Init", "Video Encoder Create Fail!");
    return 0;
  }
  // A factory, when set, takes the place of both built-in codecs. It may return null, which the
  // check below turns into a failed Init.
  if (m_codecFactory) {
    m_pEncoder.reset(m_codecFactory(codecType, hardware));
  } else if (hardware) {
    m_pEncoder = std::make_unique<Hd264Enc>();
  } else {
    m_pEncoder = std::make_unique<H264Enc>();
  }
  if (!m_pEncoder) {
    VENC_LOG(4, "Init", "Video Encoder Create Fail!");
    return 0;
  }
  VENC_LOG(4, "Init", "CVideoEncoder::Init H264");

  ComputeEncBitrate();
  if (m_nWidth == 0) {
    VENC_LOG(4, "Init", "Warning! m_nWidth = 0");
    m_nWidth = 320;
  }
  if (m_nHeight == 0) {
    VENC_LOG(4, "Init", "Warning! m_nHeight = 0");
    m_nHeight = 240;
  }
  if (m_nEncBitrate == 0) {
    VENC_LOG(4, "Init", "Warning! m_nEncBitrate = 0");
    m_nEncBitrate = 200;
  }
  if (m_nFpsEnc == 0) {
    VENC_LOG(4, "Init", "Warning! m_nFps_Enc = 0");
    m_nFpsEnc = 10;
  }
  // H.264 quantisers run from 0 to 51. An out-of-range maximum opens up to 51 and an out-of-range
  // minimum to 0, so a bad value removes the limit.
  if (m_nMaxQp < 1 || m_nMaxQp > 51) m_nMaxQp = 51;
  if (m_nMinQp < 0 || m_nMinQp > 51) m_nMinQp = 0;
  if (m_nRcVbvRate < 1 || m_nRcVbvRate > 1000) m_nRcVbvRate = 30;
  // The size after the defaults is kept as the ceiling for adaptive mode, which may shrink the
  // picture later and grow it back up to this size.
  m_nInitWidth = m_nWidth;
  m_nInitHeight = m_nHeight;
  VENC_LOG(4, "Init",
           "CVideoEncoder::Init. m_pEncoder = %d size %dx%d birate %d fps %d,nEncMode=%d,nMaxQp=%d,"
           "nMinQp=%d,nRcVbvRate=%d,nFecOutBand=%d",
           m_pEncoder ? 1 : 0, m_nWidth.load(), m_nHeight.load(), m_nEncBitrate, m_nFpsEnc, m_nTemporalMode,
           m_nMaxQp, m_nMinQp, m_nRcVbvRate, m_bFecOutBand ? 1 : 0);

  int opened = 0;
  {
    std::lock_guard<std::mutex> lock(m_codecLock);
    if (m_bHwEnc) {
      CodecParam(kVEncParamLayered, 0);
      CodecParam(kVEncParamVariableRate, 1);
    }
    int32_t gop[3];
    GopStructure(gop);
    const tagVEncOpenParam p = MakeVEncOpenParam(m_nCodecType, m_nWidth, m_nHeight, m_nEncBitrate,
                                                 m_nFpsEnc, m_nMaxQp, m_nMinQp, gop, m_nRcVbvRate);
    opened = m_pEncoder->Init(&p);
    // Only a hardware failure is remembered; GetHwState then reports -1.
    if (!opened && m_bHwEnc) m_bHwEncError = true;
    CodecParam(kVEncParamFps, m_nFpsEnc);
    CodecParam(kVEncParamBitrate, m_nEncBitrate);
    // The rate the codec reports back replaces the requested one. If it differs from m_nFpsEnc,
    // the first EncodeFrame outside adaptive mode adopts it; a reported 0 is ignored there.
    m_nFpsReq = CodecFps();
    if (m_bHwEnc) CodecParam(kVEncParamKeyInterval, m_nGop);
    m_pEncoder->SetCallback(this, &CVideoEncoder::CodecDoneCallback, 0);
  }
  // Has to stay outside the block above, since it takes m_codecLock itself.
  SendGopStructure();

  // One I420 picture at the encode size: 640x480 needs 460800 bytes. FitPicture writes here
  // without checking the size, so the buffer must follow each change of m_nWidth or m_nHeight.
  m_fitted.assign(static_cast<size_t>(m_nWidth) * m_nHeight * 3 / 2, 0);
  m_packer.Init(static_cast<size_t>(m_nWidth) * m_nHeight);
  m_pAdapt = std::make_unique<CVideoAdaptCtrl>(m_nWidth, m_nHeight, m_nFpsReq);
  m_pMotion = CPictureMotionMeter::Create(m_nWidth, m_nHeight);
  m_pResizer = std::make_unique<CVideoResizer>();
  m_pResizer->Configure(CVideoResizer::kTypeEncoder);

  // On other model codes m_pClarity stays null, and EncodeFrame leaves the filter step out
  // whatever the clarity mode says.
  const int32_t model = CDeviceModel().Code();
  if (model >= 5 && model <= 11) {
    m_pClarity = std::make_unique<CClarityFilter>();
    m_pClarity->Reset(m_nWidth, m_nHeight);
    VENC_LOG(4, "Init", "CVideoEncoder::Init clarity filter ready %dx%d", m_nWidth.load(), m_nHeight.load());
  }
  OpenDumps();

  // Set even when the codec did not open: the return value is then 0, but the object counts as
  // initialised and keeps its codec.
  m_bInit = true;
  VENC_LOG(4, "Init", "CVideoEncoder::Init.Sucess m_bHwEncError= %d", m_bHwEncError ? 1 : 0);
  RestartSendStat();
  return opened;
}

// Changes a running encoder with as little disturbance as possible. A new codec type, size,
// hardware choice or VBV rate needs a full reopen, which starts again with a key frame; the other
// values are applied or stored in place. The result 1 means that a codec object exists, not that
// it opened.
int CVideoEncoder::SetEncParam(int32_t codecType, int32_t width, int32_t height, int32_t fps,
                               int32_t bitrate, int32_t gopDuration, int32_t maxQp, int32_t minQp,
                               bool hardware, int32_t rcVbvRate, bool fecOutBand) {
  if (!ValidCodecType(codecType, "SetEncParam")) return 0;
  if (fecOutBand != m_bFecOutBand) VENC_LOG(4, "SetEncParam", "enc: set m_nFecOutBand to %d", fecOutBand ? 1 : 0);
  if (!m_bInit) {
    Init(codecType, width, height, fps, bitrate, gopDuration, maxQp, minQp, hardware, rcVbvRate,
         fecOutBand);
  } else if (codecType != m_nCodecType || width != m_nWidth || height != m_nHeight ||
             hardware != m_bHwEnc || rcVbvRate != m_nRcVbvRate) {
    UnInit();
    Init(codecType, width, height, fps, bitrate, gopDuration, maxQp, minQp, hardware, rcVbvRate,
         fecOutBand);
  }
  if (!m_pEncoder) return 0;
  m_nCodecType = codecType;
  // Stored ahead of the bitrate check because ComputeEncBitrate reads it.
  m_bFecOutBand = fecOutBand;
  // EncodeFrame picks this up at a key frame or after two seconds in the GOP; in adaptive mode it
  // is the upper limit given to the controller.
  m_nFpsReq = fps;
  if (bitrate != m_nBitrate) {
    m_nBitrate = bitrate;
    ComputeEncBitrate();
  }
  if (minQp != m_nMinQp) {
    m_nMinQp = minQp;
    std::lock_guard<std::mutex> lock(m_codecLock);
    CodecParam(kVEncParamMinQp, minQp);
  }
  if (maxQp != m_nMaxQp) {
    m_nMaxQp = maxQp;
    std::lock_guard<std::mutex> lock(m_codecLock);
    CodecParam(kVEncParamMaxQp, maxQp);
  }
  if (gopDuration != 0) m_nGopDuration = std::clamp(gopDuration, 10, 300);
  RestartSendStat();
  return 1;
}

int CVideoEncoder::UnInit() {
  {
    // The codec is released under the lock so that it can't vanish in the middle of a parameter
    // call made with the lock held.
    std::lock_guard<std::mutex> lock(m_codecLock);
    if (m_pEncoder) {
      m_pEncoder->Uninit();
      m_pEncoder.reset();
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_recordLock);
    // Records of pictures still in the codec are worthless now; left in place, they could be
    // matched to output of the next session, as the encode count is not reset.
    m_records.clear();
  }
  m_fitted.clear();
  m_fitted.shrink_to_fit();
  m_converted.clear();
  m_converted.shrink_to_fit();
  // The pointer may lead into one of the buffers just freed.
  m_pLastFitted = nullptr;
  m_packer.UnInit();
  m_pAdapt.reset();
  m_pClarity.reset();
  m_pMotion.reset();
  if (m_pResizer) {
    m_pResizer->Free();
    m_pResizer.reset();
  }
  m_nCropArea = 0;
  const bool wasInit = m_bInit;
  m_bInit = false;
  m_bFecOutBand = false;
  if (wasInit) VENC_LOG(4, "UnInit", "CVideoEncoder::UnInit.Sucess");
  return 1;
}

// The three percentages alone decide whether anything is stored: with the same percentages the
// call returns 1 at once and the minimum values passed along are not taken. Without a codec it
// returns 0 and keeps nothing.
int CVideoEncoder::SetFecInfo(int32_t keyPercent, int32_t refPercent, int32_t predPercent,
                              int32_t keyMinFec, int32_t refMinFec, int32_t predMinFec,
                              int32_t keyMinSlice, int32_t refMinSlice, int32_t predMinSlice) {
  if (!m_pEncoder) return 0;
  if (keyPercent == m_fec.key.nFecPercent && refPercent == m_fec.ref.nFecPercent &&
      predPercent == m_fec.pred.nFecPercent) {
    return 1;
  }
  m_fec.key.nFecPercent = keyPercent;
  m_fec.ref.nFecPercent = refPercent;
  m_fec.pred.nFecPercent = predPercent;
  m_fec.key.nMinFecPkgNum = keyMinFec;
  m_fec.ref.nMinFecPkgNum = refMinFec;
  m_fec.pred.nMinFecPkgNum = predMinFec;
  m_fec.key.nMinSliceSize = keyMinSlice;
  m_fec.ref.nMinSliceSize = refMinSlice;
  m_fec.pred.nMinSliceSize = predMinSlice;
  ComputeEncBitrate();
  VENC_LOG(4, "SetFecInfo", "m_nIFrameFecPercent[%d] m_nSPFrameFecPercent[%d] m_nPFrameFecPercent[%d]",
           keyPercent, refPercent, predPercent);
  return 1;
}

void CVideoEncoder::SetPkgSize(int32_t keySize, int32_t refSize, int32_t predSize) {
  m_fec.key.nPkgSize = ClampPkgSize(keySize);
  m_fec.ref.nPkgSize = ClampPkgSize(refSize);
  m_fec.pred.nPkgSize = ClampPkgSize(predSize);
}

void CVideoEncoder::SetGopDuration(int32_t duration) {
  const int32_t d = std::clamp(duration, 10, 300);
  if (d == m_nGopDuration) return;
  m_nGopDuration = d;
  RecomputeGop(m_nFpsEnc);
}

// Only notes the wish; EncodeFrame switches where a new GOP can start. Zero means nothing is
// pending, so asking for the current mode cancels an earlier request: in mode 1, a call with 4 and
// then one with 1 changes nothing.
void CVideoEncoder::SetTemporalMode(int32_t mode) {
  if (mode < 1 || mode > 4) mode = 1;
  m_nPendingTemporalMode = mode == m_nTemporalMode ? 0 : mode;
}

// Filters a jittery rate hint: a new rate counts only after three hints that stay within 1 of the
// candidate, of which the lowest is kept. With 15 accepted before, the hints 10, 11, 10 give 10.
// Adaptive mode ignores hints because its controller sets the rate.
void CVideoEncoder::SetFrameRateHint(int32_t fps) {
  if (!m_bInit || m_bAdaptive) return;
  if (std::abs(fps - m_nHintLast) <= 1) return;
  if (std::abs(fps - m_nHintCandidate) > 1) {
    m_nHintCandidate = fps;
    m_nHintCount = 1;
  } else {
    m_nHintCandidate = std::min(m_nHintCandidate, fps);
    ++m_nHintCount;
  }
  if (m_nHintCount >= 3) {
    m_nHintLast = m_nHintCandidate;
    m_nHintCount = 0;
    // A hint can lower the codec's rate below m_nFpsEnc but never raise it above.
    const int32_t rate = std::min(m_nHintCandidate, m_nFpsEnc);
    int32_t current;
    {
      std::lock_guard<std::mutex> lock(m_codecLock);
      current = CodecFps();
    }
    if (rate > 0 && rate != current) m_nPendingFps = rate;
  }
}

// The channel number is added to the event base, so one callback can tell the encoders apart.
void CVideoEncoder::Raise(int32_t base, uint32_t time) {
  if (m_pEvent != nullptr) m_pEvent(m_pUser, base + m_nChannel, time);
}

// Brings a picture to the encode size as I420. The result points to m_fitted, to m_converted or,
// when neither conversion nor scaling is needed, straight to the caller's picture, so it must not
// be written to without checking which one it is.
const uint8_t* CVideoEncoder::FitPicture(const uint8_t* picture, int32_t width, int32_t height) {
  const int32_t W = m_nWidth, H = m_nHeight;
  const size_t inBytes = static_cast<size_t>(width) * height * 3 / 2;
  const uint8_t* src = picture;
  if (m_nSourceFormat == kSourceNV12) {
    if (m_converted.size() != inBytes) m_converted.assign(inBytes, 0);
    uint8_t* y = m_converted.data();
    uint8_t* u = y + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    libyuv::NV12ToI420(picture, width, picture + static_cast<size_t>(width) * height, width, y,
                       width, u, width / 2, v, width / 2, width, height);
    src = m_converted.data();
  }
  const I420View in = ViewOf(src, width, height);
  uint8_t* out = m_fitted.data();
  uint8_t* outU = out + static_cast<size_t>(W) * H;
  uint8_t* outV = outU + static_cast<size_t>(W / 2) * (H / 2);

  if (m_bFitInside) {
    // A picture that already fits keeps its size and is only centred; this mode never enlarges.
    int pw = width, ph = height;
    if (width > W || height > H) {
      // Cross-multiplying compares the aspect ratios without division. A picture wider than the
      // target is limited by width: 1280x720 into 640x480 gives 640x360 with offY 60.
      if (static_cast<int64_t>(width) * H > static_cast<int64_t>(height) * W) {
        pw = W;
        ph = static_cast<int>(static_cast<int64_t>(height) * W / width);
      } else {
        ph = H;
        pw = static_cast<int>(static_cast<int64_t>(width) * H / height);
      }
      // Sizes and offsets stay even because the chroma planes have half the resolution; an odd
      // luma offset would shift colour against brightness.
      pw &= ~1;
      ph &= ~1;
    }
    // Luma 0 with chroma 128 is black, which becomes the border around the picture.
    std::memset(out, 0, static_cast<size_t>(W) * H);
    std::memset(outU, 128, static_cast<size_t>(W / 2) * (H / 2) * 2);
    const int offX = ((W - pw) / 2) & ~1;
    const int offY = ((H - ph) / 2) & ~1;
    // Kept for OnOutput, which puts the offsets into the option block of multi-stream packets.
    m_nFitOffsetX = static_cast<uint16_t>(offX);
    m_nFitOffsetY = static_cast<uint16_t>(offY);
    uint8_t* dstY = out + static_cast<size_t>(offY) * W + offX;
    uint8_t* dstU = outU + static_cast<size_t>(offY / 2) * (W / 2) + offX / 2;
    uint8_t* dstV = outV + static_cast<size_t>(offY / 2) * (W / 2) + offX / 2;
    if (pw == width && ph == height) {
      libyuv::CopyPlane(in.y, in.strideY, dstY, W, pw, ph);
      libyuv::CopyPlane(in.u, in.strideUV, dstU, W / 2, pw / 2, ph / 2);
      libyuv::CopyPlane(in.v, in.strideUV, dstV, W / 2, pw / 2, ph / 2);
    } else {
      libyuv::I420Scale(in.y, in.strideY, in.u, in.strideUV, in.v, in.strideUV, width, height, dstY,
                        W, dstU, W / 2, dstV, W / 2, pw, ph, libyuv::kFilterBilinear);
    }
    return out;
  }
  if (width == W && height == H) return src;

  // Only 16:9 into 4:3 and 4:3 into 16:9 are cropped; other combinations are stretched whole to
  // the encode size.
  int cutX = 0, cutY = 0, cutW = width, cutH = height;
  if (H == 368 || width % height == W % H) {
    // Nothing is cut.
  } else if (9 * width == 16 * height && 3 * W == 4 * H) {
    // Cuts the sides: 1280x720 for a 640x480 target keeps 960 columns starting at 160.
    cutW = (height * 4 / 3) & ~1;
    cutX = ((width - cutW) / 2) & ~1;
    const int64_t area = static_cast<int64_t>(width) * height;
    // The input area is remembered so that the message appears when the source size changes and
    // not for each frame.
    if (area != m_nCropArea) {
      VENC_LOG(4, "FitPicture", m_nCropArea == 0
                                    ? "--1-- the Resolution from 16:9 to 4:3, cutWidth = %d, cutHeight = %d"
                                    : "--2-- the Resolution from 16:9 to 4:3, cutWidth = %d, cutHeight = %d",
               cutW, cutH);
      m_nCropArea = area;
    }
  } else if (3 * width == 4 * height && 9 * W == 16 * H) {
    // Cuts top and bottom: 640x480 for a 640x360 target drops 60 rows at each end and keeps 360.
    cutY = (width * 3 / 32) & ~1;
    cutH = height - 2 * cutY;
  }
  // Here (480 - 368) / 2 = 56 rows fall away at the top and at the bottom, so a plain copy
  // replaces the scaler.
  if (width == 640 && height == 480 && W == 640 && H == 368) {
    // The centre rows, copied as they are.
    const I420View c = OffsetView(in, 0, 56);
    libyuv::CopyPlane(c.y, c.strideY, out, W, W, H);
    libyuv::CopyPlane(c.u, c.strideUV, outU, W / 2, W / 2, H / 2);
    libyuv::CopyPlane(c.v, c.strideUV, outV, W / 2, W / 2, H / 2);
    return out;
  }
  const I420View c = OffsetView(in, cutX, cutY);
  libyuv::I420Scale(c.y, c.strideY, c.u, c.strideUV, c.v, c.strideUV, cutW, cutH, out, W, outU,
                    W / 2, outV, W / 2, W, H, libyuv::kFilterBilinear);
  return out;
}

// Returns 1 when the codec took the picture, and also when it chose to skip it; 0 when not
// initialised, dropped by the rate limiter, given invalid input or refused by the codec. The GOP,
// layer and index counters have no lock, so calls must not overlap with each other or with a
// setter that ends in RecomputeGop.
int CVideoEncoder::EncodeFrame(uint8_t rotation, const uint8_t* picture, int32_t width,
                               int32_t height, uint32_t captureTime, int32_t encodeMode) {
  if (!m_bInit || !m_pEncoder) return 0;
  const uint32_t gop = static_cast<uint32_t>(std::max(m_nGop, 1));
  const uint32_t p = m_uFrameCounter % gop;
  // These two gates space out codec changes. At 15 fps with a GOP of 45, halfSecond holds at
  // position 0 and from 7 on, twoSecond at 0 and from 30 on. In a GOP of 30 frames only the key
  // frame opens twoSecond.
  const bool halfSecond = p == 0 || static_cast<int32_t>(p) >= m_nFpsEnc / 2;
  const bool twoSecond = p == 0 || static_cast<int32_t>(p) >= 2 * m_nFpsEnc;

  float complexity = 0.0f;
  if (m_bAdaptive && m_pAdapt && picture != nullptr && width > 0 && height > 0) {
    float motion = 0.0f;
    if (m_pMotion) {
      // The meter reads the luma plane, the same in both input formats.
      complexity = static_cast<float>(m_pMotion->Measure(picture, width, height));
      motion = m_pMotion->MotionValue();
    }
    // The controller may choose no size above the one given to Init or above the captured picture.
    m_pAdapt->SetMaxSize(std::min(m_nInitWidth, width), std::min(m_nInitHeight, height));
    m_pAdapt->SetMaxFps(m_nFpsReq);
    // Starts out with the current values, so a decision left untouched means no change.
    tagVideoAdaptDecision d{m_nWidth, m_nHeight, m_nFpsEnc};
    m_pAdapt->Step(complexity, width, height, m_nEncBitrate * 1000, &d, twoSecond, captureTime,
                   motion);
    if ((d.nWidth != m_nWidth || d.nHeight != m_nHeight) && d.nWidth > 0 && d.nHeight > 0) {
      {
        std::lock_guard<std::mutex> lock(m_codecLock);
        int32_t size[2] = {d.nWidth, d.nHeight};
        m_pEncoder->Param(kVEncParamSize, size);
        CodecParam(kVEncParamFps, d.nFps);
      }
      m_nWidth = d.nWidth;
      m_nHeight = d.nHeight;
      // The buffer has to match the new size before FitPicture runs below.
      m_fitted.assign(static_cast<size_t>(m_nWidth) * m_nHeight * 3 / 2, 0);
      if (d.nFps > 0) m_nFpsEnc = d.nFps;
      RecomputeGop(m_nFpsEnc);
      // The codec can't predict across a size change, so the next picture must be a key frame.
      // RecomputeGop alone does not ensure this, as it returns early when the length stays the
      // same.
      m_uFrameCounter = 0;
      m_uLayerCounter = 0;
      m_uLayerAtKey = 0;
    } else if (d.nFps != m_nFpsEnc && d.nFps > 0 && twoSecond) {
      {
        std::lock_guard<std::mutex> lock(m_codecLock);
        CodecParam(kVEncParamFps, d.nFps);
      }
      m_nFpsEnc = d.nFps;
      RecomputeGop(m_nFpsEnc);
    }
  }

  {
    std::lock_guard<std::mutex> lock(m_codecLock);
    const int32_t codecBitrate = CodecParam(kVEncParamGetBitrate, 0);
    // A lower bitrate is passed on after half a second to relieve the network quickly; a higher
    // one waits for twoSecond. At 15 fps a drop from 442 to 300 takes effect at position 7, a rise
    // only at 30 or at the next key frame.
    if ((m_nEncBitrate != codecBitrate && twoSecond) ||
        (m_nEncBitrate < codecBitrate && halfSecond)) {
      VENC_LOG(5, "EncodeFrame", "CVideoEncoder::EncodeFrame param encbitrate:%d bitrate:%d ",
               m_nEncBitrate, codecBitrate);
      CodecParam(kVEncParamBitrate, m_nEncBitrate);
    }
  }

  if (!m_bAdaptive && twoSecond && m_nPendingFps != 0) {
    int32_t current;
    {
      std::lock_guard<std::mutex> lock(m_codecLock);
      current = CodecFps();
      if (m_nPendingFps != current) CodecParam(kVEncParamFps, m_nPendingFps);
    }
    // The hint changes the codec's rate and the GOP length but not m_nFpsEnc, so the limiter below
    // still works with the higher rate.
    if (m_nPendingFps != current) RecomputeGop(m_nPendingFps);
    m_nPendingFps = 0;
  }

  if (!m_bAdaptive && twoSecond && m_nFpsReq != m_nFpsEnc && m_nFpsReq > 0) {
    m_nFpsEnc = m_nFpsReq;
    {
      std::lock_guard<std::mutex> lock(m_codecLock);
      CodecParam(kVEncParamFps, m_nFpsEnc);
    }
    RecomputeGop(m_nFpsEnc);
    if (m_uEncodeCount == 0) m_uFrameCounter = 0;
    // Forgets the accepted hint, which belonged to the old rate; the same value may then be
    // accepted again.
    m_nHintLast = 0;
  }

  // Drops pictures that come faster than the encode rate. At 15 fps the interval is 66 ms: after a
  // frame at 1000 the next is due at 1066, so 1033 is dropped and 1070 passes. This happens before
  // any counter moves, so dropped pictures take no place in the GOP.
  if (m_nFpsEnc > 0) {
    const int32_t late = EncTickDiff(captureTime, m_uLimitDue);
    if (std::abs(late) <= 5000) {
      // A new rate or a gap of 500 ms or more restarts the schedule at this picture; otherwise a
      // burst would be let through to catch up.
      if (m_nLimitFps != m_nFpsEnc || late >= 500) {
        m_nLimitInterval = 1000 / m_nFpsEnc;
        m_nLimitFps = m_nFpsEnc;
        m_uLimitDue = captureTime;
      } else if (late < 0) {
        return 0;
      }
      // Counts from the due time and not from the arrival, so small delays don't add up: after the
      // frame at 1070 the next is due at 1132, not 1136.
      m_uLimitDue += static_cast<uint32_t>(m_nLimitInterval);
    } else {
      // A jump of more than five seconds either way counts as a new clock and the schedule starts
      // over.
      m_nLimitInterval = 1000 / m_nFpsEnc;
      m_nLimitFps = m_nFpsEnc;
      m_uLimitDue = captureTime + static_cast<uint32_t>(m_nLimitInterval);
    }
  }

  if (twoSecond && m_nPendingTemporalMode != 0) {
    m_nTemporalMode = m_nPendingTemporalMode;
    m_nPendingTemporalMode = 0;
    m_uLayerCounter = 0;
    m_uLayerAtKey = 0;
    // The new layering has to begin with a key frame, so the counter goes back to the start of a
    // GOP.
    m_uFrameCounter -= m_uFrameCounter % static_cast<uint32_t>(std::max(m_nGop, 1));
    SendGopStructure();
  }

  if (picture == nullptr || width <= 0 || height <= 0) {
    VENC_LOG(4, "EncodeFrame", "CVideoEncoder::EncodeFrame param invalid");
    return 0;
  }
  if (m_nWidth <= 0 || m_nHeight <= 0) {
    VENC_LOG(4, "EncodeFrame", "CVideoEncoder::EncodeFrame param invalid ***");
    return 0;
  }

  const uint8_t* fitted = FitPicture(picture, width, height);
  if (fitted == nullptr) return 1;

  Record rec;
  rec.nRotation = rotation;
  // Kept so that a skipped key frame can give its GOP number back.
  const uint8_t savedGopIndex = m_nGopIndex;
  // Worked out afresh because the steps above may have changed both the counter and the GOP length
  // since p was taken.
  const uint32_t position = m_uFrameCounter % static_cast<uint32_t>(std::max(m_nGop, 1));
  if (position == 0) {
    rec.nFrameType = kVideoFrameKey;
    m_nGopIndex = static_cast<uint8_t>(m_nGopIndex + 1);
    // The number skips 0 when it wraps: 255 is followed by 1.
    if (m_nGopIndex == 0) m_nGopIndex = 1;
    m_nFrameIndex = 0;
    m_uLayerAtKey = m_uLayerCounter;
    rec.nFecFlag = m_fecFlags[kKindKey];
  } else if (m_nTemporalMode == 2 || m_nTemporalMode == 3) {
    rec.nFrameType = kVideoFramePredicted;
    rec.nFecFlag = m_fecFlags[kKindPred];
  } else {
    // Distance from the key frame, which itself is 0. With period 2 the frames after it run top
    // layer, reference, top layer, reference; with period 3 two top-layer frames come before each
    // reference.
    const uint32_t layerPos = m_uLayerCounter - m_uLayerAtKey;
    const uint32_t period = m_nTemporalMode == 4 ? 3 : 2;
    if (layerPos % period == 0) {
      rec.nFrameType = kVideoFrameReference;
      rec.nFecFlag = m_fecFlags[kKindRef];
    } else {
      rec.nFrameType = kVideoFrameTopLayer;
      rec.nFecFlag = m_fecFlags[kKindPred];
    }
  }
  rec.nGopIndex = m_nGopIndex;
  rec.nFrameIndex = m_nFrameIndex;
  ++m_uLayerCounter;
  ++m_uFrameCounter;

  if (encodeMode == 2) {
    rec.nStreamType = kVideoStreamSub;
  } else if (m_bMultiStream && m_nWidth < 320 && m_nHeight < 240) {
    rec.nStreamType = kVideoStreamSmall;
  } else {
    rec.nStreamType = kVideoStreamMain;
  }
  rec.uEncodeCount = m_uEncodeCount;
  rec.uCaptureTime = captureTime;
  {
    std::lock_guard<std::mutex> lock(m_recordLock);
    // Queued before Process because the output may arrive before that call returns, and OnOutput
    // discards output without a record.
    m_records.push_back(rec);
  }

  m_nClarityResult = 0;
  if (!m_bMultiStream) {
    if (m_nClarityAuto == 1) m_nClarityMode = 1;
    if (m_pClarity && (m_nClarityMode == 1 || m_nClarityMode == 3)) {
      if (fitted != m_fitted.data()) {
        // The filter works in place: never on the caller's picture.
        std::memcpy(m_fitted.data(), fitted, m_fitted.size());
        fitted = m_fitted.data();
      }
      m_pClarity->Reset(m_nWidth, m_nHeight);
      m_pClarity->SetParams(static_cast<unsigned>(m_nClarityGrade), m_fLastQp);
      m_pClarity->SetBrightnessWeight(0.7f);
      uint8_t* luma = m_fitted.data();
      const int ok = m_nClarityMode == 3 ? m_pClarity->ProcessAdaptive(luma) : m_pClarity->Process(luma);
      m_nClarityResult = ok ? m_nClarityMode : 0;
    }
  }
  m_pLastFitted = fitted;

  Raise(kEventToCodec, captureTime);
  const int32_t bytes = m_nWidth * m_nHeight * 3 / 2;
  if (m_pYuvFile != nullptr) std::fwrite(fitted, 1, static_cast<size_t>(bytes), m_pYuvFile);

  int32_t skip = 0;
  {
    // A codec that calls back from inside Process makes OnOutput take m_recordLock while this lock
    // is held. Code holding m_recordLock must therefore never ask for m_codecLock.
    std::lock_guard<std::mutex> lock(m_codecLock);
    CodecParam(kVEncParamFrameType, rec.nFrameType);
    if (!m_pEncoder->Process(fitted, bytes, m_uEncodeCount, rec.nFrameType)) {
      if (m_bHwEnc) m_bHwEncError = true;
      // The record stays queued; the count moves on so that the next
      // frame's output finds this record older than its own and drops it,
      // instead of sending the next frame under this one's header.
      ++m_uEncodeCount;
      VENC_LOG(4, "EncodeFrame",
               "CVideoEncoder::EncodeFrame !m_pEncoder->DoCodec nEncWidth[%u] nEncHeight[%u] m_bHwEnc[%d]",
               static_cast<unsigned>(m_nWidth), static_cast<unsigned>(m_nHeight), m_bHwEnc ? 1 : 0);
      return 0;
    }
    skip = CodecParam(kVEncParamGetSkip, 0);
  }
  if (m_bAdaptive && m_pAdapt && rec.nFrameType != kVideoFrameKey) {
    // Relates the complexity of this picture to the size in bits and the quantiser of the latest
    // output. Key frames are left out, as their size says little about predicted ones.
    m_pAdapt->UpdateModel(complexity, m_nLastLength * 8, static_cast<int32_t>(m_fLastQp));
  }
  if (skip == 0) {
    ++m_uEncodeCount;
    ++m_nFrameIndex;
    return 1;
  }
  // The codec dropped the picture, so its bookkeeping is undone. A skipped key frame gives its
  // position back and the next picture becomes the key frame; other frames keep the position used,
  // so the GOP does not get longer.
  if (rec.nFrameType == kVideoFrameKey) --m_uFrameCounter;
  VENC_LOG(4, "EncodeFrame", "CVideoEncoder skip nEncWidth[%u] nEncHeight[%u] m_nEncSkipFrame[%d]",
           static_cast<unsigned>(m_nWidth), static_cast<unsigned>(m_nHeight), skip);
  {
    std::lock_guard<std::mutex> lock(m_recordLock);
    // The newest record belongs to the skipped picture. m_uEncodeCount was not advanced, so the
    // next picture uses the same count.
    if (!m_records.empty()) m_records.pop_back();
  }
  m_nGopIndex = savedGopIndex;
  // The next picture takes over the layer place: after a skipped reference frame comes another
  // reference frame.
  --m_uLayerCounter;
  return 1;
}

void CVideoEncoder::CodecDoneCallback(void* owner, const uint8_t* data, int32_t length,
                                      uint32_t count, float qp) {
  if (owner != nullptr) static_cast<CVideoEncoder*>(owner)->OnOutput(data, length, count, qp);
}

// Takes one result from the codec, finds the header data stored for it and sends the packets. In
// hardware mode it takes m_codecLock, which EncodeFrame holds during Process, so a hardware codec
// has to deliver from another thread.
void CVideoEncoder::OnOutput(const uint8_t* data, int32_t length, uint32_t count, float qp) {
  if (data == nullptr || length <= 0) {
    std::lock_guard<std::mutex> lock(m_recordLock);
    // An empty result still stands for one picture, so the oldest record goes with it.
    if (!m_records.empty()) m_records.pop_front();
    return;
  }
  Record rec;
  {
    std::lock_guard<std::mutex> lock(m_recordLock);
    bool taken = false;
    // Discards records older than the count and stops at the match: with 7, 8, 9 queued and count
    // 8, 7 and 8 are removed, 8 is used and 9 stays. Without an exact match the newest older
    // record is used; if all queued ones are ahead, the output is dropped.
    while (!m_records.empty()) {
      const Record& front = m_records.front();
      // Counts wrap; compare by distance.
      const int32_t ahead = static_cast<int32_t>(front.uEncodeCount - count);
      if (ahead > 0) {
        if (!taken) return;  // stale output
        break;
      }
      rec = front;
      taken = true;
      m_records.pop_front();
      if (ahead == 0) break;
    }
    if (!taken) return;
  }
  Raise(kEventFromCodec, rec.uCaptureTime);
  if (m_p264File != nullptr) std::fwrite(data, 1, static_cast<size_t>(length), m_p264File);

  {
    std::lock_guard<std::mutex> lock(m_sendStatLock);
    m_pSendStat->Add(static_cast<uint32_t>(length));
  }
  // EncodeFrame reads these two for the adaptive model and the clarity filter of later pictures.
  m_nLastLength = length;
  m_fLastQp = qp;

  // A hardware codec decides type and numbering itself, so its answers replace the planned ones.
  // This must come before the packet header, reference index and quality are filled in, as they
  // depend on the final type.
  if (m_bHwEnc) {
    int32_t type, gopIndex, frameIndex;
    {
      std::lock_guard<std::mutex> lock(m_codecLock);
      type = CodecParam(kVEncParamGetFrameType, 0);
      gopIndex = CodecParam(kVEncParamGetGopIndex, 0);
      frameIndex = CodecParam(kVEncParamGetFrameIndex, 0);
    }
    rec.nFrameType = static_cast<uint8_t>(type);
    rec.nGopIndex = static_cast<uint8_t>(gopIndex);
    rec.nFrameIndex = static_cast<uint8_t>(frameIndex);
    if (type == kVideoFramePredicted) {
      // Predicted frames go out marked as reference frames but keep the FEC flag of predicted
      // ones.
      rec.nFrameType = kVideoFrameReference;
      rec.nFecFlag = m_fecFlags[kKindPred];
    } else if (type == kVideoFrameKey) {
      rec.nFecFlag = m_fecFlags[kKindKey];
    } else {
      rec.nFecFlag = 0;
    }
  }
  if (rec.nFrameType == kVideoFrameKey) {
    VENC_LOG(4, "OnOutput", "After encode nGopIndex:%d nFrameType:%d nFrameIndex:%d nEncodeIndex %d ",
             rec.nGopIndex, rec.nFrameType, rec.nFrameIndex, static_cast<int>(count));
  }

  tagVideoPackFrame frame;
  frame.pData = data;
  frame.nLength = length;
  frame.nStreamType = rec.nStreamType;
  frame.nFrameType = rec.nFrameType;
  frame.nFecFlag = rec.nFecFlag;
  frame.nFrameIndex = rec.nFrameIndex;
  frame.nGopIndex = rec.nGopIndex;
  frame.nRotation = rec.nRotation;
  frame.nCodecType = static_cast<uint8_t>(m_nCodecType);
  frame.uCaptureTime = rec.uCaptureTime;
  // The hardware variant needs this packer instance, while the software variant works from type,
  // index and temporal mode alone.
  frame.nRefFrameIndex =
      m_bHwEnc ? m_packer.HardwareRefFrameIndex(rec.nFrameType, rec.nFrameIndex)
               : CVideoRTPPacker::SoftwareRefFrameIndex(rec.nFrameType, rec.nFrameIndex, m_nTemporalMode);

  const uint32_t quality = VideoQualityFromQp(m_nCodecType, rec.nFrameType, static_cast<int>(qp),
                                              length, m_nFpsEnc, m_nWidth, m_nHeight);
  int packets;
  // Multi-stream packets carry the quality only inside the optional block, together with the fit
  // offsets; single-stream packets get it directly in one or two bytes.
  if (m_bMultiStream) {
    uint8_t block[CVideoRTPPacker::kMaxOptionBlock];
    int blockLength = 0;
    if (m_bOptionBlock) {
      blockLength = CVideoRTPPacker::BuildOptionBlock(m_bFitInside, m_nFitOffsetX, m_nFitOffsetY,
                                                      static_cast<uint8_t>(QualityFirst(quality)), block);
    }
    packets = m_packer.MultiPackRTPEx(frame, m_fec, m_bOptionBlock ? block : nullptr, blockLength);
  } else {
    packets = m_packer.PackRTPEx(frame, m_fec, quality, m_bTwoByteQuality);
  }
  if (packets <= 0 || m_pSink == nullptr) return;
  m_pSink(m_pUser, m_packer.Area(), packets, rec.uCaptureTime);
  // The repeat hands over the same packed bytes, not a second packing, so both copies are
  // identical.
  if (m_packer.SendTwice()) m_pSink(m_pUser, m_packer.Area(), packets, rec.uCaptureTime);
}

// Code 3 asks the codec and can be lower than the configured rate after a hint. Code 4 is the
// total bitrate including the FEC share, not what the codec is given. Zero also stands for an
// unknown code or an encoder that is not initialised.
int32_t CVideoEncoder::GetParam(int32_t code) {
  if (!m_bInit) return 0;
  switch (code) {
    case 0: return m_nCodecType;
    case 1: return m_nWidth;
    case 2: return m_nHeight;
    case 3: {
      std::lock_guard<std::mutex> lock(m_codecLock);
      return CodecFps();
    }
    case 4: return m_nBitrate;
    case 5: return m_nGopDuration;
    default: return 0;
  }
}

uint32_t CVideoEncoder::GetSendBitrate() {
  std::lock_guard<std::mutex> lock(m_sendStatLock);
  return m_pSendStat->GetByteRate(8) / 1000;
}

void CVideoEncoder::RestartSendStat() {
  // Built before the lock is taken, so that OnOutput waits only for the exchange.
  auto fresh = std::make_unique<CIntervalStat>(1);
  std::lock_guard<std::mutex> lock(m_sendStatLock);
  m_pSendStat = std::move(fresh);
}

// The error is tested first, so a failed hardware encoder reports -1 whatever its codec type;
// otherwise 1 means hardware and 0 software or type 6.
int32_t CVideoEncoder::GetHwState() const {
  if (m_bHwEnc && m_bHwEncError) return -1;
  if (m_nCodecType == kEncCodecHevc) return 0;
  return m_bHwEnc ? 1 : 0;
}

// Grades the sent bitrate against the codec's target: 1 is more than 10 percent below, 2 at or up
// to 10 percent below, 3 up to 10 percent above, 4 beyond that. For a target of 400, 359 gives 1,
// 360 gives 2, 440 gives 3 and 441 gives 4. Zero means there is no working hardware encoder to
// grade.
int32_t CVideoEncoder::GetHwRateClass() {
  if (!m_bHwEnc || m_bHwEncError || !m_pEncoder || m_nCodecType == kEncCodecHevc) return 0;
  // Read before m_codecLock is taken, so the two locks are not nested here.
  const int64_t a = GetSendBitrate();
  int64_t b;
  {
    std::lock_guard<std::mutex> lock(m_codecLock);
    b = CodecParam(kVEncParamGetBitrate, 0);
  }
  if (a > b) return (a - b) * 10 <= b ? 3 : 4;
  return (b - a) * 10 <= b ? 2 : 1;
}

size_t CVideoEncoder::PendingRecords() {
  std::lock_guard<std::mutex> lock(m_recordLock);
  return m_records.size();
}

void CVideoEncoder::OpenDumps() {
  ReadDebugSwitches(&m_nDumpYuv, &m_nDump264);
  if (m_nDumpYuv == 0 && m_nDump264 == 0) return;
  std::string dir = LogWriter::GetInstance()->GetDir();
  if (dir.empty()) {
    char buffer[256] = {0};
    LogWriter::GetInstance()->GetLogDir(buffer);
    // The length is bounded by the buffer, so a directory name that fills it without a terminator
    // is not read past the end.
    dir.assign(buffer, strnlen(buffer, sizeof buffer));
  }
  char path[512];
  // A file left open by an earlier Init is kept and written on. The object's address in the name
  // keeps encoders that exist at the same time from sharing a file.
  if (m_nDumpYuv != 0 && m_pYuvFile == nullptr) {
    std::snprintf(path, sizeof path, "%s/encode_%p.yuv", dir.c_str(), static_cast<void*>(this));
    m_pYuvFile = std::fopen(path, "wb");
    VENC_LOG(4, "OpenDumps", " EncoderFrame open m_bOpen =%d", m_pYuvFile != nullptr ? 1 : 0);
  }
  if (m_nDump264 != 0 && m_p264File == nullptr) {
    std::snprintf(path, sizeof path, "%s/encode_%p.264", dir.c_str(), static_cast<void*>(this));
    m_p264File = std::fopen(path, "wb");
    VENC_LOG(4, "OpenDumps", " EncoderFrame open m_bOpen =%d", m_p264File != nullptr ? 1 : 0);
  }
}

void CVideoEncoder::CloseDumps() {
  if (m_pYuvFile != nullptr) std::fclose(m_pYuvFile);
  if (m_p264File != nullptr) std::fclose(m_p264File);
  // Cleared because EncodeFrame, OnOutput and OpenDumps take a non-null pointer as an open file.
  m_pYuvFile = nullptr;
  m_p264File = nullptr;
}
