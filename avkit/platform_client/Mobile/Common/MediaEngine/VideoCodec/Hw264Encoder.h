// hw264encoder: the wrapper over the platform's compression session that
// the hardware encoder drives. It copies planar I420 pictures into pixel
// buffers of the session's pool, keeps the encode counts of the pictures in
// flight in order, and hands every encoded picture to its C callback as
// Annex B bytes (start codes, the parameter sets in front of a key frame)
// with its kind (0 sync sample, 1 depended on, 2 depended on by nothing)
// and the encode count of its input.
//
// Encode calls come from one thread at a time; outputs arrive on the
// session's own thread. The in-flight list is guarded by IndexLock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/VideoCodecSession.h"

// Kinds of an encoded picture.
enum { kHwEncKindSync = 0, kHwEncKindReferenced = 1, kHwEncKindDisposable = 2 };

// The C callback: (context, Annex B bytes, length, kind, encode count).
using HwEncCallback = void (*)(void* context, const uint8_t* data, int32_t length, int32_t kind,
                               uint32_t encodeCount);

// The running system's version as major and minor numbers ("10.3").
void HwSystemVersion(int32_t* major, int32_t* minor);
bool HwSystemAtLeast(int32_t major, int32_t minor);

class hw264encoder {
 public:
  // Configure-property keys.
  enum { kKeyFrameRate = 1, kKeyBitrate = 2, kKeyFrameType = 3 };

  hw264encoder() = default;
  ~hw264encoder();
  hw264encoder(const hw264encoder&) = delete;
  hw264encoder& operator=(const hw264encoder&) = delete;

  // Bitrate in kbit/s; 1 on success, 0 on failure.
  int initencoder(int32_t width, int32_t height, int32_t bitrate, int32_t frameRate, int32_t bFrame,
                  int32_t enableVbr);
  int doencoder(const uint8_t* data, int32_t length, uint32_t encodeCount, int32_t syncId);
  void releaseencoder();
  void setEncCallback(void* context, HwEncCallback function);
  // Key 1 frame rate, 2 bitrate (bits per second), 3 frame type (0
  // requests a key frame, other values clear the request).
  void enc_configure_property(int32_t key, int32_t value);
  void set_key_duration(int32_t frames);
  // The oldest encode count in flight, removed (0 when none).
  uint32_t DoIndexFind();
  // The kind of a sample from its attachments; -1 without any.
  static int32_t KindOf(const plat::VideoSampleAttachments* attachments);
  // Rewrites a sample into Annex B and hands it to the callback.
  void DoEncCB(const plat::VideoSampleBuffer& sample, int32_t kind, uint32_t encodeCount);

  plat::VideoCompressionSession* compressionSession() const { return m_session.get(); }
  plat::VideoPixelBufferPool* pool() const { return m_pool.get(); }
  int32_t bitrate() const { return m_nBitrate; }
  int32_t frameRate() const { return m_nFrameRate; }
  int32_t frameType() const { return m_nFrameType; }

 private:
  void OnOutput(plat::VideoStatus status, std::shared_ptr<plat::VideoSampleBuffer> sample);
  plat::VideoCompressionProperties RateProperties() const;

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nFrameRate = 0;
  int32_t m_nBitrate = 0;
  int32_t m_nFrameType = 1;
  int64_t m_baseTime = 0;
  int32_t m_nEnableVbr = 0;
  int32_t m_nEnableBFrame = 0;
  std::unique_ptr<std::deque<uint32_t>> pFrameIndex;
  std::mutex IndexLock;
  void* phw264Enc = nullptr;
  HwEncCallback pEncCB = nullptr;
  std::shared_ptr<plat::VideoCompressionSession> m_session;
  std::shared_ptr<plat::VideoPixelBufferPool> m_pool;
  // The output thread's Annex B buffer.
  std::vector<uint8_t> m_annexB;
};
