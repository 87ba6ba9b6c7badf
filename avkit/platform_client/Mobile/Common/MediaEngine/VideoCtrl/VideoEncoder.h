// CVideoEncoder: the video encoder controller. It turns camera pictures
// into packet groups: it owns one codec (the software H264Enc or the
// hardware Hd264Enc, behind VCodec), keeps the encoding parameters (size,
// frame rate, bitrate, group of pictures, quantiser bounds, FEC), fits
// every input picture to the encoded size, decides each frame's type and
// layer, hands the frame to the codec and, when the codec returns it, packs
// it with CVideoRTPPacker and hands the packets to the owner's sink.
//
// Frame state: the frame counter (its position modulo the GOP length G
// decides the key frames), the layer counter of the temporal mode, the GOP
// index (1 to 255) and the frame index within the group, and the encode
// count that the codec gives back with each output. Every frame handed to
// the codec leaves a pending record (its header fields and capture time)
// that the output takes.
//
// Threads: parameter calls and EncodeFrame come from the owner's encode
// thread; outputs arrive on it for the software codec (inside the encode
// call) and on the codec's own thread for a hardware codec, so the record
// list has its own lock and every codec call is made under the codec lock.
// The sink is called on the thread that delivered the output.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoRTPPacker.h"

class VCodec;
class CIntervalStat;
class CVideoAdaptCtrl;
class CPictureMotionMeter;
class CClarityFilter;
class CVideoResizer;

class CVideoEncoder {
 public:
  // Packets of one frame: the packer's slot area, the packet count and the
  // frame's capture time.
  using PacketSink = void (*)(void* user, const uint8_t* packed, int32_t count, uint32_t captureTime);
  // 0x2000 + channel when a frame goes to the codec, 0x3000 + channel when
  // its output comes back.
  using FrameTimeEvent = void (*)(void* user, int32_t code, uint32_t timeMs);
  // Makes the codec of a codec type (3 to 5) for Init; the default makes
  // Hd264Enc for hardware and H264Enc otherwise.
  using CodecFactory = std::function<VCodec*(int32_t codecType, bool hardware)>;

  static constexpr int32_t kEventToCodec = 0x2000;
  static constexpr int32_t kEventFromCodec = 0x3000;
  static constexpr int32_t kSourceNV12 = 3;

  CVideoEncoder(bool multiStream, bool twoByteQuality);
  ~CVideoEncoder();
  CVideoEncoder(const CVideoEncoder&) = delete;
  CVideoEncoder& operator=(const CVideoEncoder&) = delete;

  int Init(int32_t codecType, int32_t width, int32_t height, int32_t fps, int32_t bitrate,
           int32_t gopDuration, int32_t maxQp, int32_t minQp, bool hardware, int32_t rcVbvRate,
           bool fecOutBand);
  int SetEncParam(int32_t codecType, int32_t width, int32_t height, int32_t fps, int32_t bitrate,
                  int32_t gopDuration, int32_t maxQp, int32_t minQp, bool hardware,
                  int32_t rcVbvRate, bool fecOutBand);
  int UnInit();
  int SetFecInfo(int32_t keyPercent, int32_t refPercent, int32_t predPercent, int32_t keyMinFec,
                 int32_t refMinFec, int32_t predMinFec, int32_t keyMinSlice, int32_t refMinSlice,
                 int32_t predMinSlice);
  void SetPkgSize(int32_t keySize, int32_t refSize, int32_t predSize);
  void SetGopDuration(int32_t duration);
  void SetFrameRateHint(int32_t fps);
  void SetTemporalMode(int32_t mode);

  // Answers 1 when the frame was handled (encoded, dropped by the codec, or
  // left out by the fitting step), 0 when it was refused.
  int EncodeFrame(uint8_t rotation, const uint8_t* picture, int32_t width, int32_t height,
                  uint32_t captureTime, int32_t encodeMode);

