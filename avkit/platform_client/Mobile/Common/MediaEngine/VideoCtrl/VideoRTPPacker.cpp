/*
 * Splits an encoded frame into packets of equal length and adds parity. PackRTPEx and
 * MultiPackRTPEx each build a short extension and pass it to layout, which gets the packet counts
 * and length from ComputeGroup, spreads extension and frame over the slots of area_ and computes
 * the parity. The headers are written after that, so parity covers payload bytes alone. Packet
 * returns pointers into area_, which the next pack call overwrites and may move. Init must run
 * first, because both pack methods return 0 while area_ is empty.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker.h"

#include <algorithm>
#include <cstring>

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace videortppacker_detail {

constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker";
constexpr const char* kModule = "VideoEnc";

constexpr const char* kTooManyPkgs = "RTP pkgNum:%d is Too Big, not support";
constexpr const char* kTooManyFec = "fecpkgNum:%d is Too Big, not support";
constexpr const char* kTooLongPkg = "RTP pkgLen:%d is Too Big, not support";

// Writes the low byte first whatever the processor's own order: 0x01020304 becomes 04 03 02 01.
void putLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// High byte first; PackRTPEx uses it for extension fields, while the header fields go through
// putLe32.
void putBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Rounds up for a of zero or more and positive b: 1001 by 1000 gives 2, and 0 gives 0.
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

bool isKeyFrame(uint8_t type) { return type == kVideoFrameKey || type == kVideoFrameKeyOther; }

// The parameter set of a frame type; type 6 has one of its own.
tagVideoFecSet setFor(uint8_t type, const tagVideoFecParam& fec) {
  if (isKeyFrame(type)) return fec.key;
  if (type == kVideoFrameReference || type == kVideoFrameReferenceOther) return fec.ref;
  if (type == kVideoFrameHwNonReference) {
    tagVideoFecSet set;
    set.nPkgSize = CVideoRTPPacker::kHwNonRefPkgSize;
    return set;
  }
  return fec.pred;
}

}  // namespace videortppacker_detail

CVideoRTPPacker::CVideoRTPPacker() = default;

// At least one byte is kept, since an empty area_ is what the pack methods take as not
// initialised.
void CVideoRTPPacker::Init(size_t areaBytes) { area_.assign(std::max<size_t>(areaBytes, 1), 0); }

void CVideoRTPPacker::UnInit() {
  // Swapping with a temporary gives the memory back; clear would keep the capacity.
  std::vector<uint8_t>().swap(area_);
  group_ = Group();
  sendTwice_ = false;
}

const uint8_t* CVideoRTPPacker::Packet(int k) const {
  // After a refused frame group_ is reset, so every k fails this test.
  if (k < 0 || k >= group_.nDataPkgs + group_.nFecPkgs || area_.empty()) return nullptr;
  // A slot is a 4-byte length followed by the packet. With packets of 1000 bytes, packet 2 starts
  // at 2 x 1004 + 4 = 2012.
  return area_.data() + static_cast<size_t>(k) * (group_.nPkgLen + 4) + 4;
}

// Maps the encoder's codec numbers to those put in the extension; an unlisted number is sent like
// codec 2.
uint8_t CVideoRTPPacker::WireCodecId(int codecType) {
  switch (codecType) {
    case 2: return 4;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 5;
    default: return 4;
  }
}

uint8_t CVideoRTPPacker::SoftwareRefFrameIndex(uint8_t frameType, uint8_t frameIndex,
                                              int temporalMode) {
  switch (frameType) {
    case kVideoFramePredicted:
      // The index is a single byte and wraps, so frame 0 refers to 255.
      return static_cast<uint8_t>(frameIndex - 1);
    case kVideoFrameTopLayer:
      // Goes back to the nearest multiple of three: frame 7 refers to frame 6. A frame that is
      // itself a multiple yields its own index.
      if (temporalMode == 4) return static_cast<uint8_t>(frameIndex - frameIndex % 3);
      if (temporalMode == 1) return static_cast<uint8_t>(frameIndex - 1);
      return 0;
    case kVideoFrameReference:
      if (temporalMode == 4) return static_cast<uint8_t>(frameIndex - 3);
      if (temporalMode == 1) return static_cast<uint8_t>(frameIndex - 2);
      return 0;
    default:
      return 0;
  }
}

// Keeps state between calls, so it must be called once a frame, in encoding order. Key frame 0,
// reference 1, predicted 2 and reference 3 return 0, 0, 1 and 1.
uint8_t CVideoRTPPacker::HardwareRefFrameIndex(uint8_t frameType, uint8_t frameIndex) {
  if (videortppacker_detail::isKeyFrame(frameType)) {
    lastHwRefIndex_ = frameIndex;
    return 0;
  }
  const uint8_t reference = lastHwRefIndex_;
  if (frameType == kVideoFrameReference) lastHwRefIndex_ = frameIndex;
  return reference;
}

// Writes entries of [type][value length][value], with offsets high byte first. The result is 9
// bytes with the offsets and 3 without, and out must have room for them.
int CVideoRTPPacker::BuildOptionBlock(bool fitInside, uint16_t offsetX, uint16_t offsetY,
                                      uint8_t quality, uint8_t out[kMaxOptionBlock]) {
  int n = 0;
  if (fitInside) {
    out[n++] = 1;
    out[n++] = 4;
    out[n++] = static_cast<uint8_t>(offsetX >> 8);
    out[n++] = static_cast<uint8_t>(offsetX);
    out[n++] = static_cast<uint8_t>(offsetY >> 8);
    out[n++] = static_cast<uint8_t>(offsetY);
  }
  out[n++] = 2;
  out[n++] = 1;
  out[n++] = quality;
  return n;
}

// Settles the data count, then the common packet length, then the parity count. out is written
// only on success, so a caller's group stays as it was on false.
bool CVideoRTPPacker::ComputeGroup(int length, int header, int extension, uint8_t frameType,
                                   uint8_t fecFlag, const tagVideoFecParam& fec, Group* out) {
  using namespace videortppacker_detail;
  const tagVideoFecSet set = setFor(frameType, fec);
  const bool fecOn = fecFlag != 0;
  int64_t n = 1;
  // A shorter frame keeps n = 1 and therefore gets no parity.
  if (length >= kSmallFrame) {
    const int64_t room = set.nPkgSize - header;
    if (room <= 0) return false;
    // With a packet size of 1000, a header of 12, an extension of 4 and a frame of 5000 bytes,
    // 5004 / 988 rounds up to 6 packets.
    n = ceilDiv(static_cast<int64_t>(length) + extension, room);
    if (set.nMinFecPkgNum > 0 && set.nFecPercent > 0) {
      // The number of data packets at which the percentage alone reaches the minimum parity: 2
      // packets at 20 percent need 10.
      const int64_t wanted = ceilDiv(100 * static_cast<int64_t>(set.nMinFecPkgNum), set.nFecPercent);
      if (wanted > n) {
        // Smaller slices raise the count towards that number, but not below nMinSliceSize. For
        // 5000 bytes and 10 wanted, a minimum of 400 gives slices of 500 and n = 10; a minimum of
        // 800 gives n = 7.
        const int64_t slice = std::max<int64_t>(length / wanted, set.nMinSliceSize);
        n = ceilDiv(length, slice + 1);
        if (n == 0) n = 1;
      }
    }
    // A frame with FEC on gets a second data packet so that parity can
    // protect it; a small frame is sent twice instead.
    if (n < 2 && fecOn) ++n;
  }
  // An oversized frame is refused whole, not shortened; the pack method then returns 0.
  if (n > kMaxDataPkgs) {
    LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, __LINE__, "ComputeGroup",
                     kTooManyPkgs, static_cast<int>(n));
    return false;
  }
  // Rounding up guarantees that n payloads hold extension and frame. In the example above, 5004 +
  // 6 x 12 over 6 gives 846 bytes a packet.
  const int64_t p = ceilDiv(static_cast<int64_t>(length) + extension + n * header, n);
  if (p > kMaxPkgLen) {
    LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, __LINE__, "ComputeGroup",
                     kTooLongPkg, static_cast<int>(p));
    return false;
  }
  int64_t m = 0;
  if (n >= 2 && fecOn) {
    // The percentage comes from the key or reference set even for other frame types, while the
    // minimum below is taken from the frame's own set.
    const int percent =
        std::clamp(isKeyFrame(frameType) ? fec.key.nFecPercent : fec.ref.nFecPercent, 0, 99);
    const int64_t m1 = ceilDiv(n * percent, 100);
    const int64_t floor = std::clamp<int64_t>(set.nMinFecPkgNum, 0, n);
    // For 10 data packets, 20 percent gives 2, and a minimum of 3 raises it to 3. Both terms are
    // at most n, as SetupCode demands.
    m = std::max(m1, floor);
  }
  if (m > kMaxFecPkgs) {
    LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, __LINE__, "ComputeGroup",
                     kTooManyFec, static_cast<int>(m));
    return false;
  }
  uint8_t flag = fecFlag;
  // The Reed-Solomon coder takes at most 100 data packets: such a group
  // goes without parity, and its FEC flag tells receivers so.
  if (n > CVideoFecCoder::kMaxDataPackets && m >= 2) {
    // A single parity packet is exempt, because layout makes it without the coder.
    m = 0;
    flag = 0;
  }
  out->nDataPkgs = static_cast<int>(n);
  out->nFecPkgs = static_cast<int>(m);
  out->nPkgLen = static_cast<int>(p);
  out->nFecFlag = flag;
  return true;
}

bool CVideoRTPPacker::layout(const tagVideoPackFrame& frame, int header,
                             const uint8_t* extension, int extensionLength,
                             const tagVideoFecParam& fec) {
  Group group;
  if (!ComputeGroup(frame.nLength, header, extensionLength, frame.nFrameType, frame.nFecFlag,
                    fec, &group)) {
    group_ = Group();
    return false;
  }
  const int total = group.nDataPkgs + group.nFecPkgs;
  const size_t slotBytes = static_cast<size_t>(group.nPkgLen) + 4;
  // Growing the area may move it, which ends pointers handed out for the previous frame.
  const size_t used = slotBytes * static_cast<size_t>(total);
  // The area holds width x height bytes; a group that needs more grows it.
  if (area_.size() < used) area_.resize(used);
  group_ = group;
  // Clears the padding behind the last payload bytes and gives the exclusive-or below a zero
  // start. Header bytes the pack methods skip stay zero as well.
  std::memset(area_.data(), 0, used);

  const int span = group.nPkgLen - header;
  dataSpans_.resize(static_cast<size_t>(group.nDataPkgs));
  paritySpans_.resize(static_cast<size_t>(group.nFecPkgs));
  // Packet k carries bytes [k x span, (k + 1) x span) of the extension
  // followed by the frame.
  const int64_t streamLength = static_cast<int64_t>(extensionLength) + frame.nLength;
  for (int k = 0; k < total; ++k) {
    uint8_t* s = slot(k);
    const uint32_t length = static_cast<uint32_t>(group.nPkgLen);
    // The length goes in front of the packet in the processor's own byte order; memcpy is used
    // because slots need not be aligned.
    std::memcpy(s, &length, 4);
    uint8_t* payload = s + 4 + header;
    if (k >= group.nDataPkgs) {
      paritySpans_[static_cast<size_t>(k - group.nDataPkgs)] = payload;
      continue;
    }
    dataSpans_[static_cast<size_t>(k)] = payload;
    // With a span of 834 and an extension of 4, packet 0 carries the extension and 830 frame
    // bytes, and packet 1 continues at frame byte 830.
    int64_t position = static_cast<int64_t>(k) * span;
    const int64_t end = std::min<int64_t>(position + span, streamLength);
    uint8_t* dst = payload;
    // An extension longer than one span simply continues in the next packet.
    if (position < extensionLength) {
      const int64_t part = std::min<int64_t>(end, extensionLength) - position;
      std::memcpy(dst, extension + position, static_cast<size_t>(part));
      dst += part;
      position += part;
    }
    // Rounding can leave the last packets wholly behind the end of the stream. The test keeps the
    // copy length from going negative, and such packets stay zero.
    if (position < end) {
      std::memcpy(dst, frame.pData + (position - extensionLength),
                  static_cast<size_t>(end - position));
    }
  }
  // The same bytes the coder's row 0 would give, so Recover can use them, but free of the coder's
  // limits on count and span.
  if (group.nFecPkgs == 1) {
    uint8_t* parity = paritySpans_[0];
    for (const uint8_t* data : dataSpans_) {
      for (int b = 0; b < span; ++b) parity[b] ^= data[b];
    }
  } else if (group.nFecPkgs >= 2 && coder_.SetupCode(group.nDataPkgs, group.nFecPkgs)) {
    // A refused span leaves the parity zero; packet lengths are bounded
    // above, so it does not arise.
    coder_.Encode(dataSpans_.data(), paritySpans_.data(), span);
  }
  // Marks the frame for a second sending without copying anything here. Larger frames with FEC on
  // have at least two data packets and do not get here.
  sendTwice_ = frame.nFecFlag != 0 && group.nDataPkgs == 1 && group.nFecPkgs == 0;
  return true;
}

int CVideoRTPPacker::PackRTPEx(const tagVideoPackFrame& frame, const tagVideoFecParam& fec,
                               uint32_t quality, bool twoByteQuality) {
  using namespace videortppacker_detail;
  // Cleared before the checks, so an early return does not leave the previous frame's answer
  // behind.
  sendTwice_ = false;
  if (!frame.pData || frame.nLength <= 0 || area_.empty()) return 0;
  uint8_t extension[kSingleExtension] = {};
  extension[0] = kSingleExtension;
  extension[1] = frame.nRefFrameIndex;
  extension[2] = frame.nRotation;
  extension[3] = frame.nCodecType;
  // A quality of 0x1234 is sent as 0x34, or as 0x1234 when twoByteQuality is set.
  putBe32(extension + 4, (quality & 0xFF) | (twoByteQuality ? quality & 0xFF00 : 0));
  putBe32(extension + 8, frame.uCaptureTime);
  putBe32(extension + 12, keyFrameEcho_);
  if (!layout(frame, kSingleHeader, extension, kSingleExtension, fec)) return 0;
  // Cleared only once the frame is laid out, so a refused frame leaves the echo for the next one.
  keyFrameEcho_ = 0;
  const int total = group_.nDataPkgs + group_.nFecPkgs;
  for (int k = 0; k < total; ++k) {
    uint8_t* p = slot(k) + 4;
    p[3] = frame.nStreamType;
    p[4] = frame.nFrameType;
    // The number runs on across frames and counts parity packets too.
    putLe32(p + 5, sequence_++);
    putLe32(p + 13, frame.uCaptureTime);
    p[17] = static_cast<uint8_t>(k);
    p[18] = static_cast<uint8_t>(group_.nDataPkgs);
    p[19] = static_cast<uint8_t>(group_.nFecPkgs);
    // Taken from the group, not the frame, since ComputeGroup may have switched FEC off.
    p[20] = group_.nFecFlag;
    p[21] = frame.nFrameIndex;
    p[22] = frame.nGopIndex;
  }
  return total;
}

int CVideoRTPPacker::MultiPackRTPEx(const tagVideoPackFrame& frame, const tagVideoFecParam& fec,
                                    const uint8_t* optionBlock, int optionLength) {
  sendTwice_ = false;
  if (!frame.pData || frame.nLength <= 0 || area_.empty()) return 0;
  uint8_t extension[kMultiExtension + 1 + kMaxOptionBlock] = {};
  extension[0] = frame.nRefFrameIndex;
  extension[1] = frame.nRotation;
  extension[2] = WireCodecId(frame.nCodecType);
  int extensionLength = kMultiExtension;
  if (optionBlock) {
    // A length out of range is sent as a zero length byte with no block, whereas a null
    // optionBlock adds nothing to the extension.
    const int x = optionLength >= 0 && optionLength <= kMaxOptionBlock ? optionLength : 0;
    extension[3] = static_cast<uint8_t>(x);
    if (x > 0) std::memcpy(extension + 4, optionBlock, static_cast<size_t>(x));
    extensionLength = 4 + x;
    lastOptionLength_ = x;
  } else {
    lastOptionLength_ = 0;
  }
  if (!layout(frame, kMultiHeader, extension, extensionLength, fec)) return 0;
  const int total = group_.nDataPkgs + group_.nFecPkgs;
  for (int k = 0; k < total; ++k) {
    uint8_t* p = slot(k) + 4;
    videortppacker_detail::putLe32(p, frame.uCaptureTime);
    // CVideoJitterBuf reads the stream and frame type at bytes 4 and 5 and the two indices at 10
    // and 11, so these positions must change together with it.
    p[4] = frame.nStreamType;
    p[5] = frame.nFrameType;
    p[6] = static_cast<uint8_t>(k);
    p[7] = static_cast<uint8_t>(group_.nDataPkgs);
    p[8] = static_cast<uint8_t>(group_.nFecPkgs);
    // The receiver also looks here for extension blocks and takes values from 11 to 20 as their
    // announcement.
    p[9] = group_.nFecFlag;
    p[10] = frame.nFrameIndex;
    p[11] = frame.nGopIndex;
  }
  return total;
}
