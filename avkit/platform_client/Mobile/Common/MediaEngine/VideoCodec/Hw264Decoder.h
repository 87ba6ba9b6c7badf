// hw264decoder: the wrapper over the platform's decompression session that
// the hardware decoder drives. Access units arrive in Annex B form; the
// wrapper keeps the stream's SPS and PPS (a 128-byte store), re-creates the
// session when a key frame brings other ones, converts each access unit to
// NAL units behind 4-byte big-endian lengths and queues a {frame index,
// frame type} record per decode. Pictures come back on the session's
// thread and go to the registered output function with the oldest record.
//
// Decode calls come from one thread at a time; the record queue is the
// only structure shared with the output thread (guarded by IndexLock).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/VideoCodecSession.h"

// The output function: (owner, Y, U, V, width, height, Y stride, chroma
// stride, frame index in the low and data format in the high 32 bits,
// frame type).
using HwDecOutputFn = void (*)(void* owner, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                               int32_t width, int32_t height, int32_t strideY, int32_t strideUV,
                               uint64_t indexAndFormat, int32_t frameType);

class hw264decoder {
 public:
  static constexpr size_t kHeadBytes = 128;
  static constexpr size_t kDecBufBytes = 16000000;

  // One decode in flight.
  struct Decinfos {
    int32_t nFrameIndex;
    int32_t nFrameType;
  };

  hw264decoder() = default;
  ~hw264decoder();
  hw264decoder(const hw264decoder&) = delete;
  hw264decoder& operator=(const hw264decoder&) = delete;

  void initdecoder();
  // Reads the SPS and PPS of a key frame and makes the session for them
  // (kept when they equal the current ones); 1 or 0.
  int createdecoder(const uint8_t* data, int32_t length);
  int dodecoder(const uint8_t* data, int32_t length, int32_t frameIndex, int32_t syncId,
                bool iFrame, int32_t frameType);
  void releasedecoder();
  void setDecCallback(void* owner, HwDecOutputFn function);

  // The first SPS (type 7) or PPS (type 8) unit after a three- or four-byte
  // start code, running to the next 00 00 00 or 00 00 01; null when none.
  static const uint8_t* getSPS(const uint8_t* data, int32_t length, int32_t* outLength);
  static const uint8_t* getPPS(const uint8_t* data, int32_t length, int32_t* outLength);
  // The first coded-slice unit (type 1 or 5): the offset of its start code,
  // the start code's length and the unit's length (up to the start code of
  // the next coded-slice unit, or the end); -1 when there is none.
  static int32_t getFrameHeader(const uint8_t* data, int32_t length, int32_t* outLength,
                                int32_t* outHeaderLength);
  // Converts an access unit into `out` (capacity bytes): for a key frame
  // the SPS and PPS, then every coded-slice unit, each behind its 4-byte
  // big-endian length; 0 when nothing fits or nothing was found.
  size_t FillDecBuffer(const uint8_t* data, int32_t length, uint8_t* out, size_t capacity,
                       bool iFrame) const;
  Decinfos DoIndexFind();
  void DoDecCB(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, int32_t height,
               int32_t strideY, int32_t strideUV, int32_t frameIndex, int32_t dataFormat,
               int32_t frameType);

  // Start-code queries on the front of a unit.
  static int32_t getHeaderSize(const uint8_t* data);
  static bool IsHeader(const uint8_t* data, int32_t length);
  static bool IsIFrame(const uint8_t* data, int32_t length);
  static int32_t getDataSize(const uint8_t* data, int32_t length);

  plat::VideoDecompressionSession* decompressionSession() const { return m_session.get(); }
  plat::VideoFormatDescription* formatDesc() const { return m_format.get(); }
  size_t PendingRecords();

 private:
  void OnOutput(plat::VideoStatus status, uint32_t flags, std::shared_ptr<plat::VideoPixelBuffer> picture);
  void DestroySession();

  std::unique_ptr<uint8_t[]> headdata;
  size_t m_spsLength = 0;
  size_t m_ppsLength = 0;
  std::unique_ptr<uint8_t[]> decBuf;
  std::shared_ptr<plat::VideoDecompressionSession> m_session;
  std::shared_ptr<plat::VideoFormatDescription> m_format;
  std::unique_ptr<std::deque<Decinfos>> pFrameIndex;
  std::mutex IndexLock;
  void* m_pOwner = nullptr;
  HwDecOutputFn m_fOutput = nullptr;
};
