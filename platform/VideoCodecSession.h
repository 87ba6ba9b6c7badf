// VideoCodecSession: the system's video compression and decompression
// sessions, their pixel buffers, sample buffers and format descriptions.
//
// A compression session takes planar 4:2:0 pixel buffers and delivers, on
// an output thread of its own, one sample buffer per picture: the picture's
// NAL units each behind a 4-byte big-endian length, the format description
// holding the stream's parameter sets, and the sample attachments (sync
// sample, depends on others, depended on by others). A decompression
// session takes such sample buffers under a format description made from
// an SPS and a PPS and delivers, on its own output thread, one planar pixel
// buffer (or an error status) per sample, in submission order.
//
// Back end on this terminal: pictures are coded with libx264 and decoded
// with libavcodec. VideoCodecFaults lets tests make calls or outputs fail
// and hold outputs back. Sessions are driven by one thread at a time; the
// output functions run on the session's own thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {

using VideoStatus = int32_t;
inline constexpr VideoStatus kVideoNoErr = 0;
inline constexpr VideoStatus kVideoParamErr = -12902;
inline constexpr VideoStatus kVideoAllocationFailed = -12904;
inline constexpr VideoStatus kVideoInvalidSession = -12903;
inline constexpr VideoStatus kVideoBadDataErr = -12909;
inline constexpr VideoStatus kVideoEncoderFailed = -12911;
inline constexpr VideoStatus kVideoFormatDescriptionErr = -12712;

// Four-character codes.
inline constexpr uint32_t kVideoCodecH264 = 0x61766331;         // 'avc1'
inline constexpr uint32_t kPixelFormat420Planar = 0x79343230;   // 'y420'
inline constexpr uint32_t kPixelFormat420FullRange = 0x34323066;  // '420f'

// A planar 4:2:0 picture: three planes with their own strides (chroma
// planes of half width and height).
class VideoPixelBuffer {
 public:
  VideoPixelBuffer(int32_t width, int32_t height, uint32_t pixelFormat, int32_t lumaStride);
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  uint32_t pixelFormat() const { return format_; }
  uint8_t* planeBaseAddress(size_t plane);
  int32_t planeBytesPerRow(size_t plane) const;
  // The base-address lock of the system: the planes stay put while locked.
  VideoStatus lockBaseAddress();
  VideoStatus unlockBaseAddress();

 private:
  int32_t width_;
  int32_t height_;
  uint32_t format_;
  int32_t stride_[3];
  size_t offset_[3];
  std::vector<uint8_t> data_;
  std::atomic<int> locks_{0};
};

class VideoPixelBufferPool {
 public:
  static VideoStatus create(int32_t width, int32_t height, uint32_t pixelFormat,
                            std::shared_ptr<VideoPixelBufferPool>* out);
  // A new picture of the pool's size: luma stride the width raised to the
  // next multiple of 16.
  VideoStatus createPixelBuffer(std::shared_ptr<VideoPixelBuffer>* out) const;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t format_ = 0;
};

using VideoBytes = std::vector<uint8_t>;

// An H.264 stream's format: its parameter sets (SPS first, then PPS) and
// the NAL length field size of its samples.
class VideoFormatDescription {
 public:
  // From the bare parameter-set NAL units (no start codes); fails on an
  // empty set, a set that is not an SPS (first) or PPS, or a length field
  // size other than 1, 2 or 4.
  static VideoStatus createFromH264ParameterSets(const std::vector<VideoBytes>& sets,
                                                 int32_t nalLengthSize,
                                                 std::shared_ptr<VideoFormatDescription>* out);
  size_t parameterSetCount() const { return sets_.size(); }
  const VideoBytes& parameterSet(size_t index) const { return sets_[index]; }
  int32_t nalLengthSize() const { return nalLength_; }

 private:
  std::vector<VideoBytes> sets_;
  int32_t nalLength_ = 4;
};

// The attachments of one sample; a value left unset is absent.
struct VideoSampleAttachments {
  bool notSync = false;
  std::optional<bool> dependsOnOthers;
  std::optional<bool> isDependedOnByOthers;
};

// Timing in units of 1 / timescale.
struct VideoTime {
  int64_t value = 0;
  int32_t timescale = 0;
};

