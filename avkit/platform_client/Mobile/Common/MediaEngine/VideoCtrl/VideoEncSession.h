// CVideoEncSession: the local video sender of the media engine. One queue
// (the encode worker's) carries both the engine's 108-byte encoder commands
// and captured I420 frames; the encode thread runs the big and the small
// CVideoEncoder of the multi-stream layout, whose packets land in a send
// ring of 200 slots. A send timer thread drains the ring every 10 ms into
// the owner's IMediaEngineSink, paced or in bursts. The ring doubles as
// the congestion signal: while 133 or more packets wait, the big picture
// is not encoded.
//
// Threads: the writer (commands from the room thread, frames from the
// capture thread), the encode worker, the encoders' output path (packet
// sink) and the send timer. The ring lock guards the ring and the pacing
// state for the packet sink and a whole timer tick; the owner sink is
// called with it held. The congestion flag is read by the worker without
// that lock. Init, UnInit and the option setters belong to the engine's
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "avkit/XPlatform/xputil/xplock.h"
#include "avkit/platform_client/Mobile/AVGSDK/QualityStatistics/IntervalStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VrtThreadModel.h"

class CVideoEncoder;
class IMediaEngineSink;
class IMultiMediaEngine;

// Encoder command codes of the command record.
enum enVidEncCmd : uint32_t {
  enCmdCreatVidEncArg = 0,
  enCmdCreatSmallVidEncArg = 1,
  enCmdReSetVidEncArg = 2,
  enCmdReSetSmallVidEncArg = 3,
  enCmdCloseVidEnc = 4,
  enCmdCloseSmallVidEnc = 5,
  enCmdSetVidFecArg = 6,
};

// The 108-byte command record (native byte order, unused bytes 0).
struct tagVidEncCmd {
  uint32_t uCmd;          // 0
  uint32_t uCodecType;    // 4
  uint32_t uWidth;        // 8
  uint32_t uHeight;       // 12
  uint32_t uFps;          // 16
  uint32_t uBitrate;      // 20, kbit/s
  uint32_t uGopDuration;  // 24
  uint32_t uPkgSize[3];   // 28: key, reference, predicted
  uint32_t uFec[9];       // 40: the nine values of SetFecInfo
  uint8_t reserved[4];    // 76
  uint32_t uMaxQp;        // 80
  uint32_t uMinQp;        // 84
  uint32_t uTemporalMode; // 88
  uint32_t uHardware;     // 92
  uint8_t uAdaptive;      // 96
  uint8_t pad[3];         // 97
  uint32_t uRcVbvRate;    // 100
  uint32_t uFecOutBand;   // 104
};
static_assert(sizeof(tagVidEncCmd) == 108, "the command record is 108 bytes");

class CVideoEncSession {
 public:
  static constexpr uint32_t kCommandLength = 108;
  static constexpr uint32_t kRingSlots = 200;
  static constexpr uint32_t kSlotBytes = 2048;
  static constexpr uint32_t kCongestedAt = 133;
  static constexpr uint32_t kMaxQueued = 198;
  static constexpr uint32_t kRelievedAt = 99;
  static constexpr uint32_t kTimerMs = 10;
  static constexpr uint32_t kFluencyKey = 4096;

  CVideoEncSession(bool multiStream, IMediaEngineSink* sink);
  ~CVideoEncSession();
  CVideoEncSession(const CVideoEncSession&) = delete;
  CVideoEncSession& operator=(const CVideoEncSession&) = delete;

  // Starts the worker, makes both encoders (channels n and n + 1) and
  // starts the send timer.
  void Init(bool twoByteQuality);
  void UnInit();

  // A length of exactly 108 is a command, any other a frame (size word =
  // width << 16 | height). 0 for null data or length 0, else 1.
  int32_t WriteData(const uint8_t* data, int32_t length, uint32_t sizeWord, int32_t rotation,
                    uint32_t timeMs);

  // Options, kept and passed on to the encoders that exist.
  void SetFitInside(uint8_t on);
  void SetOptionBlock(uint8_t on);
  void SetSmoothSend(uint8_t on) { m_uSmoothSend.store(on); }
  void SetEncRateValue(uint32_t value) { m_uRateValue = value; }
  // Modes 1 and 2 are taken, others ignored.
  void SetEncMode(int32_t mode);
  void SetSourceFormat(int32_t format);
  void SetMediaEngine(IMultiMediaEngine* engine);
  void SetRemoteKeyFrameEcho(uint32_t captureTime);
  // The capture time of a key frame just received from a remote user.
  void OnRemoteKeyFrame(uint32_t captureTime);

  // The encoders' frame-time callback.
  int32_t SetFrmTimeCallback(int32_t code, uint32_t timeMs);

