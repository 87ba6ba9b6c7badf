/*
 * Turns Annex B H.264 into length-prefixed units, feeds them to a platform decompression session
 * and pairs each picture that returns with the record queued for it. Control runs initdecoder,
 * createdecoder with a buffer holding SPS and PPS, then dodecoder per access unit; each step
 * refuses when the one before has not left its buffers or session. The free functions at the top
 * do the start-code scanning for the static queries and for FillDecBuffer. Results arrive in
 * OnOutput, which takes the oldest record and passes plane pointers on through DoDecCB. Pairing is
 * by queue position alone, so pushes, pops and clears of pFrameIndex must stay in step with the
 * session.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Decoder.h"

#include <cstring>

#include "platform/ConsoleLog.h"

namespace hw264decoder_detail {

// Values of the low five bits of a unit's first byte: 0x67 & 0x1F is 7 (SPS), 0x65 & 0x1F is 5
// (IDR slice).
constexpr int kNalSlice = 1;
constexpr int kNalIdr = 5;
constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr uint32_t kDataFormatFullRange = 3;
constexpr int32_t kTimescale = 100000000;

// Length of the start code at `at` (4 for 00 00 00 01, 3 for 00 00 01),
// else 0.
int32_t startCodeAt(const uint8_t* d, int32_t length, int32_t at) {
  // A scan from the left meets the long form first. On 00 00 00 01 the short form would match only
  // one byte later, so the leading zero is counted as part of the start code, not of the unit
  // before it.
  if (at + 4 <= length && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 0 && d[at + 3] == 1) return 4;
  if (at + 3 <= length && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 1) return 3;
  return 0;
}

// The end of the unit starting at `from`: the next 00 00 00 or 00 00 01.
int32_t unitEnd(const uint8_t* d, int32_t length, int32_t from) {
  // H.264 escapes these patterns inside a unit, so the first match is a real boundary. Stopping at
  // three zeros also leaves out zero padding and the first byte of a long start code: 68 CE 3C 80
  // 00 00 00 01 ends at 4.
  for (int32_t i = from; i + 2 < length; ++i) {
    if (d[i] == 0 && d[i + 1] == 0 && (d[i + 2] == 0 || d[i + 2] == 1)) return i;
  }
  return length;
}

// The first unit of `type` after a start code.
const uint8_t* findUnit(const uint8_t* d, int32_t length, int type, int32_t* outLength) {
  if (outLength) *outLength = 0;
  if (!d || length <= 0) return nullptr;
  for (int32_t i = 0; i < length; ++i) {
    const int32_t sc = startCodeAt(d, length, i);
    if (sc == 0) continue;
    const int32_t unit = i + sc;
    if (unit < length && (d[unit] & 0x1F) == type) {
      if (outLength) *outLength = unitEnd(d, length, unit) - unit;
      return d + unit;
    }
    // The loop's ++i then lands on the unit's header byte, so the start code just handled is not
    // matched again in its short form.
    i = unit - 1;
  }
  return nullptr;
}

bool isSlice(uint8_t header) {
  const int t = header & 0x1F;
  return t == kNalSlice || t == kNalIdr;
}

// Offset of the next coded-slice unit's start code at or after `from`, and
// its length; -1 when none.
int32_t nextSlice(const uint8_t* d, int32_t length, int32_t from, int32_t* scLength) {
  // Units of other types are passed over, including SPS and PPS, which FillDecBuffer writes
  // separately.
  for (int32_t i = from; i < length; ++i) {
    const int32_t sc = startCodeAt(d, length, i);
    if (sc == 0) continue;
    if (i + sc < length && isSlice(d[i + sc])) {
      *scLength = sc;
      return i;
    }
    i += sc - 1;
  }
  return -1;
}

// Writes one unit behind its length and moves *at past both; on refusal nothing is written and *at
// stays.
bool appendUnit(uint8_t* out, size_t capacity, size_t* at, const uint8_t* unit, size_t length) {
  // The tests subtract from capacity so that no sum can wrap. With capacity 100, *at 90 and length
  // 6, 100 - 6 - 90 leaves exactly the 4 prefix bytes and the unit fits; length 7 is refused.
  if (length == 0 || length > capacity || *at > capacity - length || capacity - length - *at < 4) return false;
  out[(*at)++] = static_cast<uint8_t>(length >> 24);
  out[(*at)++] = static_cast<uint8_t>(length >> 16);
  out[(*at)++] = static_cast<uint8_t>(length >> 8);
  out[(*at)++] = static_cast<uint8_t>(length);
  std::memcpy(out + *at, unit, length);
  *at += length;
  return true;
}

}  // namespace hw264decoder_detail

using namespace hw264decoder_detail;

hw264decoder::~hw264decoder() { releasedecoder(); }

// Has to run before createdecoder, and again after releasedecoder, which frees both buffers.
void hw264decoder::initdecoder() {
  headdata = std::make_unique<uint8_t[]>(kHeadBytes);
  decBuf = std::make_unique<uint8_t[]>(kDecBufBytes);
  m_spsLength = m_ppsLength = 0;
}

// The output thread reads both fields without a lock, so set them before the first decode.
void hw264decoder::setDecCallback(void* owner, HwDecOutputFn function) {
  m_pOwner = owner;
  m_fOutput = function;
}

const uint8_t* hw264decoder::getSPS(const uint8_t* data, int32_t length, int32_t* outLength) {
  return findUnit(data, length, kNalSps, outLength);
}

const uint8_t* hw264decoder::getPPS(const uint8_t* data, int32_t length, int32_t* outLength) {
  return findUnit(data, length, kNalPps, outLength);
}

int32_t hw264decoder::getFrameHeader(const uint8_t* data, int32_t length, int32_t* outLength,
                                     int32_t* outHeaderLength) {
  int32_t sc = 0;
  const int32_t at = data && length > 0 ? nextSlice(data, length, 0, &sc) : -1;
  if (at < 0) return -1;
  int32_t nextSc = 0;
  // Searching from one byte past the slice's header keeps the unit length at 1 or more, so
  // appendUnit does not refuse it as empty.
  const int32_t next = nextSlice(data, length, at + sc + 1, &nextSc);
  if (outHeaderLength) *outHeaderLength = sc;
  if (outLength) *outLength = (next < 0 ? length : next) - at - sc;
  return at;
}

size_t hw264decoder::FillDecBuffer(const uint8_t* data, int32_t length, uint8_t* out, size_t capacity,
                                   bool iFrame) const {
  if (!data || length <= 0 || !out) return 0;
  size_t at = 0;
  if (iFrame) {
    int32_t spsLength = 0;
    int32_t ppsLength = 0;
    const uint8_t* sps = getSPS(data, length, &spsLength);
    const uint8_t* pps = getPPS(data, length, &ppsLength);
    // A missing set is skipped, but one that is present and does not fit fails the whole
    // conversion.
    if (sps && !appendUnit(out, capacity, &at, sps, static_cast<size_t>(spsLength))) return 0;
    if (pps && !appendUnit(out, capacity, &at, pps, static_cast<size_t>(ppsLength))) return 0;
  }
  const size_t headers = at;
  int32_t offset = 0;
  while (offset < length) {
    int32_t unitLength = 0;
    int32_t sc = 0;
    // Offsets come back relative to data + offset, hence the sum below. Since a unit runs up to
    // the next slice's start code, offset lands on that start code for the next round.
    const int32_t found = getFrameHeader(data + offset, length - offset, &unitLength, &sc);
    if (found < 0) break;
    const int32_t unit = offset + found + sc;
    if (!appendUnit(out, capacity, &at, data + unit, static_cast<size_t>(unitLength))) return 0;
    offset = unit + unitLength;
  }
  // Parameter sets without a slice count as nothing to decode, so dodecoder queues no record for
  // them.
  return at > headers ? at : 0;
}

void hw264decoder::DestroySession() {
  if (m_session) {
    // Delayed pictures are flushed while the session can still deliver them; after invalidate it
    // is unusable.
    m_session->finishDelayedFrames();
    m_session->invalidate();
    m_session.reset();
  }
  m_format.reset();
}

// headdata holds the SPS at 0 and the PPS directly behind it, so with a 20-byte SPS the PPS is
// compared at offset 20. Both together must fit in kHeadBytes. Equal sets return early and keep
// the running session with its reference pictures.
int hw264decoder::createdecoder(const uint8_t* data, int32_t length) {
  if (!headdata) return 0;
  int32_t spsLength = 0;
  int32_t ppsLength = 0;
  const uint8_t* sps = getSPS(data, length, &spsLength);
  const uint8_t* pps = getPPS(data, length, &ppsLength);
  if (!sps || !pps || spsLength <= 0 || ppsLength <= 0) return 0;
  if (static_cast<size_t>(spsLength) + static_cast<size_t>(ppsLength) > kHeadBytes) return 0;
  if (m_session) {
    const int sameSps = static_cast<size_t>(spsLength) == m_spsLength &&
                        std::memcmp(headdata.get(), sps, m_spsLength) == 0;
    const int samePps = static_cast<size_t>(ppsLength) == m_ppsLength &&
                        std::memcmp(headdata.get() + m_spsLength, pps, m_ppsLength) == 0;
    if (sameSps && samePps) return 1;
    plat::ConsoleLog::logf("Recreate decoder resultsps = %d resultpps=%d\n", sameSps ? 0 : 1, samePps ? 0 : 1);
    // Runs before the lock is taken, because pictures flushed here go through DoIndexFind, which
    // needs IndexLock.
    DestroySession();
    std::lock_guard<std::mutex> lock(IndexLock);
    // Records left from the old session would otherwise pair with the new session's first
    // pictures.
    if (pFrameIndex) pFrameIndex->clear();
  }
  std::memcpy(headdata.get(), sps, static_cast<size_t>(spsLength));
  std::memcpy(headdata.get() + spsLength, pps, static_cast<size_t>(ppsLength));
  m_spsLength = static_cast<size_t>(spsLength);
  m_ppsLength = static_cast<size_t>(ppsLength);
  // The 4 matches the length prefix that appendUnit writes; the two must change together.
  std::vector<plat::VideoBytes> sets{plat::VideoBytes(sps, sps + spsLength), plat::VideoBytes(pps, pps + ppsLength)};
  if (plat::VideoFormatDescription::createFromH264ParameterSets(sets, 4, &m_format) != plat::kVideoNoErr) {
    // Zero lengths mark the store as empty, so the copied sets do not pass for those of a working
    // session.
    m_spsLength = m_ppsLength = 0;
    return 0;
  }
  const plat::VideoStatus r = plat::VideoDecompressionSession::create(
      m_format, plat::kPixelFormat420Planar,
      [this](plat::VideoStatus status, uint32_t flags, std::shared_ptr<plat::VideoPixelBuffer> picture) {
        OnOutput(status, flags, std::move(picture));
      },
      &m_session);
  if (r != plat::kVideoNoErr) {
    m_format.reset();
    m_spsLength = m_ppsLength = 0;
    return 0;
  }
  std::lock_guard<std::mutex> lock(IndexLock);
  if (!pFrameIndex) pFrameIndex = std::make_unique<std::deque<Decinfos>>();
  return 1;
}

int hw264decoder::dodecoder(const uint8_t* data, int32_t length, int32_t frameIndex, int32_t syncId,
                            bool iFrame, int32_t frameType) {
  if (!m_session || !m_format || !decBuf) return 0;
  const size_t filled = FillDecBuffer(data, length, decBuf.get(), kDecBufBytes, iFrame);
  if (filled == 0) return 0;
  std::shared_ptr<plat::VideoSampleBuffer> sample;
  // Every sample carries the same times, so a picture cannot be matched to its input by timestamp;
  // only the queue order does it.
  if (plat::VideoSampleBuffer::create(decBuf.get(), filled, m_format, plat::VideoTime{1, kTimescale},
                                      plat::VideoTime{0, kTimescale}, &sample) != plat::kVideoNoErr) {
    plat::ConsoleLog::log("CMSampleBufferCreate error!!!");
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(IndexLock);
    // Queued before decodeFrame, since the output may arrive on the session's thread before that
    // call returns.
    if (pFrameIndex) pFrameIndex->push_back(Decinfos{frameIndex, frameType});
  }
  const plat::VideoStatus r = m_session->decodeFrame(*sample, syncId == 0);
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::logf("VTDecompressionSessionDecodeFrame error result=%d!!!", r);
    // No output follows for this frame: its record goes again so that the
    // next picture pairs with its own record.
    std::lock_guard<std::mutex> lock(IndexLock);
    if (pFrameIndex && !pFrameIndex->empty()) pFrameIndex->pop_back();
    return 0;
  }
  return 1;
}

// Waits for outstanding pictures first: their callback holds a plain this pointer and still needs
// the queue, which goes last. A second call finds null pointers and does nothing more, so the
// destructor may follow an explicit release.
void hw264decoder::releasedecoder() {
  if (m_session) m_session->waitForAsynchronousFrames();
  DestroySession();
  headdata.reset();
  decBuf.reset();
  m_spsLength = m_ppsLength = 0;
  std::lock_guard<std::mutex> lock(IndexLock);
  pFrameIndex.reset();
}

hw264decoder::Decinfos hw264decoder::DoIndexFind() {
  std::lock_guard<std::mutex> lock(IndexLock);
  if (!pFrameIndex || pFrameIndex->empty()) {
    plat::ConsoleLog::log("no Frame object");
    // An empty queue gives the same answer as a real record with index 0 and type 0; only the log
    // tells them apart.
    return Decinfos{0, 0};
  }
  const Decinfos d = pFrameIndex->front();
  pFrameIndex->pop_front();
  return d;
}

size_t hw264decoder::PendingRecords() {
  std::lock_guard<std::mutex> lock(IndexLock);
  return pFrameIndex ? pFrameIndex->size() : 0;
}

void hw264decoder::OnOutput(plat::VideoStatus status, uint32_t flags,
                            std::shared_ptr<plat::VideoPixelBuffer> picture) {
  // Taken before the status check, so a failed picture also uses up its record and later ones stay
  // paired.
  const Decinfos info = DoIndexFind();
  if (status != plat::kVideoNoErr || !picture) {
    plat::ConsoleLog::logf("Error decompresssing frame nFrameIndex: %d error: %d infoFlags: %u", info.nFrameIndex,
                           status, flags);
    return;
  }
  // The plane pointers hold only until the unlock below, so the output function must finish with
  // the pixels, or copy them, before it returns.
  picture->lockBaseAddress();
  const uint32_t format = picture->pixelFormat();
  const uint8_t* y = picture->planeBaseAddress(0);
  const uint8_t* u = picture->planeBaseAddress(1);
  // In the two-plane formats U and V alternate in plane 1, so V starts one byte after U and both
  // share that plane's stride.
  const uint8_t* v = format == plat::kPixelFormat420Planar ? picture->planeBaseAddress(2) : u + 1;
  const int32_t dataFormat = format == plat::kPixelFormat420FullRange ? static_cast<int32_t>(kDataFormatFullRange) : 0;
  DoDecCB(y, u, v, picture->width(), picture->height(), picture->planeBytesPerRow(0), picture->planeBytesPerRow(1),
          info.nFrameIndex, dataFormat, info.nFrameType);
  picture->unlockBaseAddress();
}

void hw264decoder::DoDecCB(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
                           int32_t strideY, int32_t strideUV, int32_t frameIndex, int32_t dataFormat,
                           int32_t frameType) {
  if (!m_fOutput) return;
  // Each half goes through uint32_t first so that a negative index cannot spread its sign into the
  // format bits. Index 7 with format 3 gives 0x0000000300000007.
  const uint64_t word = static_cast<uint64_t>(static_cast<uint32_t>(frameIndex)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(dataFormat)) << 32;
  m_fOutput(m_pOwner, y, u, v, width, height, strideY, strideUV, word, frameType);
}

// Only 3 and 5 are recognised from the bytes; 4 is also the answer for null or for data without a
// start code. Up to five bytes are read, which the callers below ensure by asking for six.
int32_t hw264decoder::getHeaderSize(const uint8_t* d) {
  if (!d) return 4;
  if (d[0] == 0 && d[1] == 0 && d[2] == 1) return 3;
  if (d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0 && d[4] == 1) return 5;
  return 4;
}

bool hw264decoder::IsHeader(const uint8_t* d, int32_t length) {
  if (!d || length < 6) return false;
  const int32_t at = getHeaderSize(d);
  if (at >= length) return false;
  const int t = d[at] & 0x1F;
  return t == kNalSps || t == kNalPps;
}

// Judges the first unit alone: a buffer that opens with an SPS answers false even if an IDR slice
// follows.
bool hw264decoder::IsIFrame(const uint8_t* d, int32_t length) {
  if (!d || length < 6) return false;
  const int32_t at = getHeaderSize(d);
  return at < length && (d[at] & 0x1F) == kNalIdr;
}

int32_t hw264decoder::getDataSize(const uint8_t* d, int32_t length) {
  if (!d) return 0;
  // Starting at 4 steps over the start code in front, which would otherwise match at once.
  for (int32_t i = 4; i + 3 <= length; ++i) {
    if (startCodeAt(d, length, i) != 0) return i;
  }
  return length - 4;
}