class VideoSampleBuffer {
 public:
  // One sample of `data`, which it references without copying (the caller
  // keeps it alive while the buffer is used).
  static VideoStatus create(const uint8_t* data, size_t length,
                            std::shared_ptr<VideoFormatDescription> format, VideoTime duration,
                            VideoTime presentation, std::shared_ptr<VideoSampleBuffer>* out);
  const uint8_t* data() const { return data_ ? data_ : owned_.data(); }
  size_t length() const { return data_ ? length_ : owned_.size(); }
  const std::shared_ptr<VideoFormatDescription>& formatDescription() const { return format_; }
  // Null when the sample has no attachments array.
  const VideoSampleAttachments* attachments() const { return attachments_ ? &*attachments_ : nullptr; }
  VideoTime presentationTime() const { return pts_; }

  // The compression back end's own samples own their bytes.
  static std::shared_ptr<VideoSampleBuffer> makeOwned(VideoBytes bytes,
                                                      std::shared_ptr<VideoFormatDescription> format,
                                                      std::optional<VideoSampleAttachments> att,
                                                      VideoTime pts);

 private:
  const uint8_t* data_ = nullptr;
  size_t length_ = 0;
  VideoBytes owned_;
  std::shared_ptr<VideoFormatDescription> format_;
  std::optional<VideoSampleAttachments> attachments_;
  VideoTime pts_;
  VideoTime duration_;
};

// Session and per-frame properties of a compression session; only the set
// ones are applied.
struct VideoCompressionProperties {
  std::optional<int32_t> maxKeyFrameInterval;
  std::optional<bool> allowFrameReordering;
  std::optional<bool> profileHighAutoLevel;
  std::optional<int32_t> expectedFrameRate;
  std::optional<int32_t> averageBitRate;  // bits per second
  std::optional<int32_t> dataRateLimitBytes;
  std::optional<double> dataRateLimitSeconds;
  bool forceKeyFrame = false;  // per frame only
};

class VideoCompressionSession {
 public:
  // status, info flags, the sample (null on a failed status).
  using Output = std::function<void(VideoStatus, uint32_t, std::shared_ptr<VideoSampleBuffer>)>;

  static VideoStatus create(int32_t width, int32_t height, uint32_t codec, Output output,
                            std::shared_ptr<VideoCompressionSession>* out);
  ~VideoCompressionSession();

  VideoStatus setProperties(const VideoCompressionProperties& properties);
  VideoStatus prepareToEncodeFrames();
  // Queues one picture; its output follows on the session's thread.
  VideoStatus encodeFrame(std::shared_ptr<VideoPixelBuffer> picture, VideoTime presentation,
                          VideoTime duration, const VideoCompressionProperties* frameProperties);
  // Returns once every queued picture has been delivered.
  VideoStatus completeFrames();
  // Stops the output thread; later calls fail.
  void invalidate();

  // The current settings (tests).
  VideoCompressionProperties properties() const;
  // Sessions created and not yet destroyed, in this process.
  static int32_t liveCount();

  struct State;

 private:
  VideoCompressionSession() = default;
  std::shared_ptr<State> state_;
};

class VideoDecompressionSession {
 public:
  // status, info flags, the picture (null on a failed status).
  using Output = std::function<void(VideoStatus, uint32_t, std::shared_ptr<VideoPixelBuffer>)>;

  static VideoStatus create(std::shared_ptr<VideoFormatDescription> format,
                            uint32_t destinationPixelFormat, Output output,
                            std::shared_ptr<VideoDecompressionSession>* out);
  ~VideoDecompressionSession();

  // Queues one sample (copied); its output follows on the session's thread.
  VideoStatus decodeFrame(const VideoSampleBuffer& sample, bool asynchronous);
  VideoStatus finishDelayedFrames();
  VideoStatus waitForAsynchronousFrames();
  void invalidate();

  static int32_t liveCount();
  // Sessions made so far in the process (a remade session may reuse the
  // address of the one it replaces).
  static int64_t madeCount();

  struct State;

 private:
  VideoDecompressionSession() = default;
  std::shared_ptr<State> state_;
};

// Injected failures and held outputs of the sessions (tests); every value
// applies process-wide and stays until reset().
struct VideoCodecFaults {
  // The next N encodeFrame / decodeFrame calls answer this status.
  static void failEncodeCalls(int32_t count, VideoStatus status);
  static void failDecodeCalls(int32_t count, VideoStatus status);
  // The next N outputs of any session carry this status and no data.
  static void failEncodeOutputs(int32_t count, VideoStatus status);
  static void failDecodeOutputs(int32_t count, VideoStatus status);
  // Compression samples then come without an attachments array.
  static void dropAttachments(int32_t count);
  // While held, output threads queue work but deliver nothing.
  static void holdOutputs(bool hold);
  static void reset();
};

}  // namespace plat
