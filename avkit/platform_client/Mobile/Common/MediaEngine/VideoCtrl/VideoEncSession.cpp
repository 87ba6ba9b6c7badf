/*
 * Encodes captured pictures into a big and a small stream and sends the resulting packets at a
 * controlled pace. WriteData passes pictures and commands to the worker, whose handler OnEncThread
 * configures the two encoders or feeds them. The encoders return packets through PacketSink into a
 * ring buffer, and a timer drains that ring to the sink. When the ring fills up, a shared
 * congestion flag makes HandleFrame leave out the big picture until the queue has shrunk. The ring
 * lock guards the queue and the timer's pacing state; the statistics lock guards the figures
 * GetEncVideoStat collects.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession.h"

#include <cstring>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncoder.h"

namespace videoencsession_detail {

constexpr const char* kEncSessSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoEncSession";
constexpr const char* kEncSessModule = "CVideoEncSession";

// A macro rather than a function, so that __LINE__ is the line of the call.
#define VES_LOG(level, function, ...)                                                               \
  LogWriter::Print(LogWriter::Instance(), level, kEncSessModule, kEncSessSource, __LINE__, function, \
                   __VA_ARGS__)

constexpr uint32_t kEncSessMaxWidth = 1920;
constexpr uint32_t kEncSessMaxHeight = 1200;
// Stream type in a packet's header that counts towards the small stream's statistics; other values
// count towards the big one.
constexpr uint32_t kEncSessMiniStream = 3;
// The statistics line is written at most once per this interval.
constexpr uint32_t kStatLogMs = 1000;

// The 32-bit value wraps after about 49.7 days, so times are compared by their difference, not by
// their size.
uint32_t EncSessNowMs() { return static_cast<uint32_t>(xp_gettickcount()); }

// Releases the ring lock on every way out of a scope, including the early return in OnSendTimer.
class EncSessRingLock {
 public:
  explicit EncSessRingLock(xpmutex_t* m) : m_(m) { xplock_lock(m_); }
  ~EncSessRingLock() { xplock_unlock(m_); }
  EncSessRingLock(const EncSessRingLock&) = delete;
  EncSessRingLock& operator=(const EncSessRingLock&) = delete;

 private:
  xpmutex_t* m_;
};

}  // namespace videoencsession_detail

using namespace videoencsession_detail;

CVideoEncSession::CVideoEncSession(bool multiStream, IMediaEngineSink* sink)
    : m_bMultiStream(multiStream), m_pSink(sink) {
  xplock_init(&m_ringLock);
  std::memset(m_ring, 0, sizeof(m_ring));
  std::memset(m_ringLength, 0, sizeof(m_ringLength));
  m_worker.SetName(xp::strutf16(u"VideoEnc"));
  VES_LOG(4, "CVideoEncSession", "CVideoEncSession::CVideoEncSession. this = %p.", static_cast<void*>(this));
}

CVideoEncSession::~CVideoEncSession() {
  // The timer's callback takes the ring lock, so the timer must be stopped before the lock is
  // destroyed.
  UnInit();
  xplock_destroy(&m_ringLock);
  VES_LOG(4, "~CVideoEncSession", "CVideoEncSession::~CVideoEncSession. this = %p.", static_cast<void*>(this));
}

void CVideoEncSession::Init(bool twoByteQuality) {
  if (m_bInit) return;
  m_worker.SetHandler(this, &CVideoEncSession::OnEncThread);
  m_worker.Start(1, 0);
  VES_LOG(4, "Init", "THREAD. Enc thread start. thread pointer = %p.", static_cast<void*>(&m_worker));
  m_pEnc = std::make_unique<CVideoEncoder>(m_bMultiStream, twoByteQuality);
  m_pEncMini = std::make_unique<CVideoEncoder>(m_bMultiStream, twoByteQuality);
  // Each Init uses two consecutive channel numbers: with the counter at 4, the big encoder gets 4,
  // the small one 5, and the next Init starts at 6.
  m_pEnc->SetChannel(static_cast<int32_t>(m_uChannelCounter));
  m_pEncMini->SetChannel(static_cast<int32_t>(m_uChannelCounter + 1));
  m_uChannelCounter += 2;
  m_pEnc->SetCallbacks(this, &CVideoEncSession::PacketSink, &CVideoEncSession::FrameTimeEvent);
  m_pEncMini->SetCallbacks(this, &CVideoEncSession::PacketSink, &CVideoEncSession::FrameTimeEvent);
  // A format set before Init was only remembered, as there were no encoders yet; it reaches them
  // here.
  m_pEnc->SetSourceFormat(m_nSourceFormat);
  m_pEncMini->SetSourceFormat(m_nSourceFormat);
  m_timer.Start(&CVideoEncSession::TimerEntry, this, kTimerMs);
  VES_LOG(4, "Init", "THREAD. Enc Timer(for sending encoded frame data.) Started. timer pointer = %p.",
          static_cast<void*>(&m_timer));
  // Set last, because timer ticks that come earlier must find the session not ready and send
  // nothing.
  m_bInit = true;
}

void CVideoEncSession::UnInit() {
  if (!m_bInit) return;
  // Both the timer callback and the worker's handler use the encoders, so the two are stopped
  // before the encoders are deleted.
  m_timer.Stop();
  VES_LOG(4, "UnInit", "THREAD. Enc Timer(for sending encoded frame data.) Stoped. timer pointer = %p.",
          static_cast<void*>(&m_timer));
  m_worker.Stop(0);
  VES_LOG(4, "UnInit", "THREAD. Enc thread end. thread pointer = %p.", static_cast<void*>(&m_worker));
  if (m_pEnc) m_pEnc->UnInit();
  if (m_pEncMini) m_pEncMini->UnInit();
  m_pEnc.reset();
  m_pEncMini.reset();
  m_bInit = false;
}

int32_t CVideoEncSession::WriteData(const uint8_t* data, int32_t length, uint32_t sizeWord, int32_t rotation,
                                    uint32_t timeMs) {
  if (data == nullptr || length <= 0) {
    VES_LOG(4, "WriteData", "CVideoEncSession::WriteData pData:%p,nDataLen:%d", static_cast<const void*>(data),
            length);
    return 0;
  }
  const auto len = static_cast<uint32_t>(length);
  // The length alone tells a command from a picture, here and again in OnEncThread. The answer 1
  // means the data was handed to the worker, not that it was encoded.
  if (len == kCommandLength) {
    // A command that finds all command blocks in use is dropped.
    m_worker.WriteCommand(data, len, 0, 0);
  } else {
    m_worker.WriteData(data, len, sizeWord, static_cast<uint32_t>(rotation), timeMs);
  }
  return 1;
}

void CVideoEncSession::SetFitInside(uint8_t on) {
  // The value is kept as well as applied, because the create command sets it again after the
  // encoder's Init.
  m_uFitInside = on;
  if (m_pEnc) m_pEnc->SetFitInside(on != 0);
}

void CVideoEncSession::SetOptionBlock(uint8_t on) {
  // The small encoder takes the kept value at its next create command.
  m_uOptionBlock = on;
  if (m_pEnc) m_pEnc->SetOptionBlock(on != 0);
}

void CVideoEncSession::SetEncMode(int32_t mode) {
  // Other values are ignored. The mode goes to the encoders with each picture, but its effect on
  // the quantiser range starts with the next reset command.
  if (mode == 1 || mode == 2) m_nMode.store(mode);
}

void CVideoEncSession::SetSourceFormat(int32_t format) {
  m_nSourceFormat = format;
  if (m_pEnc) m_pEnc->SetSourceFormat(format);
  if (m_pEncMini) m_pEncMini->SetSourceFormat(format);
}

void CVideoEncSession::SetMediaEngine(IMultiMediaEngine* engine) {
  // A null pointer is ignored, so an engine once set cannot be taken away again, and it must
  // outlive the session's use of it.
  if (engine != nullptr) m_pEngine.store(engine);
}

void CVideoEncSession::SetRemoteKeyFrameEcho(uint32_t captureTime) {
  if (m_pEnc) m_pEnc->SetRemoteKeyFrameEcho(captureTime);
}

void CVideoEncSession::OnRemoteKeyFrame(uint32_t captureTime) {
  if (m_pEnc && m_pEncMini) {
    m_pEnc->SetRemoteKeyFrameEcho(captureTime);
    m_pEncMini->SetRemoteKeyFrameEcho(captureTime);
  }
}

int32_t CVideoEncSession::SetFrmTimeCallback(int32_t code, uint32_t timeMs) {
  IMultiMediaEngine* engine = m_pEngine.load();
  // The time counts as recorded when the session is multi-stream, an engine is set and the engine
  // accepts it. Every other case is logged and answers 0.
  if (m_bMultiStream && engine != nullptr && engine->AddFrameTime(code, timeMs) != 0) return 1;
  VES_LOG(4, "SetFrmTimeCallback",
          "CVideoEncSession::SetFrmTimeCallback, fail to record enc frame time, cpIdx %d, m_blIsSupportMulti %d.",
          code, m_bMultiStream ? 1 : 0);
  return 0;
}

void CVideoEncSession::OnEncThread(uint8_t* data, uint32_t length, uint32_t rotation, uint32_t sizeWord,
                                   uint32_t timeMs) {
  if (!m_pEnc || !m_pEncMini) {
    VES_LOG(4, "OnEncThread", "ERROR. m_pEncMini == NULL || m_pEnc == NULL, m_pEnc = %p, m_pEncMini = %p.",
            static_cast<void*>(m_pEnc.get()), static_cast<void*>(m_pEncMini.get()));
    return;
  }
  if (data == nullptr) {
    VES_LOG(4, "OnEncThread", "pData is NULL");
    return;
  }
  if (length == kCommandLength) {
    tagVidEncCmd cmd;
    // Copied into a local command rather than cast, so the block's alignment does not matter.
    std::memcpy(&cmd, data, sizeof(cmd));
    HandleCommand(cmd);
    return;
  }
  HandleFrame(data, length, rotation, sizeWord, timeMs);
}

// Works on the big encoder, also when the command was for the small one. The grade is written and
// then read back, so a value the encoder changed is the one the next picture hands in again.
void CVideoEncSession::ApplyClarity(const tagVidEncCmd& cmd) {
  m_pEnc->SetAdaptiveResolution(cmd.uAdaptive != 0);
  m_pEnc->SetClarityMode(m_nClarityMode);
  m_pEnc->SetClarityGrade(m_nClarityGrade);
  m_nClarityResult = m_pEnc->GetClarityResult();
  m_nClarityGrade = m_pEnc->GetClarityGrade();
  m_pEnc->SetClarityAuto(m_nClarityAuto);
}

void CVideoEncSession::StoreArgs(StreamArgs* stream, const StreamArgs& args) {
  // GetEncVideoStat reads these arguments under the same lock, so it does not see a half-written
  // set.
  std::lock_guard<std::mutex> lock(m_statLock);
  *stream = args;
}

void CVideoEncSession::HandleCommand(const tagVidEncCmd& cmd) {
  const auto i = [](uint32_t v) { return static_cast<int32_t>(v); };
  const StreamArgs args{cmd.uCodecType, cmd.uWidth, cmd.uHeight, cmd.uFps, cmd.uBitrate};
  switch (cmd.uCmd) {
    case enCmdCreatVidEncArg:
      VES_LOG(4, "OnEncThread", "enCmdCreatVidEncArg");
      m_pEnc->Init(i(cmd.uCodecType), i(cmd.uWidth), i(cmd.uHeight), i(cmd.uFps), i(cmd.uBitrate),
                   i(cmd.uGopDuration), i(cmd.uMaxQp), i(cmd.uMinQp), cmd.uHardware != 0, i(cmd.uRcVbvRate),
                   cmd.uFecOutBand != 0);
      // Session options go in after the encoder's Init, since they may have been set before any
      // create command arrived.
      m_pEnc->SetFitInside(m_uFitInside != 0);
      if (m_uOptionBlock != 0) m_pEnc->SetOptionBlock(true);
      m_pEnc->SetTemporalMode(i(cmd.uTemporalMode));
      ApplyClarity(cmd);
      StoreArgs(&m_big, args);
      // Creating or closing a stream restarts its total, while a reset command keeps it running.
      m_bigStat.ResetTotalCount();
      break;
    case enCmdCreatSmallVidEncArg:
      VES_LOG(4, "OnEncThread", "enCmdCreatSmallVidEncArg");
      // The small picture is always encoded in software.
      m_pEncMini->Init(i(cmd.uCodecType), i(cmd.uWidth), i(cmd.uHeight), i(cmd.uFps), i(cmd.uBitrate),
                       i(cmd.uGopDuration), i(cmd.uMaxQp), i(cmd.uMinQp), false, i(cmd.uRcVbvRate),
                       cmd.uFecOutBand != 0);
      if (m_uOptionBlock != 0) m_pEncMini->SetOptionBlock(true);
      m_pEncMini->SetTemporalMode(i(cmd.uTemporalMode));
      ApplyClarity(cmd);
      StoreArgs(&m_small, args);
      m_smallStat.ResetTotalCount();
      break;
    case enCmdReSetVidEncArg: {
      // In mode 2 the big stream's upper and lower quantiser limits are both 37, which fixes the
      // quantiser. A command with limits 42 and 20 then gives the big encoder 37 and 37 and the
      // small one 42 and 20.
      const bool tight = m_nMode.load() == 2;
      m_pEnc->SetEncParam(i(cmd.uCodecType), i(cmd.uWidth), i(cmd.uHeight), i(cmd.uFps), i(cmd.uBitrate),
                          i(cmd.uGopDuration), tight ? 37 : i(cmd.uMaxQp), tight ? 37 : i(cmd.uMinQp),
                          cmd.uHardware != 0, i(cmd.uRcVbvRate), cmd.uFecOutBand != 0);
      m_pEnc->SetTemporalMode(i(cmd.uTemporalMode));
      ApplyClarity(cmd);
      StoreArgs(&m_big, args);
      break;
    }
    case enCmdReSetSmallVidEncArg: {
      // The mirror of the big stream's case: outside mode 2 the small stream is the one fixed at
      // 37, and it is then kept in software whatever the command says.
      const bool tight = m_nMode.load() != 2;
      m_pEncMini->SetEncParam(i(cmd.uCodecType), i(cmd.uWidth), i(cmd.uHeight), i(cmd.uFps), i(cmd.uBitrate),
                              i(cmd.uGopDuration), tight ? 37 : i(cmd.uMaxQp), tight ? 37 : i(cmd.uMinQp),
                              tight ? false : cmd.uHardware != 0, i(cmd.uRcVbvRate), cmd.uFecOutBand != 0);
      m_pEncMini->SetTemporalMode(i(cmd.uTemporalMode));
      ApplyClarity(cmd);
      StoreArgs(&m_small, args);
      break;
    }
    case enCmdCloseVidEnc:
      m_pEnc->UnInit();
      StoreArgs(&m_big, StreamArgs{});
      m_bigStat.ResetTotalCount();
      break;
    case enCmdCloseSmallVidEnc:
      m_pEncMini->UnInit();
      StoreArgs(&m_small, StreamArgs{});
      m_smallStat.ResetTotalCount();
      break;
    case enCmdSetVidFecArg: {
      const uint32_t* f = cmd.uFec;
      // Both encoders get the same packet sizes, GOP duration and parity settings, whichever
      // streams are running.
      for (CVideoEncoder* enc : {m_pEnc.get(), m_pEncMini.get()}) {
        enc->SetPkgSize(i(cmd.uPkgSize[0]), i(cmd.uPkgSize[1]), i(cmd.uPkgSize[2]));
        enc->SetGopDuration(i(cmd.uGopDuration));
        enc->SetFecInfo(i(f[0]), i(f[1]), i(f[2]), i(f[3]), i(f[4]), i(f[5]), i(f[6]), i(f[7]), i(f[8]));
      }
      // Taken after the encoder calls, so the lock covers just the two figures GetEncVideoStat
      // reports.
      std::lock_guard<std::mutex> lock(m_statLock);
      m_uFecPercent[0] = f[0];
      m_uFecPercent[1] = f[1];
      break;
    }
    default:
      break;
  }
}

// Checks one captured picture, then encodes it small and, unless the queue is congested, big.
void CVideoEncSession::HandleFrame(const uint8_t* data, uint32_t length, uint32_t rotation, uint32_t sizeWord,
                                   uint32_t timeMs) {
  // The word 0x028001E0 is 640 x 480.
  const uint32_t width = sizeWord >> 16;
  const uint32_t height = sizeWord & 0xFFFF;
  m_pEnc->SetClarityAuto(m_nClarityAuto);
  // Calculated in 64 bits because two 16-bit sizes can exceed 32 bits: 65535 x 65535 x 3 / 2 is
  // about 6.4 billion. A 640 x 480 picture needs 460800 bytes; a shorter one is dropped without a
  // log line, a longer one is accepted.
  if (static_cast<uint64_t>(length) < static_cast<uint64_t>(width) * height * 3 / 2) return;
  // A width or height of zero passes the length check above, as it asks for 0 bytes, and is
  // stopped here.
  if (width > kEncSessMaxWidth || height > kEncSessMaxHeight || width == 0 || height == 0) {
    VES_LOG(4, "OnEncThread", "W: %d H:%d", static_cast<int>(width), static_cast<int>(height));
    return;
  }
  IMultiMediaEngine* engine = m_pEngine.load();
  if (m_bMultiStream) {
    if (engine == nullptr) {
      VES_LOG(4, "OnEncThread", "!!!!!CVideoSession::OnEncThread_RTP: m_pMECallback is NULL!\n");
    } else if (engine->AddFrameTime(kFluencyKey, EncSessNowMs()) == 0) {
      VES_LOG(4, "OnEncThread",
              "!!!!!CVideoEncSession::OnEncThread_RTP: fail to set vid flu eva time, cpIdx %d, m_blIsSupportMulti "
              "%d.\n",
              static_cast<int>(kFluencyKey), 1);
    }
  }
  // Counts pictures that passed the checks, including those the big encoder skips below.
  m_capturedStat.Add(1);
  m_pEnc->SetClarityMode(m_nClarityMode);
  m_pEnc->SetClarityGrade(m_nClarityGrade);
  m_pEnc->SetClarityAuto(m_nClarityAuto);
  const auto rot = static_cast<uint8_t>(rotation);
  const auto w = static_cast<int32_t>(width);
  const auto h = static_cast<int32_t>(height);
  const int32_t mode = m_nMode.load();
  m_pEncMini->EncodeFrame(rot, data, w, h, timeMs, mode);
  // Under congestion the big stream pauses while the small one goes on. OnPackets sets the flag,
  // and both OnPackets and the send timer can clear it.
  if (!m_bCongested.load()) m_pEnc->EncodeFrame(rot, data, w, h, timeMs, mode);
  m_nClarityResult = m_pEnc->GetClarityResult();
  m_nClarityGrade = m_pEnc->GetClarityGrade();
}

void CVideoEncSession::PacketSink(void* user, const uint8_t* packed, int32_t count, uint32_t) {
  static_cast<CVideoEncSession*>(user)->OnPackets(packed, count);
}

void CVideoEncSession::FrameTimeEvent(void* user, int32_t code, uint32_t timeMs) {
  static_cast<CVideoEncSession*>(user)->SetFrmTimeCallback(code, timeMs);
}

void CVideoEncSession::TimerEntry(void* owner) { static_cast<CVideoEncSession*>(owner)->OnSendTimer(); }

// The encoder hands over `count` packets back to back, each behind a 4-byte length. Two packets of
// 100 and 60 bytes take 168 bytes here and add 160 to the total.
void CVideoEncSession::OnPackets(const uint8_t* packed, int32_t count) {
  if (packed == nullptr || count <= 0) return;
  uint32_t total = 0;
  const uint8_t* p = packed;
  {
    EncSessRingLock lock(&m_ringLock);
    for (int32_t k = 0; k < count; ++k) {
      uint32_t len;
      // Copied bytewise because a length can start at an odd address after the packet before it.
      std::memcpy(&len, p, 4);
      const uint8_t* packet = p + 4;
      // Advanced before any packet can be dropped, so each `continue` below already points at the
      // next one.
      p = packet + len;
      // Dropped packets are included, so the statistics measure what the encoder produced.
      total += len;
      // Both counters run on and are reduced to a slot only on access, so their unsigned
      // difference is the queue length even after a wrap.
      const uint32_t queued = m_uWrite - m_uRead;
      if (queued < kCongestedAt) {
        m_bCongested.store(false);
      } else {
        m_bCongested.store(true);
        // From kCongestedAt to kMaxQueued packets are still stored while the flag is up; above
        // that they are dropped. The ring therefore needs at least kMaxQueued + 1 slots, or unsent
        // packets would be overwritten.
        if (queued > kMaxQueued) continue;
      }
      // No packet of ours is longer than a slot; a longer one is dropped
      // rather than cut.
      if (len > kSlotBytes) continue;
      const uint32_t slot = m_uWrite % kRingSlots;
      std::memcpy(m_ring[slot], packet, len);
      m_ringLength[slot] = len;
      ++m_uWrite;
    }
  }
  // The stream type is byte 4 of a multi-stream packet or byte 3 of a single-stream one, behind
  // the 4-byte length. Only the first packet is looked at, so one call must carry packets of one
  // stream.
  const uint8_t stream = packed[m_bMultiStream ? 8 : 7];
  (stream == kEncSessMiniStream ? m_smallStat : m_bigStat).Add(total);
}

// The caller holds the ring lock and has checked that the queue is not empty. The lock also covers
// the sink's call, which keeps the slot from being overwritten but makes a slow sink hold up
// OnPackets.
uint32_t CVideoEncSession::SendOne() {
  const uint32_t slot = m_uRead % kRingSlots;
  ++m_uRead;
  const uint32_t len = m_ringLength[slot];
  // Without a sink the packet leaves the queue unsent, and its length is still returned.
  if (m_pSink != nullptr) m_pSink->SendPacket(m_ring[slot], static_cast<int32_t>(len));
  return len;
}

// Sends at most five packets per call, as long as the bytes sent in the current window of about
// one second stay below a budget that grows with time.
void CVideoEncSession::SendPaced(uint32_t rate) {
  for (int n = 0; n < 5; ++n) {
    const uint32_t now = EncSessNowMs();
    // The signed difference keeps the comparison right when the tick count wraps.
    if (static_cast<int32_t>(now - (m_uWindowStart + 990)) >= 0) {
      m_uWindowStart = now;
      m_uWindowBytes = 0;
    }
    // With rate 200 the budget is 2727 bytes at the window's start and 16363 after 500 ms. It is
    // checked before each packet, so the last one may exceed it: 1000-byte packets at the start go
    // out three at a time.
    const uint64_t budget = static_cast<uint64_t>(now + 100 - m_uWindowStart) * (rate * 1500 / 10) / 1100;
    if (m_uWindowBytes >= budget || m_uWrite == m_uRead) break;
    m_uWindowBytes += SendOne();
  }
}

void CVideoEncSession::SendBurst(uint32_t rate) {
  const uint32_t queued = m_uWrite - m_uRead;
  uint32_t e;
  if (rate > 150) {
    // A longer queue empties faster: 30 waiting packets send 5 in this tick, fewer than 12 send 1.
    e = queued < 12 ? 1 : queued / 6;
  } else {
    // At low rates the divisor slows the timer too: with 10 packets waiting, one goes out every
    // second tick, with 20 one on every tick.
    m_uTickDivisor = queued > 14 ? 1 : 2;
    e = queued < 30 ? 1 : 2;
  }
  // One packet more per tick while the queue is above the relief mark.
  if (queued > kRelievedAt) ++e;
  for (uint32_t n = 0; n < e && m_uWrite != m_uRead; ++n) SendOne();
}

void CVideoEncSession::OnSendTimer() {
  {
    EncSessRingLock lock(&m_ringLock);
    // A divisor of 0 lets every tick through uncounted; with 2, every other tick returns here.
    if (m_uTickDivisor > 0) {
      ++m_uTickCount;
      if (m_uTickCount % m_uTickDivisor != 0) return;
    }
  }
  if (!m_bInit || !m_pEnc || !m_pEncMini) return;
  EncSessRingLock lock(&m_ringLock);
  const auto channelRate = static_cast<uint32_t>(m_pEnc->GetParam(4));
  // An encoder that reports no rate yet is paced as if it reported 200.
  const uint32_t rate = channelRate == 0 ? 200 : channelRate;
  if (m_uSmoothSend.load() != 0) {
    SendPaced(rate);
  } else {
    SendBurst(rate);
  }
  // OnPackets clears the flag only when new packets arrive, so without this line a queue that
  // drained in silence would keep the big stream paused.
  if (m_uWrite - m_uRead <= kRelievedAt) m_bCongested.store(false);
}

int32_t CVideoEncSession::GetEncVideoStat(tagVideoEncStat* out) {
  if (out == nullptr) return 0;
  using S = tagVideoEncStat;
  std::lock_guard<std::mutex> lock(m_statLock);
  uint32_t* v = m_encStat.dwValue;
  v[S::kCaptureFps] = m_capturedStat.GetCountRate(10);
  v[S::kKeyFec] = m_uFecPercent[0];
  v[S::kRefFec] = m_uFecPercent[1];
  // The rates first: reading one closes a window that is due, which also
  // moves its frames into the totals.
  v[S::kBigSentFps] = m_bigStat.GetCountRate(1);
  v[S::kSmallSentFps] = m_smallStat.GetCountRate(1);
  v[S::kSentFrames] = static_cast<uint32_t>(m_bigStat.GetTotalCount() + m_smallStat.GetTotalCount());
  CVideoEncoder* big = m_pEnc.get();
  CVideoEncoder* small = m_pEncMini.get();
  // Without encoders, before Init or after UnInit, these figures read 0.
  const auto param = [](CVideoEncoder* enc, int32_t code) {
    return enc != nullptr ? static_cast<uint32_t>(enc->GetParam(code)) : 0u;
  };
  // The size and codec come from the last command, while kBigEncWidth and kBigEncHeight further
  // down are what the encoder itself reports.
  v[S::kBigWidth] = m_big.uWidth;
  v[S::kBigHeight] = m_big.uHeight;
  v[S::kBigCodec] = m_big.uCodecType;
  v[S::kBigSentKbps] = big != nullptr ? big->GetSendBitrate() : 0;
  v[S::kBigHwState] = big != nullptr ? static_cast<uint32_t>(big->GetHwState()) : 0;
  v[S::kBigHwError] = big != nullptr && big->GetHwEncError() ? 1 : 0;
  v[S::kBigHwRate] = big != nullptr ? static_cast<uint32_t>(big->GetHwRateClass()) : 0;
  v[S::kBigEncBitrate] = param(big, 4);
  v[S::kSmallWidth] = m_small.uWidth;
  v[S::kSmallHeight] = m_small.uHeight;
  v[S::kSmallCodec] = m_small.uCodecType;
  v[S::kSmallSentKbps] = small != nullptr ? small->GetSendBitrate() : 0;
  v[S::kSmallHwState] = small != nullptr ? static_cast<uint32_t>(small->GetHwState()) : 0;
  v[S::kSmallEncBitrate] = param(small, 4);
  v[S::kBigEncWidth] = param(big, 1);
  v[S::kBigEncHeight] = param(big, 2);
  *out = m_encStat;
  const uint32_t now = EncSessNowMs();
  if (now - m_uStatLogTime > kStatLogMs) {
    m_uStatLogTime = now;
    VES_LOG(4, "GetEncVideoStat", "capfps :%d ifec:%d pfec:%d dwPkt_S:%d encSendfps:%d encSendbitrate:%d encbit %d  %d",
            static_cast<int>(v[S::kCaptureFps]), static_cast<int>(v[S::kKeyFec]), static_cast<int>(v[S::kRefFec]),
            static_cast<int>(v[S::kSentFrames]), static_cast<int>(v[S::kBigSentFps]),
            static_cast<int>(v[S::kBigSentKbps]), static_cast<int>(v[S::kBigEncBitrate]),
            static_cast<int>(v[S::kSmallEncBitrate]));
  }
  return 1;
}

uint32_t CVideoEncSession::Queued() {
  // The lock makes the two counters belong to the same moment; read separately, they could give a
  // length the queue never had.
  EncSessRingLock lock(&m_ringLock);
  return m_uWrite - m_uRead;
}

uint32_t CVideoEncSession::TickDivisor() {
  EncSessRingLock lock(&m_ringLock);
  return m_uTickDivisor;
}
