// CVideoSession: one remote user's video receive session, made by the media
// engine on the first video packet of a user index and handed every further
// packet of that index.
//
// Packets go into the session's jitter buffer; a packet that leaves a
// finished frame there writes a 4-byte wake-up item to the decode worker,
// which takes the oldest finished frame, decodes it (re-initialising the
// decoder when the stream's codec changes, asking the engine for a key
// frame once per group of pictures when decoding fails) and hands every
// picture, converted when the owner wants another format or size, to the
// owner sink. While the jitter buffer holds back a finished frame the
// worker polls every 20 ms of the platform clock.
//
// Threads: Receive and the setters come from the engine's receive path;
// OnDecThread and the picture callback run on the decode worker. The
// jitter lock guards the jitter buffer, the statistics lock the receive
// figures; the remaining fields are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VrtThreadModel.h"

class IMediaEngineSink;
class IVideoSessionSink;
class CMultiMediaEngine;
class CVideoDecoder;
class CVideoJitterBuf;
class VidConvertProc;
struct tagDecFrameAttr;

// The receive figures of one session, as the engine reports them.
struct tagRecvVideoStat {
  float fLossRate = 0;           // percent, from the receive-quality calculator
  uint32_t uWindowMean = 0;      // the calculator's per-window mean
  uint32_t uRecvKbps = 0;
  uint32_t uDecKbps = 0;
  uint32_t uDecFps = 0;          // tenths of frames per second
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint32_t uCodecType = 0;
  uint32_t uPackets = 0;
  uint32_t uFrameDelay = 0;      // ms
  uint32_t uFluency[2] = {0, 0};
  uint32_t uStalls = 0;          // in the last 4-second window
  int32_t nHwState = 0;
  int32_t nHwState2 = 0;
};

class CVideoSession {
 public:
  // Output gaps above this are stalls.
  static constexpr uint32_t kStallMs = 500;
  static constexpr uint32_t kWindowMs = 3999;
  static constexpr int kPollMs = 20;
  static constexpr uint32_t kDefaultQuality = 20;
  // Fluency keys: frame taken for decoding, picture handed on.
  static constexpr int32_t kDecodeFluencyKey = 20480;
  static constexpr int32_t kOutputFluencyKey = 24576;

  CVideoSession(int32_t layout, uint8_t optionBlock, uint32_t value);
  ~CVideoSession();
  CVideoSession(const CVideoSession&) = delete;
  CVideoSession& operator=(const CVideoSession&) = delete;

  // 1, or 0 when no decoder can be had; the user index becomes
  // decoderIndex + 1.
  int32_t Init(int32_t decoderIndex, int32_t reserved, IMediaEngineSink* owner, IVideoSessionSink* sink);
  void UnInit();
  // 0 when not initialised, without data or with length 0; else 1.
  int32_t Receive(const uint8_t* data, int32_t length);

  // Only 1 and 2 are taken (2 the sub-stream).
  void SetStreamKind(int32_t kind);
  void SetDecodeOption(uint16_t option);
  void SetUserValue(uint32_t value);
  void SetUserFlag(uint8_t flag);
  void SetHwDecFlag(uint32_t hwDec, int32_t outMode);
  void SetEngine(CMultiMediaEngine* engine);

  // The worker's handler; the item only signals work.
  void OnDecThread(uint8_t* data, uint32_t length, uint32_t word2, uint32_t word1, uint32_t word3);
  // The decoder's picture output.
  void OnDecCallBack(const uint8_t* picture, int32_t width, int32_t height, int32_t rotation,
                     int32_t frameType, int32_t gopIndex, const tagDecFrameAttr* attr);
  // Hands a decoded I420 picture to the owner sink.
  void SendDecFrameToRender(uint8_t* picture, int32_t width, int32_t height, int32_t rotation);

  // Fills the receive figures (the loss fields are the engine's).
  void GetRecvVideoStat(tagRecvVideoStat* out);

