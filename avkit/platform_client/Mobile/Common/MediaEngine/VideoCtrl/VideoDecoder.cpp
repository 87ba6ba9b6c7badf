/*
 * Takes compressed frames in, runs them through one codec and hands the resulting pictures,
 * cropped where the sender added borders, to the owner's callback. DecodeFrame checks each frame
 * against the indices of the last decoded ones, queues its attributes under a counter and calls
 * the codec's Process. The codec answers through fCodecDoneCallback with that counter, and
 * CodecDoneCallback uses it to find the queued attributes again. Init must have made a codec ready
 * before frames are accepted. The picture size reported by DecodeFrame is the one
 * CodecDoneCallback last stored, so it can lag behind the stream.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder.h"

#include <algorithm>
#include <cstring>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/FramePkg.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264HeaderReader.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H264SpsSize.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/H265Dec.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hd264Dec.h"

namespace videodecoder_detail {

constexpr const char* kDecSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder";
constexpr const char* kDecModule = "VideoDec";

constexpr const char* kNoDecoder = "CHN:%d Codec:%d m_pDecoder NULL ";
constexpr const char* kNotInit = "CHN:%d DecodeFrame !m_bIsInit";
constexpr const char* kParamInvalid =
    " CHN:%d CVideoDecoder::DecodeFrame param invalid pcData[%u] nDataLen[%u] ppcYV12[%u] "
    "pnWidth[%u] pnHeight[%u]";
constexpr const char* kNoCodec = "CHN:%d DecodeFrame !m_pDecoder";
// The arguments in DecodeFrame match these placeholders by position, so a change here needs the
// same change in the call.
constexpr const char* kCannotDecode =
    "WARNING!!! it can not be decode. nFrameType = %d, bCanDecode = %d, m_enDataType = %d, "
    "nGOPIndex = %d, nRefFrameIndex = %d, m_nLastGOPIndex = %d, m_nLastFrameIndex = %d, "
    "m_nLastIFrameIndex = %d, m_nLastSPFrameIndex = %d, m_nLastGFFrameIndex = %d";
constexpr const char* kDecodeError =
    "[Tamo dec] ERROR!!! Decode Error. nFrameType = %d, bCanDecode = %d, m_enDataType = %d, "
    "nGOPIndex = %d, nRefFrameIndex = %d, m_nLastGOPIndex = %d, m_nLastFrameIndex = %d, "
    "m_nLastIFrameIndex = %d, m_nLastSPFrameIndex = %d, m_nLastGFFrameIndex = %d m_bHwDec %d";
constexpr const char* kSwitchSoft =
    "[Tamo dec] CVideoDecoder: Switch to soft decoder nChangeForSize[%d] m_bSwitchSwDec= [%d] "
    "m_bEnterBackground[%d]";
constexpr const char* kTooLong =
    "CVideoDecoder::fCodecDoneCallback.ERROR!!! nDataLen > ENC_MAX_WIDTH*ENC_MAX_HEIGHT*3/2. "
    "nDataLen = %d";
constexpr const char* kSizeOverflow = "ERROR!!! width or height overflow. width = %d, height = %d.";
constexpr const char* kHwState = "CVideoDecoder::GetHwState nhwState[%d]";
constexpr const char* kSetHwDec = "CVideoDecoder::SetHwDecFlag bHwDec[%u] outMode[%d]";

constexpr int32_t kCodecNone = 2;
constexpr int32_t kCodecHevc = 6;
constexpr int32_t kStartWidth = 320;
constexpr int32_t kStartHeight = 240;
// A decoded size outside 1 to these limits is refused in CodecDoneCallback. An I420 picture of
// exactly 1920 x 1200 is 3456000 bytes, which equals kMaxPictureBytes.
constexpr int32_t kMaxWidth = 1920;
constexpr int32_t kMaxHeight = 1200;
constexpr uint8_t kNalSps = 7;
// Option item whose first four value bytes are the x and y offsets, each 16 bits with the high
// byte first.
constexpr uint8_t kItemOffsets = 1;
// First trailer byte when the trailer carries the offsets: x is then in bytes 2 and 3, y in bytes
// 4 and 5.
constexpr uint8_t kTrailerOffsets = 4;

inline bool isH264(int32_t codecType) { return codecType >= 3 && codecType <= 5; }

// The bytes 0x01 0x40 give 320.
inline uint16_t readBe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Offset of the first start code (two zero bytes and 0x01) at or after
// `from`, or -1.
int findStartCode(const uint8_t* data, int32_t length, int32_t from) {
  // The bound keeps data[i + 2] inside the buffer, so a length below 3 answers -1. For 00 00 00 01
  // 67 the answer is 1, not 0, and adding 3 lands on the 67, which makes three-byte and four-byte
  // start codes alike to the caller.
  for (int32_t i = from; i + 2 < length; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
  }
  return -1;
}

}  // namespace videodecoder_detail

using namespace videodecoder_detail;

CVideoDecoder::CVideoDecoder() : m_pHeaders(std::make_unique<H264HeaderReader>()) {}

CVideoDecoder::~CVideoDecoder() {
  if (m_bIsInit) UnInit();
}

// The size set here is a placeholder until the codec reports the real one. The codec's own Init
// result goes into m_bIsInit, and DecodeFrame refuses frames while that is false.
void CVideoDecoder::PrepareCodec() {
  m_nPicWidth = kStartWidth;
  m_nPicHeight = kStartHeight;
  tagVDecInitParam param;
  param.nWidth = kStartWidth;
  param.nHeight = kStartHeight;
  m_bIsInit = m_pDecoder->Init(&param) != 0;
  int32_t off = 0;
  m_pDecoder->Param(kVDecParamDescriptor, &off);
  m_pDecoder->SetCallback(this, &CVideoDecoder::fCodecDoneCallback, 0);
}

// The answer 1 means that a codec object exists; whether the codec itself started is told by
// IsInit().
int CVideoDecoder::Init(int32_t codecType, int32_t channel) {
  m_nChannel = channel;
  {
    std::lock_guard<std::mutex> lock(m_codecLock);
    if (isH264(codecType)) {
      // The flag is read when the codec is created, so a later SetHwDecFlag does not replace a
      // running codec by itself.
      if (m_bHwDec) {
        m_pDecoder = std::make_unique<Hd264Dec>();
      } else {
        m_pDecoder = std::make_unique<H264Dec>();
      }
    } else if (codecType == kCodecHevc) {
      m_pDecoder = std::make_unique<H265Dec>();
    }
    if (!m_pDecoder) {
      LogWriter::Print(LogWriter::Instance(), 4, kDecModule, kDecSource, __LINE__, "Init", kNoDecoder,
                       channel, codecType);
      return 0;
    }
    PrepareCodec();
    m_nCodecType = codecType;
    m_uCounter = 0;
    m_bHwFailed = false;
  }
  m_pHeaders->Reset();
  return 1;
}

void CVideoDecoder::UnInit() {
  if (!m_bIsInit) return;
  {
    // The codec goes before the queue is emptied, so a picture delivered during its deletion still
    // finds its entry. The two locks are taken one after the other, not nested.
    std::lock_guard<std::mutex> lock(m_codecLock);
    m_pDecoder.reset();
  }
  {
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_pending.clear();
  }
  m_pHeaders->Reset();
  m_bIsInit = false;
}

size_t CVideoDecoder::PendingCount() {
  std::lock_guard<std::mutex> lock(m_queueLock);
  return m_pending.size();
}

void CVideoDecoder::SetDecodeCallback(void* owner, VideoDecPictureFn picture,
                                      VideoDecBufferFn buffer) {
  m_pOwner = owner;
  m_fPicture = picture;
  m_fBuffer = buffer;
}

void CVideoDecoder::SetHwDecFlag(bool allowed, int32_t outMode) {
  if (allowed != m_bHwDec || outMode != m_nOutMode) {
    LogWriter::Print(LogWriter::Instance(), 4, kDecModule, kDecSource, __LINE__, "SetHwDecFlag",
                     kSetHwDec, static_cast<unsigned>(allowed), outMode);
  }
  m_bHwDec = allowed;
  m_nOutMode = outMode;
}

// HEVC answers 0 before the failure flag is looked at. A recorded hardware failure keeps answering
// -1 after the switch to the software decoder, until Init clears it.
int CVideoDecoder::GetHwState() {
  if (m_nCodecType == kCodecHevc) return 0;
  if (m_bHwFailed) return -1;
  int state = 0;
  {
    std::lock_guard<std::mutex> lock(m_codecLock);
    if (m_pDecoder) state = m_pDecoder->Param(kVDecParamHwState, nullptr);
  }
  LogWriter::Print(LogWriter::Instance(), 4, kDecModule, kDecSource, __LINE__, "GetHwState", kHwState,
                   state);
  return state;
}

void CVideoDecoder::SetDataType(int32_t type) {
  // Other values leave the type unchanged. In this code the type goes into the log lines and does
  // not steer decoding.
  if (type == 1 || type == 2) m_enDataType = type;
}

bool CVideoDecoder::CanDecode(int32_t g, int32_t frameType, int32_t r) const {
  // Every codec this controller creates goes through the same table.
  if (m_nCodecType < kCodecNone || m_nCodecType > kCodecHevc) return false;
  const bool sameGop = g == m_nLastGOPIndex;
  switch (frameType) {
    case 0:
      return true;
    case 1:
      return sameGop && r == m_nLastFrameIndex;
    case 2:
      return sameGop && (r == m_nLastFrameIndex || r == m_nLastSPFrameIndex ||
                         r == m_nLastIFrameIndex || r == m_nLastGFFrameIndex);
    case 3:
      return sameGop &&
             (r == m_nLastIFrameIndex || r == m_nLastGFFrameIndex || r == m_nLastSPFrameIndex);
    case 4:
      // The one type that steps into the next GOP without a type 0 frame. The step must be exactly
      // one, so a lost GOP in between makes the frame undecodable.
      return g == m_nLastGOPIndex + 1 && (r == m_nLastIFrameIndex || r == m_nLastGFFrameIndex);
    case 5:
      return sameGop && (r == m_nLastIFrameIndex || r == m_nLastSPFrameIndex);
    case 6:
      return sameGop && r == m_nLastSPFrameIndex;
    default:
      return false;
  }
}

// The order matters: the codec may be swapped first, then the reference is checked, then the
// attributes are queued, and the codec runs last.
int CVideoDecoder::DecodeFrame(int32_t gopIndex, int32_t frameType, int32_t frameIndex,
                               const uint8_t* data, int32_t length, int32_t* outWidth,
                               int32_t* outHeight, uint64_t rotationAndRef,
                               const tagDecFrameAttr* attr, uint8_t merged) {
  LogWriter* log = LogWriter::Instance();
  if (!m_bIsInit) {
    LogWriter::Print(log, 5, kDecModule, kDecSource, __LINE__, "DecodeFrame", kNotInit, m_nChannel);
    return 0;
  }
  if (!data || length <= 0 || !outWidth || !outHeight || !attr) {
    LogWriter::Print(log, 5, kDecModule, kDecSource, __LINE__, "DecodeFrame", kParamInvalid, m_nChannel,
                     static_cast<unsigned>(data != nullptr), static_cast<unsigned>(length), 1u,
                     static_cast<unsigned>(outWidth != nullptr),
                     static_cast<unsigned>(outHeight != nullptr));
    return 0;
  }
  if (!m_pDecoder) {
    LogWriter::Print(log, 5, kDecModule, kDecSource, __LINE__, "DecodeFrame", kNoCodec, m_nChannel);
    return 0;
  }
  // Runs before the frame is queued, so the frame that triggers a switch is also the first one the
  // new codec gets.
  if (m_bHwDec && isH264(m_nCodecType)) ChangeDecodeLib(data, length, frameType);

  // The value 0x0000000500000001 gives rotation 1 and reference index 5.
  const int32_t rotation = static_cast<int32_t>(rotationAndRef & 0xFFFFFFFFu);
  const int32_t refIndex = static_cast<int32_t>(rotationAndRef >> 32);
  const bool canDecode = CanDecode(gopIndex, frameType, refIndex);

  const uint32_t viewMode = m_uViewMode.load();
  // Reduced decoding applies to software decoding in view modes 2 and 4, when the ability is below
  // 35 or full decoding is off.
  const bool reduced = (viewMode == 2 || viewMode == 4) && !m_bHwDec &&
                       (m_uCpuAbility < 35 || m_uFullDecode == 0);
  // A skipped frame counts as success but leaves the last-frame indices and both output sizes
  // untouched. If frame 8 is skipped after frame 7, a later type 1 frame that refers to 8 is
  // refused, because the last decoded index is still 7.
  if (reduced && frameType != 0 && frameType != 3 && frameType != 4) return 1;

  if (!canDecode) {
    LogWriter::Print(log, 5, kDecModule, kDecSource, __LINE__, "DecodeFrame", kCannotDecode, frameType,
                     0, m_enDataType.load(), gopIndex, refIndex, m_nLastGOPIndex, m_nLastFrameIndex,
                     m_nLastIFrameIndex, m_nLastSPFrameIndex, m_nLastGFFrameIndex);
    return 0;
  }

  const uint32_t counter = m_uCounter;
  {
    // The entry must be queued before Process, since the picture may arrive before Process
    // returns. The queue lock is released first because the output callback takes it too, and
    // holding it across Process would deadlock with a codec that delivers from inside the call.
    std::lock_guard<std::mutex> lock(m_queueLock);
    Pending entry;
    entry.nRotation = rotation;
    entry.nFrameType = frameType;
    entry.nGopIndex = gopIndex;
    entry.uCounter = counter;
    entry.bMerged = merged;
    entry.attr = *attr;
    m_pending.push_back(entry);
  }
  int hwState = 0;
  int ok = 0;
  {
    std::lock_guard<std::mutex> lock(m_codecLock);
    // Read before Process, so a failure is judged by the state the codec was in when it got the
    // frame.
    hwState = m_pDecoder->Param(kVDecParamHwState, nullptr);
    ok = m_pDecoder->Process(data, length, counter, frameType);
  }
  if (ok) {
    // The counter advances on success alone, so a failed frame's number is used again by the next
    // frame.
    ++m_uCounter;
    switch (frameType) {
      case 0:
        m_nLastGOPIndex = gopIndex;
        m_nLastIFrameIndex = frameIndex;
        m_nLastSPFrameIndex = 0;
        break;
      case 4:
        m_nLastGOPIndex = gopIndex;
        m_nLastGFFrameIndex = frameIndex;
        m_nLastSPFrameIndex = 0;
        break;
      case 3:
      case 5:
        m_nLastSPFrameIndex = frameIndex;
        break;
      default:
        break;
    }
    m_nLastFrameIndex = frameIndex;
    *outWidth = m_nPicWidth;
    *outHeight = m_nPicHeight;
    return 1;
  }
  {
    // The frame gave no picture: its entry goes, so that the next frame,
    // which takes the same counter, pairs with its own attributes.
    std::lock_guard<std::mutex> lock(m_queueLock);
    // The newest entry is removed only if it is still this frame's; the callback may already have
    // taken it.
    if (!m_pending.empty() && m_pending.back().uCounter == counter) m_pending.pop_back();
  }
  if (hwState != 0 && isH264(m_nCodecType)) {
    // The switch to software waits for the next type 0 frame, where ChangeDecodeLib acts on this
    // flag.
    m_bSwitchSwDec = true;
    m_bHwFailed = true;
  }
  LogWriter::Print(log, 4, kDecModule, kDecSource, __LINE__, "DecodeFrame", kDecodeError, frameType, 1,
                   m_enDataType.load(), gopIndex, refIndex, m_nLastGOPIndex, m_nLastFrameIndex,
                   m_nLastIFrameIndex, m_nLastSPFrameIndex, m_nLastGFFrameIndex,
                   static_cast<int>(m_bHwDec));
  return 0;
}

// Swaps hardware for software on a type 0 frame alone, because such a frame needs no reference
// that the new codec would lack. The reason is either a picture larger than the codec can take or
// an earlier hardware failure.
void CVideoDecoder::ChangeDecodeLib(const uint8_t* data, int32_t length, int32_t frameType) {
  if (frameType != 0) return;
  const uint8_t* sps = nullptr;
  int32_t spsLength = 0;
  for (int32_t at = findStartCode(data, length, 0); at >= 0;) {
    const int32_t unit = at + 3;
    const int32_t next = findStartCode(data, length, unit);
    const int32_t end = next < 0 ? length : next;
    // The low five bits of the byte after the start code are the H.264 unit type: 0x67 gives 7, a
    // sequence parameter set.
    if (unit < end && (data[unit] & 0x1F) == kNalSps) {
      sps = data + unit;
      // With a four-byte start code behind it, the unit's length includes that code's first zero
      // byte.
      spsLength = end - unit;
      break;
    }
    at = next;
  }
  // Without a parameter set the current codec stays, even when a switch is due.
  if (!sps) return;
  int32_t width = 0;
  int32_t height = 0;
  // The parser gets the bytes after the unit header. A size it cannot read does not count as too
  // large.
  const bool sized = spsLength > 1 && H264SpsSize(sps + 1, static_cast<size_t>(spsLength - 1),
                                                  &width, &height);
  tagVCodecCapability capability;
  m_pDecoder->GetCapability(&capability);
  const bool forSize = sized && (width > capability.maxWidth || height > capability.maxHeight);
  if (!forSize && !m_bSwitchSwDec) return;
  LogWriter::Print(LogWriter::Instance(), 4, kDecModule, kDecSource, __LINE__, "ChangeDecodeLib",
                   kSwitchSoft, static_cast<int>(forSize), static_cast<int>(m_bSwitchSwDec),
                   static_cast<int>(m_bEnterBackground));
  std::lock_guard<std::mutex> lock(m_codecLock);
  m_pDecoder = std::make_unique<H264Dec>();
  // With the flag off, DecodeFrame no longer calls this method.
  m_bHwDec = false;
  m_bEnterBackground = false;
  m_bSwitchSwDec = false;
  // The new codec has neither size nor output function yet. The counter runs on across the swap,
  // so entries left by the old codec are older than the new one's first picture and fall out in
  // CodecDoneCallback.
  PrepareCodec();
}

void CVideoDecoder::fCodecDoneCallback(void* owner, const uint8_t* picture, int32_t length,
                                       uint32_t counter, float qp) {
  auto* self = static_cast<CVideoDecoder*>(owner);
  if (!self) return;
  // The entry of a refused picture stays queued; the next picture with a higher counter discards
  // it.
  if (length > kMaxPictureBytes) {
    LogWriter::Print(LogWriter::Instance(), 4, kDecModule, kDecSource, __LINE__, "fCodecDoneCallback",
                     kTooLong, length);
    return;
  }
  self->CodecDoneCallback(picture, length, counter, qp);
}

// Entries are queued in counter order, so the search works from the front. With 5, 6 and 7
// pending, a picture numbered 7 drops 5 and 6 and takes 7.
void CVideoDecoder::CodecDoneCallback(const uint8_t* picture, int32_t length, uint32_t counter,
                                      float qp) {
  Pending entry;
  {
    std::unique_lock<std::mutex> lock(m_queueLock);
    for (;;) {
      if (m_pending.empty()) return;
      Pending& front = m_pending.front();
      // Written before the counters are compared, so that a match and an early delivery both carry
      // a quality. It uses the stored picture size, not yet this picture's.
      front.attr.uQuality = VideoQualityFromQp(m_nCodecType, front.nFrameType,
                                               static_cast<int>(qp), length, 0, m_nPicWidth,
                                               m_nPicHeight);
      if (front.uCounter == counter) {
        entry = front;
        m_pending.pop_front();
        break;
      }
      if (front.uCounter > counter) {
        // A picture older than every pending frame: delivered without a
        // size, with the oldest frame's attributes; that frame stays.
        const Pending early = front;
        // The owner's callback runs without the queue lock, so it may call PendingCount.
        lock.unlock();
        if (m_fPicture) {
          m_fPicture(m_pOwner, picture, 0, 0, early.nRotation, early.nFrameType, early.nGopIndex,
                     &early.attr);
        }
        return;
      }
      m_pending.pop_front();
    }
  }

  int32_t width = m_pDecoder ? m_pDecoder->Param(kVDecParamWidth, nullptr) : 0;
  int32_t height = m_pDecoder ? m_pDecoder->Param(kVDecParamHeight, nullptr) : 0;
  if (width < 1 || width > kMaxWidth || height < 1 || height > kMaxHeight) {
    LogWriter::Print(LogWriter::Instance(), 4, kDecModule, kDecSource, __LINE__, "CodecDoneCallback",
                     kSizeOverflow, width, height);
    return;
  }

  // The letterbox offsets: the last offsets item of the option bytes, else
  // those of a trailer that carries them.
  int32_t x = 0;
  int32_t y = 0;
  // The bound keeps the walk inside the option array whatever length the frame announced.
  const int32_t optionLen = std::min<int32_t>(entry.attr.nOptionLen, tagDecFrameAttr::kOptionBytes);
  WalkOptionItems(entry.attr.option, optionLen,
                  [&x, &y](uint8_t type, const uint8_t* value, int32_t len) {
                    // Each matching item overwrites the one before, which is how the last one
                    // wins. Items shorter than four bytes are skipped because both offsets are
                    // read from them.
                    if (type != kItemOffsets || len < 4) return;
                    x = readBe16(value);
                    y = readBe16(value + 2);
                  });
  if (x == 0 && y == 0 && entry.attr.trailer[0] == kTrailerOffsets) {
    x = readBe16(entry.attr.trailer + 2);
    y = readBe16(entry.attr.trailer + 4);
  }

  const uint8_t* out = picture;
  int32_t outLength = length;
  // The offset is rounded down to a multiple of 4 and taken off both sides: x = 10 at width 640
  // gives column 8 and a cropped width of 624. An x of 1 to 3 leaves the width as it is.
  const int32_t column = 4 * (x / 4);
  const int32_t cropWidth = width - 2 * column;
  const int32_t cropHeight = height - 2 * y;
  // The size of the full I420 picture, 460800 bytes for 640 x 480. A shorter picture is passed on
  // uncropped, since the copies below would read past its end.
  const size_t whole = static_cast<size_t>(width) * height +
                      2 * static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2);
  if ((x != 0 || y != 0) && cropWidth > 0 && cropHeight > 0 && length > 0 &&
      static_cast<size_t>(length) >= whole) {
    // The first row is made even so that it falls on a chroma row. For y = 5 and height 480 the
    // copy takes 470 rows from row 4 on.
    const int32_t row = y & ~1;
    const size_t cw = static_cast<size_t>(cropWidth / 2);
    const size_t ch = static_cast<size_t>(cropHeight / 2);
    const size_t luma = static_cast<size_t>(cropWidth) * cropHeight;
    // The buffer grows but does not shrink, and the next cropped picture overwrites it, so the
    // owner must use or copy the picture within the callback.
    if (m_crop.size() < luma + 2 * cw * ch) m_crop.resize(luma + 2 * cw * ch);
    uint8_t* dst = m_crop.data();
    for (int32_t r = 0; r < cropHeight; ++r) {
      std::memcpy(dst + static_cast<size_t>(r) * cropWidth,
                  picture + static_cast<size_t>(row + r) * width + column,
                  static_cast<size_t>(cropWidth));
    }
    const size_t srcLuma = static_cast<size_t>(width) * height;
    const size_t srcCw = static_cast<size_t>(width / 2);
    const size_t srcCh = static_cast<size_t>(height / 2);
    // The two chroma planes follow the luma at half size in both directions, so every offset is
    // halved: row 4 and column 8 become 2 and 4.
    for (int plane = 0; plane < 2; ++plane) {
      const uint8_t* src = picture + srcLuma + plane * srcCw * srcCh;
      uint8_t* d = dst + luma + plane * cw * ch;
      for (size_t r = 0; r < ch; ++r) {
        std::memcpy(d + r * cw, src + (row / 2 + r) * srcCw + column / 2, cw);
      }
    }
    out = dst;
    width = cropWidth;
    height = cropHeight;
    outLength = static_cast<int32_t>(luma + 2 * cw * ch);
  }

  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  // The unsigned difference stays right when the tick count wraps. A new size can take up to this
  // interval to show in what DecodeFrame returns.
  if (now - m_uSizeTime >= kSizeRefreshMs) {
    m_uSizeTime = now;
    m_nPicWidth = width;
    m_nPicHeight = height;
  }
  // An empty picture is still announced to the owner, with size 0 x 0.
  if (outLength == 0) {
    width = 0;
    height = 0;
  }
  // A merged frame ends here without a callback, after its entry has left the queue and the size
  // was refreshed.
  if (entry.bMerged) return;
  if (m_fPicture) {
    m_fPicture(m_pOwner, out, width, height, entry.nRotation, entry.nFrameType, entry.nGopIndex,
               &entry.attr);
  }
}
