/*
 * Buffers one user's packets in Receive, decodes the finished frames on a worker thread and passes
 * the pictures to the owner sink. Init must come first, as Receive, the worker handler and the
 * picture callback return early while m_bInit is false. Receive fills the jitter buffer and wakes
 * the worker, OnDecThread takes one frame per call and runs the decoder, and the decoder reports
 * back through DecPicture to OnDecCallBack, which renders and keeps the figures. GetRecvVideoStat
 * reads those figures, sharing m_statLock with the decode side, while m_jitterLock covers the
 * jitter buffer alone.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"

#include <cstring>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaQuality.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoDecoder.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoJitterBuf.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSessionSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoUtil/VidConvertProc.h"

namespace videosession_detail {
constexpr const char* kModule = "VideoSession";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession";
// Cut to 32 bits, so the value wraps; times may be compared only by unsigned subtraction, which
// stays right across one wrap.
uint32_t NowMs() { return static_cast<uint32_t>(xp_gettickcount()); }
bool IsKeyFrame(int32_t type) { return type == 0 || type == 4; }
}  // namespace videosession_detail

// A macro, so that __LINE__ gives the line of the caller.
#define VS_LOG(level, function, ...)                                                                 \
  LogWriter::Print(LogWriter::Instance(), level, videosession_detail::kModule,                     \
                   videosession_detail::kSource, __LINE__, function, __VA_ARGS__)

// The worker gets its object and handler here but does not run before Init starts it. The fluency
// flag is the low byte of layout, and 0 turns off frame-time recording in AddFrameTime.
CVideoSession::CVideoSession(int32_t layout, uint8_t optionBlock, uint32_t value)
    : m_nLayout(layout),
      m_uOptionBlock(optionBlock),
      m_uValue(value),
      m_uFluencyFlag(static_cast<uint8_t>(layout)),
      m_pJitter(std::make_unique<CVideoJitterBuf>(true)),
      m_worker(this, &CVideoSession::OnDecThread),
      m_hPoll(xpevent_create(false, false)) {
  (void)m_nLayout;
  (void)m_uValue;
  if (m_uOptionBlock) m_pJitter->SetOptionBlock();
  VS_LOG(4, "CVideoSession", "CVideoSession::CVideoSession. this = %p.", static_cast<void*>(this));
}

// UnInit goes first because the worker uses the jitter buffer, decoder and converter that are
// freed after it.
CVideoSession::~CVideoSession() {
  UnInit();
  {
    std::lock_guard<std::mutex> lock(m_jitterLock);
    m_pJitter.reset();
  }
  m_pDecoder.reset();
  m_pConvert.reset();
  if (m_hPoll) xpevent_destroy(m_hPoll);
  VS_LOG(4, "~CVideoSession", "CVideoSession::~CVideoSession. this = %p.", static_cast<void*>(this));
}

int32_t CVideoSession::Init(int32_t decoderIndex, int32_t, IMediaEngineSink* owner, IVideoSessionSink* sink) {
  if (!m_pDecoder) m_pDecoder = std::make_unique<CVideoDecoder>();
  if (!m_pDecoder) return 0;
  // The flag may have been set before a decoder existed, when SetHwDecFlag could only store it, so
  // it is handed over here.
  m_pDecoder->SetHwDecFlag(m_uHwDec.load() != 0, 0);
  m_pDecoder->Init(2, decoderIndex);
  // Must name the codec the decoder was just initialised with, since OnDecThread compares against
  // it to decide on a re-initialisation.
  m_uCodecType = 2;
  {
    std::lock_guard<std::mutex> lock(m_jitterLock);
    if (!m_pJitter) {
      m_pJitter = std::make_unique<CVideoJitterBuf>(true);
      if (m_uOptionBlock) m_pJitter->SetOptionBlock();
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_statLock);
    m_uWidth = m_uHeight = 0;
  }
  // User indexes start one above decoder indexes: decoder 0 serves user 1. OnDecThread subtracts
  // the 1 again when it re-initialises the decoder.
  m_nUserIndex = decoderIndex + 1;
  m_pOwner = owner;
  m_pSink = sink;
  m_pDecoder->SetDecodeCallback(this, &CVideoSession::DecPicture, &CVideoSession::DecGetBuffer);
  // Initialised before the worker runs, so that its first item is handled.
  m_bInit = true;
  m_worker.Start(1, 0);
  VS_LOG(4, "Init", "THREAD. Dec thread start. thread pointer = %p, tiny id index = %d.",
         static_cast<void*>(&m_worker), decoderIndex);
  return 1;
}

void CVideoSession::UnInit() {
  // The exchange lets just one caller do the teardown, and a second call or one without Init does
  // nothing. Clearing the flag first also turns away new packets, worker items and pictures while
  // the rest shuts down.
  if (!m_bInit.exchange(false)) return;
  // The worker may be in its 20 ms poll.
  if (m_hPoll) xpevent_signal(m_hPoll);
  m_worker.Stop(0);
  VS_LOG(4, "UnInit", "THREAD. Dec thread end. thread pointer = %p.", static_cast<void*>(&m_worker));
  // Comes after the worker's stop because OnDecThread calls the decoder without a lock. The jitter
  // buffer stays until the destructor.
  if (m_pDecoder) m_pDecoder->UnInit();
  m_pOwner = nullptr;
  m_pSink = nullptr;
}

// Called with m_jitterLock held. The count goes up whether or not the queue has room for the item,
// so it can exceed the number of handler runs.
void CVideoSession::WakeWorker(uint32_t length) {
  ++m_uWakeUps;
  m_worker.WriteData(&length, 4, 0, 0, 0);
}

int32_t CVideoSession::Receive(const uint8_t* data, int32_t length) {
  if (!m_bInit || !data || length <= 0) return 0;
  ++m_uPackets;
  m_uBytes += static_cast<uint64_t>(length);
  {
    std::lock_guard<std::mutex> lock(m_jitterLock);
    if (m_pJitter) {
      // The caller's data is const but the jitter buffer edits packets, hence the copy. One vector
      // serves all packets, which works because it is touched only under the jitter lock.
      m_packet.assign(data, data + length);
      m_pJitter->InputPacket(m_packet.data(), length);
      if (m_pJitter->FrameCount() >= 1) WakeWorker(static_cast<uint32_t>(length));
    }
  }
  m_recvBytes.Add(static_cast<uint32_t>(length));
  // 1 means the packet was handed on; the result of the jitter buffer is not passed back.
  return 1;
}

void CVideoSession::SetStreamKind(int32_t kind) {
  // Other kinds leave the earlier one in force.
  if (kind != 1 && kind != 2) return;
  m_nStreamKind = kind;
  if (m_pDecoder) m_pDecoder->SetDataType(kind);
}
void CVideoSession::SetDecodeOption(uint16_t option) {
  m_uDecodeOption = option;
  if (m_pDecoder) m_pDecoder->SetCpuVideoAbility(option);
}
void CVideoSession::SetUserValue(uint32_t value) {
  m_uUserValue = value;
  if (m_pDecoder) m_pDecoder->SetViewMode(value);
}
void CVideoSession::SetUserFlag(uint8_t flag) {
  m_uUserFlag = flag;
  if (m_pDecoder) m_pDecoder->SetViewFlag(flag);
}

void CVideoSession::SetHwDecFlag(uint32_t hwDec, int32_t outMode) {
  // Only a changed hwDec goes on to the decoder; setting 1 when it is already 1 ends here.
  if (m_uHwDec.exchange(hwDec) == hwDec) return;
  if (m_pDecoder) m_pDecoder->SetHwDecFlag(hwDec != 0, outMode);
  VS_LOG(4, "SetHwDecFlag", "SetHwDecFlag bHwDec[%u] OutMode[%d]", hwDec, outMode);
}

void CVideoSession::SetEngine(CMultiMediaEngine* engine) {
  // Null is ignored, so an engine once set can be replaced but not removed, and it has to live as
  // long as the session may record frame times.
  if (engine) m_pEngine = engine;
}

void CVideoSession::AddFrameTime(int32_t key, uint32_t now, const char* function) {
  // The two keys lie 4096 apart, which keeps the series of user indexes below 4096 separate. User
  // 3 records under 20483 when a frame is taken and under 24579 when its picture is output.
  const int32_t index = m_nUserIndex.load() + key;
  CMultiMediaEngine* engine = m_pEngine.load();
  if (m_uFluencyFlag && engine) {
    if (engine->AddFrameTime(index, now) == 0) {
      VS_LOG(5, function,
             "!!!!!CVideoSession::OnDecThread: fail to set vid flu eva time, cpIdx %d, m2m "
             "m_blIsSupportMulti %d.\n",
             index, m_uFluencyFlag);
    }
    return;
  }
  // No point-to-point recorder exists in this engine.
  VS_LOG(5, function, "!!!!!CVideoSession::OnDecThread: can't record frame time! m_blIsSupportMulti %d.\n",
         m_uFluencyFlag);
}

void CVideoSession::OnDecThread(uint8_t*, uint32_t, uint32_t, uint32_t, uint32_t) {
  if (!m_bInit) return;
  std::unique_ptr<tagRecvVideoFrame> frame;
  {
    // The lock covers only taking the frame. Decoding runs after its release, so Receive can go on
    // adding packets meanwhile.
    std::lock_guard<std::mutex> lock(m_jitterLock);
    if (!m_pJitter) return;
    frame = m_pJitter->QueryFrameForDec();
    if (!frame && m_pJitter->FrameCount() >= 1) {
      // A frame is held back: poll until it is handed out.
      WakeWorker(4);
    } else if (!frame) {
      return;
    } else if (m_pJitter->FrameCount() >= 1) {
      // The worker's queue keeps two wake-ups, so frames finished faster
      // than it takes them outnumber their wake-ups: it wakes itself for
      // the next one, else the last frames before a pause in the stream
      // would wait for a packet that may never come.
      WakeWorker(4);
    }
  }
  if (!frame) {
    // The wake-up written above is already queued, so the handler runs again after this wait, at
    // most 20 ms later. Waiting outside the lock keeps Receive free to add packets.
    xpevent_timedwait(m_hPoll, kPollMs);
    return;
  }
  ++m_uFramesTaken;
  // One load into a local, because UnInit may clear m_pSink between a null check and the call.
  IVideoSessionSink* sink = m_pSink.load();
  if (videosession_detail::IsKeyFrame(frame->nFrameType) && sink)
    sink->OnRemoteKeyFrame(m_nUserIndex.load(), frame->uCaptureTime);
  AddFrameTime(kDecodeFluencyKey, videosession_detail::NowMs(), "OnDecThread");

  // A frame with codec type 0 counts as codec 2, the one Init starts with, so such a stream causes
  // no re-initialisation.
  const uint32_t codec = frame->nCodecType == 0 ? 2u : static_cast<uint32_t>(frame->nCodecType);
  if (codec != m_uCodecType.load()) {
    m_pDecoder->UnInit();
    m_pDecoder->Init(static_cast<int32_t>(codec), m_nUserIndex.load() - 1);
    m_uCodecType = codec;
  }

  tagDecFrameAttr attr;
  attr.uCaptureTime = frame->uCaptureTime;
  attr.uQuality = static_cast<uint32_t>(frame->nQuality);
  // Clamped to 0 up to kOptionBytes before the copy: a negative length would become a huge size_t,
  // and a longer one would run past attr.option.
  const int32_t optionLen = frame->nOptionLen < 0 ? 0
                            : frame->nOptionLen > tagDecFrameAttr::kOptionBytes ? tagDecFrameAttr::kOptionBytes
                                                                                : frame->nOptionLen;
  std::memcpy(attr.option, frame->option, static_cast<size_t>(optionLen));
  attr.nOptionLen = optionLen;
  std::memcpy(attr.trailer, frame->trailer, sizeof attr.trailer);
  // Rotation sits in the low 32 bits and the reference frame index in the high 32: rotation 1 with
  // reference 5 gives 0x0000000500000001. The casts to uint32_t stop a negative value from
  // spreading its sign bits into the other half.
  const uint64_t rotationAndRef = static_cast<uint32_t>(frame->nRotation) |
                                  static_cast<uint64_t>(static_cast<uint32_t>(frame->nRefFrameIndex)) << 32;
  int32_t width = 0, height = 0;
  // A frame without data is not decoded and counts as a failure, so it can lead to a key-frame
  // request below.
  const int ok = frame->HasFrame()
                     ? m_pDecoder->DecodeFrame(frame->nGopIndex, frame->nFrameType, frame->nFrameIndex,
                                               frame->frame.data(), frame->nLength, &width, &height,
                                               rotationAndRef, &attr, frame->bMerged)
                     : 0;
  if (ok) {
    m_decBytes.Add(static_cast<uint32_t>(frame->nLength));
    // For codecs 3 to 5 with hardware decoding on and no quality sent along, the quality is
    // estimated from the quantiser in the frame's own bytes. OnDecCallBack takes over only a
    // non-zero quality, so the estimate is stored here for the samples of later pictures.
    if (codec >= 3 && codec <= 5 && m_uHwDec.load() && frame->nQuality == 0) {
      const int qp = FrameQuantiser(frame->frame.data(), static_cast<size_t>(frame->nLength),
                                    m_pDecoder->HeaderReader());
      const uint32_t quality = VideoQualityFromQp(static_cast<int>(codec), frame->nFrameType, qp,
                                                  frame->nLength, 0, width, height);
      if (quality != 0) {
        frame->nQuality = static_cast<int32_t>(quality);
        std::lock_guard<std::mutex> lock(m_statLock);
        m_uLastQuality = quality;
      }
    }
  } else if (frame->nGopIndex != m_nLastNackGop) {
    // Remembering the group limits requests to one per run of failures: if frames 3, 4 and 5 of
    // group 7 fail, only frame 3 asks, and a failure in group 8 asks again.
    VS_LOG(4, "OnDecThread", "Send NACK Require I/GF GOPIndex[%u] GopIndexLastNack[%u]",
           static_cast<uint32_t>(frame->nGopIndex), static_cast<uint32_t>(m_nLastNackGop));
    if (sink) sink->OnKeyFrameNeeded(frame->nGopIndex, static_cast<uint32_t>(frame->nFrameIndex));
    m_nLastNackGop = frame->nGopIndex;
  }
}

// The decoder calls a plain function, so the session travels as the owner pointer given to
// SetDecodeCallback.
void CVideoSession::DecPicture(void* owner, const uint8_t* picture, int32_t width, int32_t height,
                               int32_t rotation, int32_t frameType, int32_t gopIndex,
                               const tagDecFrameAttr* attr) {
  static_cast<CVideoSession*>(owner)->OnDecCallBack(picture, width, height, rotation, frameType,
                                                    gopIndex, attr);
}

// Logs only and leaves the buffer argument untouched.
void CVideoSession::DecGetBuffer(void* owner, uint8_t**, int32_t) {
  VS_LOG(5, "DecGetBuffer", "CVideoSession::OnDecThread:DecGetBuffer() %p .\n", owner);
}

void CVideoSession::OnDecCallBack(const uint8_t* picture, int32_t width, int32_t height, int32_t rotation,
                                  int32_t frameType, int32_t, const tagDecFrameAttr* attr) {
  if (!m_bInit) return;
  if (videosession_detail::IsKeyFrame(frameType)) {
    if (IVideoSessionSink* sink = m_pSink.load())
      sink->OnDecodedKeyFrame(m_nUserIndex.load(), attr ? attr->uCaptureTime : 0);
  }
  // Taken before rendering and used for the fluency stamp, the gap and the window, so all three
  // agree.
  const uint32_t now = videosession_detail::NowMs();
  if (picture && width > 0 && height > 0) {
    AddFrameTime(kOutputFluencyKey, now, "OnDecCallBack");
    // The picture is the decoder's; only the renderer's conversion reads it.
    SendDecFrameToRender(const_cast<uint8_t*>(picture), width, height, rotation);
    m_decFrames.Add(1);
    // Locked only after the sink has returned: std::mutex is not recursive, so a sink that asked
    // for the statistics under this lock would deadlock.
    std::lock_guard<std::mutex> lock(m_statLock);
    if (m_bHasLastOutput) {
      // The first picture of a window has no predecessor and gives no gap. A gap of 500 ms is no
      // stall, 501 ms is one.
      const uint32_t gap = now - m_uLastOutput;
      if (gap > kStallMs) ++m_uWindowStalls;
      // Uses the quality of the earlier picture, the one on show during the gap, so it must
      // precede the update of m_uLastQuality below.
      m_samples.push_back(StallAdjustedQuality(m_uLastQuality, gap));
    }
    m_uLastOutput = now;
    m_bHasLastOutput = true;
    if (attr && attr->uQuality != 0) m_uLastQuality = attr->uQuality;
  } else {
    VS_LOG(5, "OnDecCallBack", "CVideoSession::OnDecThread:DecodeFrame() error %d, %d, %d.\n", width, height,
           static_cast<int>(reinterpret_cast<uintptr_t>(picture) != 0));
  }
  // The guard above ended with its block, so this second lock does not block on itself. Failed
  // pictures come here too: they keep the old size but can still close a window.
  std::lock_guard<std::mutex> lock(m_statLock);
  if (width > 0 && height > 0 &&
      (static_cast<uint32_t>(width) != m_uWidth || static_cast<uint32_t>(height) != m_uHeight)) {
    m_uWidth = static_cast<uint32_t>(width);
    m_uHeight = static_cast<uint32_t>(height);
  }
  if (!m_bWindowStarted) {
    m_bWindowStarted = true;
    m_uWindowStart = now;
  } else if (now - m_uWindowStart > kWindowMs) {
    const uint32_t pair = LowHalfQualityAverage(m_samples.data(), m_samples.size());
    m_uFluency[0] = QualityFirst(pair);
    m_uFluency[1] = QualitySecond(pair);
    m_samples.clear();
    // The closing picture's gap already went into the old window, so the next picture starts
    // afresh without one.
    m_bHasLastOutput = false;
    m_uStalls = m_uWindowStalls;
    m_uWindowStalls = 0;
    m_uWindowStart = now;
  }
}

void CVideoSession::SendDecFrameToRender(uint8_t* picture, int32_t width, int32_t height, int32_t rotation) {
  if (!m_bInit) return;
  IMediaEngineSink* owner = m_pOwner.load();
  if (!owner) {
    VS_LOG(5, "SendDecFrameToRender", "CVideoSession pCallBack NULL");
    return;
  }
  // Preset to the picture's own values, so an owner that leaves them alone gets the picture
  // unconverted.
  int32_t format = 0, wantWidth = width, wantHeight = height;
  owner->GetRenderFormat(&format, &wantWidth, &wantHeight, rotation);
  uint8_t* out = picture;
  if (format != 0 || wantWidth != width || wantHeight != height) {
    if (!m_pConvert) m_pConvert = std::make_unique<VidConvertProc>();
    out = m_pConvert->ConvertForRender(format, picture, width, height, wantWidth, wantHeight);
    // The picture is dropped when conversion yields nothing, though OnDecCallBack still counts it
    // as decoded.
    if (!out) return;
  }
  owner->OnDecodedPicture(m_nUserIndex.load(), format, out, wantWidth, wantHeight, rotation);
}

void CVideoSession::GetRecvVideoStat(tagRecvVideoStat* out) {
  if (!out) return;
  // The counters are brought up to date first, as the rates are read from them just below.
  m_recvBytes.Update();
  m_decBytes.Update();
  m_decFrames.Update();
  // The factor 8 turns bytes into bits, and the integer division rounds down, so 1999 bits per
  // second reads as 1.
  out->uRecvKbps = m_recvBytes.GetByteRate(8) / 1000;
  out->uDecKbps = m_decBytes.GetByteRate(8) / 1000;
  // The factor 10 gives tenths: 25 frames per second reads as 250.
  out->uDecFps = m_decFrames.GetCountRate(10);
  out->uCodecType = m_uCodecType.load();
  out->uPackets = m_uPackets.load();
  out->uFrameDelay = 0;
  out->nHwState = m_pDecoder ? m_pDecoder->GetHwState() : 0;
  out->nHwState2 = m_pDecoder && m_pDecoder->IsHwFailed() ? 1 : 0;
  // Needed from here on, as these fields are plain and written together by the decode thread; the
  // codec type and packet count above are atomic. Fluency and stalls come from the last closed
  // window and are 0 until one has closed.
  std::lock_guard<std::mutex> lock(m_statLock);
  out->uWidth = m_uWidth;
  out->uHeight = m_uHeight;
  out->uFluency[0] = m_uFluency[0];
  out->uFluency[1] = m_uFluency[1];
  out->uStalls = m_uStalls;
}