  void SetCallbacks(void* user, PacketSink sink, FrameTimeEvent event);
  void SetChannel(int32_t channel) { m_nChannel = channel; }
  void SetCodecFactory(CodecFactory factory) { m_codecFactory = std::move(factory); }

  // Options.
  void SetFitInside(bool on) { m_bFitInside = on; }
  void SetOptionBlock(bool on) { m_bOptionBlock = on; }
  void SetAdaptiveResolution(bool on) { m_bAdaptive = on; }
  void SetClarityMode(int32_t mode);
  void SetClarityGrade(int32_t grade) { m_nClarityGrade = grade < 0 ? 0 : (grade > 9 ? 9 : grade); }
  void SetClarityAuto(int32_t value) { m_nClarityAuto = value; }
  void SetSourceFormat(int32_t format) { m_nSourceFormat = format; }
  void SetRemoteKeyFrameEcho(uint32_t captureTime) { m_packer.SetRemoteKeyFrameEcho(captureTime); }

  // 0 codec type, 1 width, 2 height, 3 the codec's frame rate, 4 channel
  // bitrate, 5 GOP duration; 0 before Init and for other codes.
  int32_t GetParam(int32_t code);
  // The sent bitrate of the last closed 2 s window, kbit/s.
  uint32_t GetSendBitrate();
  int32_t GetHwState() const;
  bool GetHwEncError() const { return m_bHwEncError; }
  int32_t GetHwRateClass();
  int32_t GetClarityResult() const { return m_nClarityResult; }
  int32_t GetClarityGrade() const { return m_nClarityGrade; }

  // State read by the owner's statistics and by tests.
  bool IsInit() const { return m_bInit; }
  int32_t EncBitrate() const { return m_nEncBitrate; }
  int32_t GopLength() const { return m_nGop; }
  int32_t EncFps() const { return m_nFpsEnc; }
  int32_t TemporalMode() const { return m_nTemporalMode; }
  uint8_t GopIndex() const { return m_nGopIndex; }
  int32_t Width() const { return m_nWidth; }
  int32_t Height() const { return m_nHeight; }
  uint16_t FitOffsetX() const { return m_nFitOffsetX; }
  uint16_t FitOffsetY() const { return m_nFitOffsetY; }
  const tagVideoFecParam& FecParam() const { return m_fec; }
  uint8_t FecFlag(int kind) const { return m_fecFlags[kind]; }
  size_t PendingRecords();
  // The fitted picture of the last encoded frame (width x height I420).
  const uint8_t* LastFitted() const { return m_pLastFitted; }
  const CVideoRTPPacker& Packer() const { return m_packer; }
  VCodec* Codec() const { return m_pEncoder.get(); }

  // The codec's output function (owner = this encoder).
  static void CodecDoneCallback(void* owner, const uint8_t* data, int32_t length, uint32_t count,
                                float qp);

 private:
  struct Record {
    uint8_t nRotation = 0;
    uint8_t nGopIndex = 0;
    uint8_t nFrameType = 0;
    uint8_t nFrameIndex = 0;
    uint8_t nFecFlag = 0;
    uint8_t nStreamType = kVideoStreamMain;
    uint32_t uEncodeCount = 0;
    uint32_t uCaptureTime = 0;
  };

  void OnOutput(const uint8_t* data, int32_t length, uint32_t count, float qp);
  void ComputeEncBitrate();
  // G from the GOP duration and `fps`; a change starts a new group.
  void RecomputeGop(int32_t fps);
  // The three GOP-structure values of the temporal mode.
  void GopStructure(int32_t values[3]) const;
  void SendGopStructure();
  static bool ValidCodecType(int32_t codecType, const char* function);
  int32_t CodecFps();
  int32_t CodecParam(int32_t code, int32_t value);
  // The picture the codec gets, in the fitted buffer or the converted
  // input; null when nothing is to be encoded.
  const uint8_t* FitPicture(const uint8_t* picture, int32_t width, int32_t height);
  void Raise(int32_t base, uint32_t time);
  void OpenDumps();
  void RestartSendStat();
  void CloseDumps();