  bool IsInitialised() const { return m_bInit.load(); }
  int32_t UserIndex() const { return m_nUserIndex.load(); }
  int32_t StreamKind() const { return m_nStreamKind.load(); }
  uint16_t DecodeOption() const { return m_uDecodeOption.load(); }
  uint32_t UserValue() const { return m_uUserValue.load(); }
  uint8_t UserFlag() const { return m_uUserFlag.load(); }
  uint32_t HwDecFlag() const { return m_uHwDec.load(); }
  uint8_t OptionBlock() const { return m_uOptionBlock; }
  CMultiMediaEngine* Engine() const { return m_pEngine.load(); }
  IMediaEngineSink* Owner() const { return m_pOwner.load(); }
  uint32_t CodecType() const { return m_uCodecType.load(); }
  // Packets taken while initialised.
  uint32_t ReceivedPackets() const { return m_uPackets.load(); }
  uint64_t ReceivedBytes() const { return m_uBytes.load(); }
  // Wake-up items written (by Receive and by the worker's polling).
  uint32_t WakeUps() const { return m_uWakeUps.load(); }
  // Frames the worker took from the jitter buffer.
  uint32_t FramesTaken() const { return m_uFramesTaken.load(); }
  CVideoDecoder* Decoder() const { return m_pDecoder.get(); }
  CVrtThreadModel<CVideoSession>& Worker() { return m_worker; }

 private:
  static void DecPicture(void* owner, const uint8_t* picture, int32_t width, int32_t height,
                         int32_t rotation, int32_t frameType, int32_t gopIndex,
                         const tagDecFrameAttr* attr);
  static void DecGetBuffer(void* owner, uint8_t** buffer, int32_t length);
  void WakeWorker(uint32_t length);
  // Records a fluency time stamp under `key` + user index.
  void AddFrameTime(int32_t key, uint32_t now, const char* function);

  int32_t m_nLayout;
  uint8_t m_uOptionBlock;
  uint32_t m_uValue;
  std::atomic<bool> m_bInit{false};
  std::atomic<int32_t> m_nUserIndex{0};
  std::atomic<int32_t> m_nStreamKind{1};
  std::atomic<uint16_t> m_uDecodeOption{0};
  std::atomic<uint32_t> m_uUserValue{0};
  std::atomic<uint8_t> m_uUserFlag{0};
  std::atomic<uint32_t> m_uHwDec{0};
  std::atomic<uint32_t> m_uCodecType{2};
  uint8_t m_uFluencyFlag;
  std::atomic<CMultiMediaEngine*> m_pEngine{nullptr};
  std::atomic<IMediaEngineSink*> m_pOwner{nullptr};
  std::atomic<IVideoSessionSink*> m_pSink{nullptr};
  std::atomic<uint32_t> m_uPackets{0};
  std::atomic<uint64_t> m_uBytes{0};
  std::atomic<uint32_t> m_uWakeUps{0};
  std::atomic<uint32_t> m_uFramesTaken{0};

  std::unique_ptr<CVideoDecoder> m_pDecoder;
  std::mutex m_jitterLock;
  std::unique_ptr<CVideoJitterBuf> m_pJitter;
  // The packet in the jitter buffer's hands (it edits packets in place).
  std::vector<uint8_t> m_packet;
  std::unique_ptr<VidConvertProc> m_pConvert;
  CVrtThreadModel<CVideoSession> m_worker;
  // Cuts the worker's 20 ms poll short when the session stops.
  xpevent_t m_hPoll = nullptr;

  CIntervalStat m_decBytes{0};
  CIntervalStat m_recvBytes{0};
  CIntervalStat m_decFrames{0};

  // Receive figures, under the statistics lock.
  std::mutex m_statLock;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  uint32_t m_uFluency[2] = {0, 0};
  uint32_t m_uStalls = 0;
  uint32_t m_uWindowStalls = 0;
  uint32_t m_uLastQuality = kDefaultQuality;
  uint32_t m_uLastOutput = 0;
  bool m_bHasLastOutput = false;
  uint32_t m_uWindowStart = 0;
  bool m_bWindowStarted = false;
  std::vector<uint32_t> m_samples;
  // Decode-thread only.
  int32_t m_nLastNackGop = 0;
};
