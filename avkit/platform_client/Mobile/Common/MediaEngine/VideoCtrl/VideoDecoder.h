// CVideoDecoder: the decoder front of one remote video stream. The receive
// session's decode thread hands it every frame taken from the jitter
// buffer. It owns the codec (Hd264Dec when hardware decoding is allowed,
// else H264Dec for the H.264 codec types 3 to 5; H265Dec for type 6),
// refuses frames whose reference was not decoded, skips the non-reference
// frames on weak devices, switches from the hardware to the software H.264
// decoder at a key frame, and pairs every picture the codec outputs with
// the frame it came from, crops the sender's letterbox away and hands the
// picture to the owner's callback.
//
// Threads: DecodeFrame, Init and UnInit run on the decode thread; the
// codec's output arrives on the thread the codec delivers on. The codec
// lock guards the codec's creation, deletion and Process; the queue lock
// the pending frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class VCodec;
class H264HeaderReader;

// What travels with a frame to its picture.
struct tagDecFrameAttr {
  static constexpr int kOptionBytes = 20;
  static constexpr int kTrailerBytes = 6;
  uint32_t uCaptureTime = 0;
  uint32_t uQuality = 0;
  uint8_t option[kOptionBytes] = {};
  int32_t nOptionLen = 0;
  uint8_t trailer[kTrailerBytes] = {};
};

// The owner's picture callback: (owner, I420 picture, width, height,
// rotation code, frame type, GOP index, attributes).
using VideoDecPictureFn = void (*)(void* owner, const uint8_t* picture, int32_t width,
                                   int32_t height, int32_t rotation, int32_t frameType,
                                   int32_t gopIndex, const tagDecFrameAttr* attr);
// The owner's buffer callback (kept, not called).
using VideoDecBufferFn = void (*)(void* owner, uint8_t** buffer, int32_t length);

class CVideoDecoder {
 public:
  static constexpr int32_t kMaxPictureBytes = 1920 * 1200 * 3 / 2;
  static constexpr uint32_t kSizeRefreshMs = 2001;

  CVideoDecoder();
  ~CVideoDecoder();
  CVideoDecoder(const CVideoDecoder&) = delete;
  CVideoDecoder& operator=(const CVideoDecoder&) = delete;

  int Init(int32_t codecType, int32_t channel);
  void UnInit();
  // `rotationAndRef`: the rotation code in the low 32 bits, the reference
  // frame index in the high 32 bits. 1 decoded or skipped, 0 not decoded.
  int DecodeFrame(int32_t gopIndex, int32_t frameType, int32_t frameIndex, const uint8_t* data,
                  int32_t length, int32_t* outWidth, int32_t* outHeight, uint64_t rotationAndRef,
                  const tagDecFrameAttr* attr, uint8_t merged);

  void SetDecodeCallback(void* owner, VideoDecPictureFn picture, VideoDecBufferFn buffer);
  void SetHwDecFlag(bool allowed, int32_t outMode);
  // 1 hardware in use, 0 software or HEVC, -1 hardware failed.
  int GetHwState();
  bool IsHwFailed() const { return m_bHwFailed; }
  void SetDataType(int32_t type);
  void SetCpuVideoAbility(uint16_t ability) { m_uCpuAbility = ability; }
  void SetViewMode(uint32_t mode) { m_uViewMode = mode; }
  void SetViewFlag(uint8_t full) { m_uFullDecode = full; }

  // The codec's output function.
  static void fCodecDoneCallback(void* owner, const uint8_t* picture, int32_t length,
                                 uint32_t counter, float qp);

  bool IsInit() const { return m_bIsInit; }
  VCodec* Codec() const { return m_pDecoder.get(); }
  int32_t CodecType() const { return m_nCodecType; }
  bool HwDecAllowed() const { return m_bHwDec; }
  size_t PendingCount();
  // The session's QP reading (parameter sets carry over from frame to
  // frame; emptied by Init).
  H264HeaderReader* HeaderReader() const { return m_pHeaders.get(); }

 private:
  struct Pending {
    int32_t nRotation = 0;
    int32_t nFrameType = 0;
    int32_t nGopIndex = 0;
    uint32_t uCounter = 0;
    uint8_t bMerged = 0;
    tagDecFrameAttr attr;
  };

  void CodecDoneCallback(const uint8_t* picture, int32_t length, uint32_t counter, float qp);
  void ChangeDecodeLib(const uint8_t* data, int32_t length, int32_t frameType);
  // Makes the codec ready after creation: 320 x 240, no descriptor, our
  // output function. Under the codec lock.
  void PrepareCodec();
  bool CanDecode(int32_t gopIndex, int32_t frameType, int32_t refIndex) const;

  std::unique_ptr<VCodec> m_pDecoder;
  int32_t m_nCodecType = 2;
  bool m_bIsInit = false;
  int32_t m_nChannel = -1;
  bool m_bHwDec = false;
  int32_t m_nOutMode = 0;
  bool m_bSwitchSwDec = false;
  bool m_bHwFailed = false;
  bool m_bEnterBackground = false;
  int32_t m_nLastGOPIndex = 0;
  int32_t m_nLastFrameIndex = 0;
  int32_t m_nLastIFrameIndex = 0;
  int32_t m_nLastSPFrameIndex = 0;
  int32_t m_nLastGFFrameIndex = 0;
  uint32_t m_uCounter = 0;
  std::deque<Pending> m_pending;
  // Set from the receiving thread, read by the decoding thread.
  std::atomic<uint32_t> m_uViewMode{0};
  std::atomic<uint16_t> m_uCpuAbility{0};
  std::atomic<uint8_t> m_uFullDecode{1};
  std::atomic<int32_t> m_enDataType{1};
  int32_t m_nPicWidth = 320;
  int32_t m_nPicHeight = 240;
  uint32_t m_uSizeTime = 0;
  void* m_pOwner = nullptr;
  VideoDecPictureFn m_fPicture = nullptr;
  VideoDecBufferFn m_fBuffer = nullptr;
  std::unique_ptr<H264HeaderReader> m_pHeaders;
  std::vector<uint8_t> m_crop;
  std::mutex m_codecLock;
  std::mutex m_queueLock;
};