  const bool m_bMultiStream;
  const bool m_bTwoByteQuality;

  CodecFactory m_codecFactory;
  std::unique_ptr<VCodec> m_pEncoder;
  std::mutex m_codecLock;
  std::mutex m_recordLock;
  std::deque<Record> m_records;

  // The encoding thread writes these; GetParam reads them on the session's
  // send timer and the engine's threads.
  std::atomic<bool> m_bInit{false};
  std::atomic<int32_t> m_nCodecType{0};
  std::atomic<bool> m_bHwEnc{false};
  std::atomic<bool> m_bHwEncError{false};
  std::atomic<int32_t> m_nWidth{0};
  std::atomic<int32_t> m_nHeight{0};
  int32_t m_nInitWidth = 0;
  int32_t m_nInitHeight = 0;
  int32_t m_nFpsReq = 0;
  int32_t m_nFpsEnc = 0;
  std::atomic<int32_t> m_nBitrate{0};
  int32_t m_nEncBitrate = 0;
  std::atomic<int32_t> m_nGopDuration{10};
  int32_t m_nGop = 10;
  int32_t m_nMaxQp = 51;
  int32_t m_nMinQp = 0;
  int32_t m_nRcVbvRate = 30;
  bool m_bFecOutBand = false;
  int32_t m_nTemporalMode = 1;
  int32_t m_nPendingTemporalMode = 0;
  tagVideoFecParam m_fec;
  uint8_t m_fecFlags[3] = {0, 0, 0};  // key, reference, predicted

  uint32_t m_uFrameCounter = 0;
  uint32_t m_uLayerCounter = 0;
  uint32_t m_uLayerAtKey = 0;
  uint8_t m_nGopIndex = 0;
  uint8_t m_nFrameIndex = 0;
  uint32_t m_uEncodeCount = 0;

  int32_t m_nHintLast = 0;
  int32_t m_nHintCandidate = 0;
  int32_t m_nHintCount = 0;
  int32_t m_nPendingFps = 0;

  int32_t m_nLimitInterval = 0;
  uint32_t m_uLimitDue = 0;
  int32_t m_nLimitFps = 0;

  bool m_bFitInside = false;
  bool m_bOptionBlock = false;
  bool m_bAdaptive = false;
  int32_t m_nClarityMode = 0;
  int32_t m_nClarityGrade = 0;
  int32_t m_nClarityAuto = 0;
  int32_t m_nClarityResult = 0;
  // Set from the capture side, read for each picture on the encoding thread.
  std::atomic<int32_t> m_nSourceFormat{0};
  uint16_t m_nFitOffsetX = 0;
  uint16_t m_nFitOffsetY = 0;
  int64_t m_nCropArea = 0;

  std::vector<uint8_t> m_fitted;
  std::vector<uint8_t> m_converted;
  const uint8_t* m_pLastFitted = nullptr;
  CVideoRTPPacker m_packer;
  // Replaced when the encoder is (re)configured while the owner's
  // statistics read it from another thread: both under its lock.
  std::mutex m_sendStatLock;
  std::unique_ptr<CIntervalStat> m_pSendStat;
  std::unique_ptr<CVideoAdaptCtrl> m_pAdapt;
  std::unique_ptr<CPictureMotionMeter> m_pMotion;
  std::unique_ptr<CClarityFilter> m_pClarity;
  std::unique_ptr<CVideoResizer> m_pResizer;
  int32_t m_nLastLength = 0;
  float m_fLastQp = 0.0f;

  void* m_pUser = nullptr;
  PacketSink m_pSink = nullptr;
  FrameTimeEvent m_pEvent = nullptr;
  int32_t m_nChannel = 0;

  int32_t m_nDumpYuv = 0;
  int32_t m_nDump264 = 0;
  FILE* m_pYuvFile = nullptr;
  FILE* m_p264File = nullptr;
};