  // One step of the send timer (the timer thread calls it every 10 ms).
  void OnSendTimer();
  // Ends the timer thread so that a test drives the steps itself.
  void StopSendTimerForTesting() { m_timer.Stop(); }
  // The encoders' packet sink: `count` packets, each a u32 length then
  // its bytes.
  void OnPackets(const uint8_t* packed, int32_t count);

  // State read by the engine and by tests.

  // Refreshes the encode figures from the counters and both encoders and
  // copies them out (a line at most once a second); 0 without out, else 1.
  int32_t GetEncVideoStat(tagVideoEncStat* out);

  uint8_t FitInside() const { return m_uFitInside; }
  uint8_t OptionBlock() const { return m_uOptionBlock; }
  uint8_t SmoothSend() const { return m_uSmoothSend.load(); }
  uint32_t RateValue() const { return m_uRateValue; }
  int32_t Mode() const { return m_nMode.load(); }
  int32_t SourceFormat() const { return m_nSourceFormat.load(); }
  bool IsInit() const { return m_bInit.load(); }
  bool Congested() const { return m_bCongested.load(); }
  uint32_t Queued();
  uint32_t TickDivisor();
  uint32_t FecPercent(int kind) {
    std::lock_guard<std::mutex> lock(m_statLock);
    return m_uFecPercent[kind];
  }
  CVideoEncoder* BigEncoder() const { return m_pEnc.get(); }
  CVideoEncoder* SmallEncoder() const { return m_pEncMini.get(); }
  CVrtThreadModelBase& Worker() { return m_worker; }

 private:
  struct StreamArgs {
    uint32_t uCodecType = 0, uWidth = 0, uHeight = 0, uFps = 0, uBitrate = 0;
  };

  void OnEncThread(uint8_t* data, uint32_t length, uint32_t rotation, uint32_t sizeWord,
                   uint32_t timeMs);
  void HandleCommand(const tagVidEncCmd& cmd);
  void HandleFrame(const uint8_t* data, uint32_t length, uint32_t rotation, uint32_t sizeWord,
                   uint32_t timeMs);
  // Temporal mode, adaptive flag and clarity filter settings of a create or
  // reset command.
  void ApplyClarity(const tagVidEncCmd& cmd);
  // Stores one stream's arguments under the statistics lock.
  void StoreArgs(StreamArgs* stream, const StreamArgs& args);
  void SendPaced(uint32_t rate);
  void SendBurst(uint32_t rate);
  // Hands the packet at the read counter to the owner sink (ring lock held).
  uint32_t SendOne();

  static void PacketSink(void* user, const uint8_t* packed, int32_t count, uint32_t captureTime);
  static void FrameTimeEvent(void* user, int32_t code, uint32_t timeMs);
  static void TimerEntry(void* owner);

  const bool m_bMultiStream;
  IMediaEngineSink* const m_pSink;
  std::atomic<IMultiMediaEngine*> m_pEngine{nullptr};

  CIntervalStat m_capturedStat{1};
  CIntervalStat m_bigStat{1};
  CIntervalStat m_smallStat{1};

  std::unique_ptr<CVideoEncoder> m_pEnc;
  std::unique_ptr<CVideoEncoder> m_pEncMini;
  CVrtThreadModel<CVideoEncSession> m_worker;

  uint8_t m_uFitInside = 0;
  uint8_t m_uOptionBlock = 0;
  std::atomic<uint8_t> m_uSmoothSend{0};
  uint32_t m_uRateValue = 150;
  std::atomic<int32_t> m_nMode{1};
  // Set from the capture side, handed to the encoders on the encoding thread.
  std::atomic<int32_t> m_nSourceFormat{0};
  int32_t m_nClarityMode = 0;
  int32_t m_nClarityGrade = 0;
  int32_t m_nClarityAuto = 0;
  int32_t m_nClarityResult = 0;
  // The stream arguments and FEC percentages are the worker's, read by the
  // statistics under the statistics lock, which also guards the record.
  std::mutex m_statLock;
  StreamArgs m_big;
  StreamArgs m_small;
  uint32_t m_uFecPercent[2] = {0, 0};  // guarded by m_statLock
  tagVideoEncStat m_encStat;
  uint32_t m_uStatLogTime = 0;

  xpmutex_t m_ringLock;
  uint8_t m_ring[kRingSlots][kSlotBytes];
  uint32_t m_ringLength[kRingSlots];
  uint32_t m_uRead = 0;
  uint32_t m_uWrite = 0;
  uint32_t m_uWindowStart = 0;
  uint32_t m_uWindowBytes = 0;
  std::atomic<bool> m_bCongested{false};
  uint32_t m_uTickDivisor = 0;
  uint32_t m_uTickCount = 0;

  CVrtPeriodicThread m_timer;
  uint32_t m_uChannelCounter = 0;
  std::atomic<bool> m_bInit{false};
};
