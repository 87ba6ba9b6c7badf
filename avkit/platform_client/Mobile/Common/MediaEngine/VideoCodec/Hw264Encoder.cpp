/*
 * Feeds I420 pictures to a platform compression session and returns each result as Annex B bytes
 * with the encode count of its input. initencoder builds pool and session, doencoder copies a
 * picture, refreshes the rate settings and submits it, and OnOutput classifies the sample before
 * DoEncCB rewrites it. Counts wait in pFrameIndex between submission and output and are matched
 * purely by order, so every submitted picture must use up exactly one. Setters mostly change
 * members that the next doencoder applies.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCodec/Hw264Encoder.h"

#include <cstdlib>
#include <cstring>

#include "platform/ConsoleLog.h"
#include "platform/Device.h"

// strtol stops at the first non-digit, so "10.3.1" gives 10 and 3, and "12" gives 12 and 0. Either
// pointer may be null.
void HwSystemVersion(int32_t* major, int32_t* minor) {
  const std::string text = plat::Device::current().systemVersion();
  char* end = nullptr;
  const long ma = std::strtol(text.c_str(), &end, 10);
  long mi = 0;
  if (end && *end == '.') mi = std::strtol(end + 1, nullptr, 10);
  if (major) *major = static_cast<int32_t>(ma);
  if (minor) *minor = static_cast<int32_t>(mi);
}

bool HwSystemAtLeast(int32_t major, int32_t minor) {
  int32_t ma = 0;
  int32_t mi = 0;
  HwSystemVersion(&ma, &mi);
  // The minor number matters only when the majors are equal: 9.0 passes a test for 8.3 although 0
  // is below 3.
  return ma > major || (ma == major && mi >= minor);
}

namespace hw264encoder_detail {

constexpr uint8_t kStartCode[4] = {0, 0, 0, 1};

}  // namespace hw264encoder_detail

using namespace hw264encoder_detail;

hw264encoder::~hw264encoder() { releaseencoder(); }

// The hard limit equals the average rate, expressed in bytes over one second: 1126400 bit/s allows
// 140800 bytes.
plat::VideoCompressionProperties hw264encoder::RateProperties() const {
  plat::VideoCompressionProperties p;
  p.expectedFrameRate = m_nFrameRate;
  p.averageBitRate = m_nBitrate;
  p.dataRateLimitBytes = m_nBitrate / 8;
  p.dataRateLimitSeconds = 1.0;
  return p;
}

// Steps build on each other, and a failure returns 0 without undoing the earlier ones;
// releaseencoder drops whatever was made.
int hw264encoder::initencoder(int32_t width, int32_t height, int32_t bitrate, int32_t frameRate,
                              int32_t bFrame, int32_t enableVbr) {
  m_nWidth = width;
  m_nHeight = height;
  m_nFrameRate = frameRate;
  m_nEnableBFrame = bFrame;
  m_nEnableVbr = enableVbr;
  m_nBitrate = bitrate * 1024;
  m_nFrameType = 1;
  m_baseTime = 0;
  {
    std::lock_guard<std::mutex> lock(IndexLock);
    pFrameIndex = std::make_unique<std::deque<uint32_t>>();
  }
  plat::VideoStatus r = plat::VideoPixelBufferPool::create(width, height, plat::kPixelFormat420Planar, &m_pool);
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::logf("+ error: CVPixelBufferPoolCreate was not `noErr`: %d\n", r);
    return 0;
  }
  r = plat::VideoCompressionSession::create(
      width, height, plat::kVideoCodecH264,
      [this](plat::VideoStatus status, uint32_t, std::shared_ptr<plat::VideoSampleBuffer> sample) {
        OnOutput(status, std::move(sample));
      },
      &m_session);
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::log("VTCompressionSessionCreate is error");
    return 0;
  }
  if (HwSystemAtLeast(8, 3)) {
    // Raised by a tenth, widened to 64 bits because the product passes the 32-bit range from about
    // 19.5 Mbit/s. A bitrate argument of 1000 becomes 1024000, then 1126400.
    m_nBitrate = static_cast<int32_t>(static_cast<int64_t>(m_nBitrate) * 110 / 100);
    plat::ConsoleLog::logf("hwencoder os version is up 8.3!!!! bitrate =%d ", m_nBitrate);
  }
  plat::VideoCompressionProperties p = RateProperties();
  p.maxKeyFrameInterval = 255;
  // Without reordering, pictures leave in the order they went in, which the first-in, first-out
  // matching of counts depends on.
  p.allowFrameReordering = false;
  plat::ConsoleLog::log("videoEncoder  kVTCompressionPropertyKey_AllowFrameReordering not use b frame");
  p.profileHighAutoLevel = true;
  r = m_session->setProperties(p);
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::logf("VTSessionSetProperties is error result=%d", r);
    return 0;
  }
  r = m_session->prepareToEncodeFrames();
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::logf("VTCompressionSessionPrepareToEncodeFrames is error result = %d", r);
    return 0;
  }
  return 1;
}

int hw264encoder::doencoder(const uint8_t* data, int32_t length, uint32_t encodeCount, int32_t) {
  if (!m_session || !m_pool || !data) return 0;
  // Bytes of a packed I420 picture, 460800 for 640x480. Longer input is accepted and its tail
  // ignored.
  const int64_t need = static_cast<int64_t>(m_nWidth) * m_nHeight * 3 / 2;
  if (length < need) return 0;
  std::shared_ptr<plat::VideoPixelBuffer> picture;
  if (m_pool->createPixelBuffer(&picture) != plat::kVideoNoErr) {
    plat::ConsoleLog::log("+ error: CVPixelBufferCreateWithPlanarBytes failed.\n");
    return 0;
  }
  if (!picture) {
    plat::ConsoleLog::log("+ error: the created pixbuf is NULL.\n");
    return 0;
  }
  picture->lockBaseAddress();
  const uint8_t* src = data;
  for (size_t plane = 0; plane < 3; ++plane) {
    const int32_t rows = plane == 0 ? m_nHeight : m_nHeight / 2;
    const int32_t bytes = plane == 0 ? m_nWidth : m_nWidth / 2;
    uint8_t* dst = picture->planeBaseAddress(plane);
    const int32_t stride = picture->planeBytesPerRow(plane);
    // Copied row by row because the buffer's stride may exceed the row width, while the source has
    // no gaps. For 640x480, U starts at source offset 307200 and V at 384000.
    for (int32_t r = 0; r < rows; ++r) {
      std::memcpy(dst + static_cast<size_t>(r) * stride, src, static_cast<size_t>(bytes));
      src += bytes;
    }
  }
  picture->unlockBaseAddress();

  // Built anew for each picture, so rates changed through enc_configure_property take effect from
  // the next one.
  plat::VideoCompressionProperties frame = RateProperties();
  // A key frame request works once: it is cleared here, and the following pictures are encoded
  // normally.
  if (m_nFrameType == 0) {
    frame.forceKeyFrame = true;
    m_nFrameType = 1;
    plat::ConsoleLog::logf("hwencoder force key frame index=%u", encodeCount);
  }
  plat::VideoStatus r = m_session->setProperties(frame);
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::logf("VTSessionSetProperties error!!! result=%d ", r);
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(IndexLock);
    // Stored before encodeFrame, as the output may come on the session's thread before that call
    // returns.
    if (pFrameIndex) pFrameIndex->push_back(encodeCount);
  }
  // The rate is used as a divisor and as the timescale, so zero or a negative value counts as 1.
  const int32_t fps = m_nFrameRate > 0 ? m_nFrameRate : 1;
  m_baseTime += 1000 / fps;
  const plat::VideoTime pts{m_baseTime * fps / 1000, fps};
  const plat::VideoTime duration{1, fps};
  r = m_session->encodeFrame(picture, pts, duration, &frame);
  if (r != plat::kVideoNoErr) {
    plat::ConsoleLog::logf("VTCompressionSessionEncodeFrame error!!! result=%d ", r);
    // The picture never reaches the session: its count leaves the list
    // again, so later outputs still pair with their own inputs.
    std::lock_guard<std::mutex> lock(IndexLock);
    if (pFrameIndex && !pFrameIndex->empty()) pFrameIndex->pop_back();
    return 0;
  }
  return 1;
}

void hw264encoder::releaseencoder() {
  if (m_session) {
    // Finishes pending pictures while the queue and callback still exist. IndexLock must not be
    // held here, since their outputs take it in DoIndexFind.
    m_session->completeFrames();
    m_session->invalidate();
    m_session.reset();
  }
  m_pool.reset();
  std::lock_guard<std::mutex> lock(IndexLock);
  pFrameIndex.reset();
}

// Both fields are read on the output thread without a lock, so set them before encoding starts.
void hw264encoder::setEncCallback(void* context, HwEncCallback function) {
  phw264Enc = context;
  pEncCB = function;
}

void hw264encoder::enc_configure_property(int32_t key, int32_t value) {
  switch (key) {
    case kKeyFrameRate:
      m_nFrameRate = value;
      break;
    case kKeyBitrate:
      // Stored as given, without the factor 1024 or the tenth that initencoder adds.
      m_nBitrate = value;
      break;
    case kKeyFrameType:
      m_nFrameType = value == 0 ? 0 : 1;
      break;
    default:
      break;
  }
}

// Goes to the session at once rather than with the next picture. Without a session the value is
// dropped, and a later initencoder sets 255 again.
void hw264encoder::set_key_duration(int32_t frames) {
  if (!m_session) return;
  plat::VideoCompressionProperties p;
  p.maxKeyFrameInterval = frames;
  m_session->setProperties(p);
}

uint32_t hw264encoder::DoIndexFind() {
  std::lock_guard<std::mutex> lock(IndexLock);
  if (!pFrameIndex || pFrameIndex->empty()) {
    plat::ConsoleLog::log("no Frame object");
    return 0;
  }
  const uint32_t count = pFrameIndex->front();
  pFrameIndex->pop_front();
  return count;
}

int32_t hw264encoder::KindOf(const plat::VideoSampleAttachments* a) {
  if (!a) return -1;
  if (!a->notSync) return kHwEncKindSync;
  // Only an explicit "no" makes a picture disposable; when the attachment is absent it counts as
  // referenced, so a picture others may need is not marked as droppable.
  if (a->isDependedOnByOthers.has_value() && !*a->isDependedOnByOthers) return kHwEncKindDisposable;
  return kHwEncKindReferenced;
}

void hw264encoder::OnOutput(plat::VideoStatus status, std::shared_ptr<plat::VideoSampleBuffer> sample) {
  // Removed before any check, so failed and skipped pictures also use up their count and the next
  // output finds its own.
  const uint32_t count = DoIndexFind();
  if (status != plat::kVideoNoErr || !sample) {
    plat::ConsoleLog::logf("Error encoding video, err=%lld", static_cast<long long>(status));
    return;
  }
  const int32_t kind = KindOf(sample->attachments());
  if (kind < 0) {
    plat::ConsoleLog::logf("Skip frame index= %d len = %d", static_cast<int>(count),
                           static_cast<int>(sample->length()));
    return;
  }
  DoEncCB(*sample, kind, count);
}

void hw264encoder::DoEncCB(const plat::VideoSampleBuffer& sample, int32_t kind, uint32_t encodeCount) {
  // The buffer is reused for each output, so the bytes given to the callback last only until the
  // next one; a receiver that keeps them must copy.
  m_annexB.clear();
  const auto& format = sample.formatDescription();
  // Sets go in front of sync samples so that a decoder can start at any of them.
  if (kind == kHwEncKindSync && format) {
    for (size_t i = 0; i < format->parameterSetCount(); ++i) {
      const plat::VideoBytes& set = format->parameterSet(i);
      m_annexB.insert(m_annexB.end(), kStartCode, kStartCode + 4);
      m_annexB.insert(m_annexB.end(), set.begin(), set.end());
    }
  }
  const uint8_t* data = sample.data();
  const size_t size = sample.length();
  size_t at = 0;
  // Walks units stored as a 4-byte big-endian length plus payload: with 00 00 00 05 in front, at
  // moves from 0 to 4, then to 9. Fewer than 4 bytes left end the walk.
  while (at + 4 <= size) {
    // Widening before the shift matters: a top byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    const size_t length = static_cast<size_t>(data[at]) << 24 | static_cast<size_t>(data[at + 1]) << 16 |
                          static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
    at += 4;
    // A length running past the sample ends it.
    if (length > size - at) break;
    m_annexB.insert(m_annexB.end(), kStartCode, kStartCode + 4);
    m_annexB.insert(m_annexB.end(), data + at, data + at + length);
    at += length;
  }
  if (pEncCB) pEncCB(phw264Enc, m_annexB.data(), static_cast<int32_t>(m_annexB.size()), kind, encodeCount);
}
