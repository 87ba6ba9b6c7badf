/*
 * Runs the second video stream, the shared screen, on a media engine of its own. Create must
 * succeed first: it makes the engine and the strategy that decides encoder settings. Captured
 * frames enter through SendFrameToEnc and leave as packets through SendPacket to the sink;
 * received packets enter through RecvSubVideoData, which starts decoding on demand, and come back
 * as pictures through OnDecodedPicture to the user's render. Server pushes and hello results pass
 * through the strategy to retune a running encoder. lock_ guards the members that are swapped or
 * copied, while engineLock_ keeps frame input and statistics reads apart.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic.h"

#include <atomic>
#include <cinttypes>
#include <map>

#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/AVGSDK/Common/AVGEnvParam.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/SubScreenQosStrategy.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"

namespace avgsubvideologic_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic";
constexpr const char* kModule = "CmdCode";
// Serves as both lowest and highest QP when encoding starts, which leaves the rate control no room
// to vary it.
constexpr uint32_t kFixedQp = 37;
constexpr int32_t kEncMode = 2;
// The capture side and the engine number the same pixel formats differently; SendFrameToEnc maps 8
// to 9 and 2 to 0.
constexpr uint32_t kScreenNV12 = 8;
constexpr uint32_t kScreenI420 = 2;
constexpr int32_t kEngineNV12 = 9;
constexpr int32_t kEngineI420 = 0;

// Both overrides are read once in each Create, so setting them later leaves an existing pipeline
// as it is.
std::atomic<CAVGSubVideoLogic::EngineFactory> g_factory{nullptr};
std::atomic<IVideoQosStrategy*> g_strategy{nullptr};

void logRecord(const char* function, const tagVideoQosParam& r) {
  LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, __LINE__, function,
                   "CAVGSubVideoLogic::%s Big: codec[%u] width[%u] height[%u] fps[%u] "
                   "bitrate[%u] gop[%u] minqp[%u] maxqp[%u] Small codec[%u] fectype[%u] "
                   "imtu[%u] spmtu[%u] pmtu[%u] ifec[%u] spfec[%u] pfec[%u] gopdur[%u] "
                   "minqp[%u] maxqp[%u] encmode[%u] hw[%u] vbv[%u] fecoob[%u]",
                   function, r.big.uiCodec, r.big.uiWidth, r.big.uiHeight, r.big.uiFps,
                   r.big.uiBitRate, r.big.uiGopType, r.big.uiMinQP, r.big.uiMaxQP, r.small.uiCodec,
                   r.uiFecType, r.uiIMtu, r.uiSPMtu, r.uiPMtu, r.uiIFecPrecent, r.uiSPFecPercent,
                   r.uiPFecPercent, r.uiGop, r.uiMinQP, r.uiMaxQP, r.uiEncMode,
                   r.uiUseHWAccelerate, r.uiRcVbvRate, r.uiFecOutBand);
}
}  // namespace avgsubvideologic_detail

namespace svd = avgsubvideologic_detail;

// A macro rather than a function, so that __LINE__ gives the line of the calling statement.
#define SV_LOG(level, function, ...)                                                        \
  LogWriter::Print(LogWriter::Instance(), level, svd::kModule, svd::kSource, __LINE__, function, \
                   __VA_ARGS__)

void CAVGSubVideoLogic::SetEngineFactoryForTesting(EngineFactory factory) { svd::g_factory = factory; }

void CAVGSubVideoLogic::SetStrategyForTesting(IVideoQosStrategy* strategy) {
  svd::g_strategy = strategy;
}

CAVGSubVideoLogic::CAVGSubVideoLogic() = default;

// The engine is counted and may outlive this object, so its sink is cleared before the reference
// is dropped; otherwise it could call into a destroyed object.
CAVGSubVideoLogic::~CAVGSubVideoLogic() {
  renders_.Clear();
  if (engine_) {
    engine_->SetSink(nullptr);
    engine_->Release();
  }
  if (strategy_) strategy_->Release();
  if (session_) session_->Release();
}

// ---- Engine sink ----

int32_t CAVGSubVideoLogic::SendPacket(const uint8_t* data, int32_t length) {
  // The sink is copied under lock_ but called after it is released: the mutex is not recursive, so
  // a sink that called back into a method taking lock_ would deadlock.
  IAVGSubVideoSink* sink;
  {
    std::lock_guard<std::mutex> lock(lock_);
    sink = sink_;
  }
  if (sink && data && length > 0) sink->OnSendSubVideoData(data, static_cast<uint32_t>(length));
  // The engine is told 1 even when the packet was dropped for want of a sink, data or a positive
  // length.
  return 1;
}

int32_t CAVGSubVideoLogic::OnEvent(int32_t, int32_t, int32_t, void*) { return 1; }

// The index is the channel number RecvSubVideoData passed in with the packets; views_ turns it
// back into the user. An index that yields user 0 is refused, so a picture still in flight after
// its view was removed is not drawn.
int32_t CAVGSubVideoLogic::OnDecodedPicture(int32_t index, int32_t format, uint8_t* picture,
                                            int32_t width, int32_t height, int32_t rotation) {
  if (index < 0 || format < 0 || width < 0 || height < 0) return 0;
  const uint64_t tinyId = views_.GetByIndex(static_cast<uint32_t>(index));
  if (tinyId == 0) return 0;
  return renders_.Deliver(tinyId, static_cast<uint32_t>(format), picture,
                          static_cast<uint32_t>(width), static_cast<uint32_t>(height), rotation,
                          kVideoSrcScreen, kVideoSrcScreen)
             ? 1
             : 0;
}

// Asks for format 0, the engine's I420. Width and height are left as the engine passed them.
int32_t CAVGSubVideoLogic::GetRenderFormat(int32_t* format, int32_t*, int32_t*, int32_t) {
  if (!format) return 0;
  *format = 0;
  return 1;
}

int32_t CAVGSubVideoLogic::OnVideoLogicNotify(int32_t, void*) {
  SV_LOG(5, "OnMEPullMediaPCM", "PullMediaPCM()");
  return 0;
}

// ---- Life ----

bool CAVGSubVideoLogic::Create(CRefObjectProxy<ICoreSession>* sessionHolder,
                               IAVGSubVideoSink* sink) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    sink_ = sink;
    // The new holder is referenced before the old one is released, so passing the same holder
    // again cannot drop its last reference in between. The holder stays stored even if Create
    // fails further down.
    if (sessionHolder) sessionHolder->AddRef();
    if (session_) session_->Release();
    session_ = sessionHolder;
  }
  ICoreSession* session = nullptr;
  if (!sessionHolder || !sessionHolder->GetRefObject(&session) || !session) {
    SV_LOG(1, "Create", "ERROR. GetSession(pSession) failed.");
    return false;
  }
  // The session is needed only for the audio category, so its reference goes back at once and no
  // lasting one is kept here; the members hold just the holder.
  const int32_t audioCategory = session->GetAudioCategory();
  session->Release();
  EngineFactory factory = svd::g_factory.load();
  if (!factory) factory = CreateMultiMediaEngine;
  IMultiMediaEngine* engine = nullptr;
  const AVGEnvParam& env = AVGEnvParam::Get();
  if (!factory(env.DataDir, &engine, audioCategory) || !engine) {
    SV_LOG(1, "Create", "ERROR. CreateMultiMediaEngine failed.");
    return false;
  }
  // Sink and own user are set before engine_ is published below, so no other method can start a
  // stream on an engine that lacks them.
  engine->SetSink(this);
  engine->SetSelfUin(env.Uin);
  IVideoQosStrategy* strategy = svd::g_strategy.load();
  // The shared test strategy gains a reference to match the one a new strategy starts with, so the
  // later Release is right in both cases.
  if (strategy)
    strategy->AddRef();
  else
    strategy = new CConferenceQosStrategy();
  strategy->SetVideoLogic(engine);
  std::lock_guard<std::mutex> lock(lock_);
  if (engine_) engine_->Release();
  if (strategy_) strategy_->Release();
  engine_ = engine;
  strategy_ = strategy;
  return true;
}

void CAVGSubVideoLogic::DestroyPipeline() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Cleared first, so that packets the engine produces while its streams stop are no longer
    // forwarded.
    sink_ = nullptr;
  }
  // Both stops fetch the engine through Engine(), so they must run before engine_ is set to null;
  // afterwards they would find nothing to stop.
  StopEncode();
  StopDecode();
  IMultiMediaEngine* engine;
  {
    std::lock_guard<std::mutex> lock(lock_);
    engine = engine_;
    engine_ = nullptr;
  }
  // Done outside lock_, because the engine's callbacks, such as SendPacket, take that lock
  // themselves.
  if (engine) {
    engine->SetSink(nullptr);
    engine->Release();
  }
}

// The scoped pointer is built while lock_ is held, so DestroyPipeline cannot release the engine
// between reading the member and securing it. Callers must test for null, which is the answer
// before Create and after DestroyPipeline.
CScopePtr<IMultiMediaEngine> CAVGSubVideoLogic::Engine() {
  std::lock_guard<std::mutex> lock(lock_);
  return CScopePtr<IMultiMediaEngine>(engine_);
}

CScopePtr<IMultiMediaEngine> CAVGSubVideoLogic::GetEngine() { return Engine(); }

bool CAVGSubVideoLogic::SessionModeFlag() {
  CRefObjectProxy<ICoreSession>* holder;
  {
    std::lock_guard<std::mutex> lock(lock_);
    holder = session_;
    // The extra reference keeps the holder alive while the session is asked outside lock_, even if
    // Create replaces session_ meanwhile.
    if (holder) holder->AddRef();
  }
  const bool flag = SessionUsesPBProtocol(holder);
  if (holder) holder->Release();
  return flag;
}

bool CAVGSubVideoLogic::SendStarted(IMultiMediaEngine* engine) {
  return engine && engine->IsStreamStarted(enMEStream_VideoEnc) != 0;
}

bool CAVGSubVideoLogic::IsEncoding() { return SendStarted(Engine().get()); }

bool CAVGSubVideoLogic::IsDecoding() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->IsStreamStarted(enMEStream_VideoDec) != 0;
}

// ---- Streams ----

void CAVGSubVideoLogic::ApplyFixedQp(IMultiMediaEngine* engine, tagVideoQosParam record) {
  record.uiMinQP = svd::kFixedQp;
  record.uiMaxQP = svd::kFixedQp;
  engine->SetVidParam(&record);
}

// Does nothing when disabled or already sending, so repeated calls are harmless. The strategy's
// record is applied only after the stream has started, and only when the strategy answers 1.
void CAVGSubVideoLogic::StartEncode() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine || enable_ == 0 || SendStarted(engine.get())) return;
  if (engine->StartStream(enMEStream_VideoEnc, nullptr)) {
    tagVideoQosParam record;
    if (strategy_ && strategy_->GetVideoQosParam(&record, SessionModeFlag()) == 1)
      ApplyFixedQp(engine.get(), record);
  }
  engine->SetEncMode(svd::kEncMode);
}

void CAVGSubVideoLogic::StopEncode() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (SendStarted(engine.get())) engine->StopStream(enMEStream_VideoEnc);
}

void CAVGSubVideoLogic::StartDecode() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine || engine->IsStreamStarted(enMEStream_VideoDec)) return;
  SV_LOG(4, "StartDecode", "StartDecode");
  // On failure the decode stream stays off, and the next received packet tries again through
  // RecvSubVideoData.
  if (!engine->StartStream(enMEStream_VideoDec, nullptr)) return;
  std::vector<tagUserDecodeParam> forEngine;
  uint32_t hw;
  {
    // Flag and list are copied under lock_ so that the engine calls below run without it. The
    // engine has its own entry type, hence the conversion.
    std::lock_guard<std::mutex> lock(lock_);
    hw = hwCodecFlag_;
    for (const tagAVGUserDecodeParam& e : decodeParams_)
      forEngine.push_back(tagUserDecodeParam{e.uUin, e.uValue, 0});
  }
  engine->SetHwCodecFlag(hw);
  engine->SetEncMode(svd::kEncMode);
  engine->SetUserDecodeParams(forEngine.data(), static_cast<int32_t>(forEngine.size()));
}

void CAVGSubVideoLogic::StopDecode() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine || !engine->IsStreamStarted(enMEStream_VideoDec)) return;
  SV_LOG(4, "StopDecode", "StopDecode");
  engine->StopStream(enMEStream_VideoDec);
}

void CAVGSubVideoLogic::RecvSubVideoData(uint64_t tinyId, uint32_t seq, const unsigned char* data,
                                         uint32_t length) {
  // Logs one packet in twenty, for sequence numbers 0, 20, 40 and so on, to keep the log small.
  if (seq % 20 == 0)
    SV_LOG(5, "RecvSubVideoData", "RecvSubVideoDate u64Uin[%" PRIu64 "]", tinyId);
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine || !data) return;
  // The user must have a view before the packet is handed on, since Find below supplies the
  // channel number by which OnDecodedPicture recognises the user.
  views_.Add(tinyId);
  StartDecode();
  uint32_t hw;
  {
    std::lock_guard<std::mutex> lock(lock_);
    hw = hwCodecFlag_;
  }
  // Repeated for each packet, so a changed flag reaches a decoder that is already running.
  engine->SetHwCodecFlag(hw);
  engine->ReceiveNetData(static_cast<int32_t>(views_.Find(tinyId)), tinyId, seq, data,
                         static_cast<int32_t>(length));
}

bool CAVGSubVideoLogic::SetSubVideoRender(uint64_t tinyId, IAVVideoRender* sink) {
  SV_LOG(4, "SetSubVideoRender", "SetSubVideoRender u64Uin[%" PRIu64 "] pVideoRender[0x%p]", tinyId,
         static_cast<void*>(sink));
  if (sink) {
    SV_LOG(4, "SetSubVideoRender", "CAVGVideoLogic::AddVideoRender(u64Uin=%llu)",
           static_cast<unsigned long long>(tinyId));
    views_.Add(tinyId);
  } else {
    SV_LOG(4, "SetSubVideoRender", "CAVGVideoLogic::DeleteVideoRender(u64Uin=%llu)",
           static_cast<unsigned long long>(tinyId));
    // Removing the view frees the user's channel, but a later packet from the same user adds a
    // view again, without a render.
    views_.Remove(tinyId);
  }
  renders_.Set(tinyId, sink);
  return true;
}

bool CAVGSubVideoLogic::ApplyEncodeSize(const tagSubVideoParam& size) {
  if (!strategy_) return false;
  tagVideoQosParam record;
  // The strategy hears of the size before the encoder is checked. So false can also mean that no
  // stream is running, not that the strategy refused the size.
  if (strategy_->UpdateEncodeSize(size, &record) != 1) return false;
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!SendStarted(engine.get())) return false;
  return engine->SetVidParam(&record) != 0;
}

bool CAVGSubVideoLogic::SetSubEncodeParam(uint32_t width, uint32_t height, uint32_t fps,
                                          uint32_t mode) {
  SV_LOG(4, "SetSubEncodeParam",
         "CAVGSubVideoLogic::SetSubEncodeParam(nWidth = %d,nHeight = %d,nFPS = %d, eMode = %d)",
         static_cast<int>(width), static_cast<int>(height), static_cast<int>(fps),
         static_cast<int>(mode));
  return ApplyEncodeSize(tagVideoEncodeSize{width, height, fps, mode});
}

bool CAVGSubVideoLogic::EnableSubHDMode(bool on) {
  SV_LOG(4, "EnableSubHDMode", "CAVGSubVideoLogic::EnableSubHDMode(bHDMode = %d)", on ? 1 : 0);
  // HD trades frame rate for detail: 1920x1200 at 5 fps in mode 1, against 960x720 at 10 fps in
  // mode 2. Both take the same path as SetSubEncodeParam.
  return on ? ApplyEncodeSize(tagVideoEncodeSize{1920, 1200, 5, 1})
            : ApplyEncodeSize(tagVideoEncodeSize{960, 720, 10, 2});
}

int CAVGSubVideoLogic::SendFrameToEnc(uint32_t clrFmt, uint8_t* picture, uint32_t width,
                                      uint32_t height, int32_t rotation) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!SendStarted(engine.get())) return 0;
  int32_t format;
  if (clrFmt == svd::kScreenNV12)
    format = svd::kEngineNV12;
  else if (clrFmt == svd::kScreenI420)
    format = svd::kEngineI420;
  else
    return 0;
  int result;
  {
    // Shares engineLock_ with GetSubVideoStat, so a frame is never submitted while the statistics
    // are being read.
    std::lock_guard<std::mutex> lock(engineLock_);
    result = engine->SendFrameToEnc(format, picture, static_cast<int32_t>(width),
                                    static_cast<int32_t>(height), rotation);
  }
  // The local preview is delivered under user 0 and only for I420 frames; NV12 frames are encoded
  // but not previewed. The encoder's result does not matter here.
  if (preview_ && format == svd::kEngineI420)
    renders_.Deliver(0, 0, picture, width, height, rotation, kVideoSrcScreen, kVideoSrcScreen);
  return result;
}

void CAVGSubVideoLogic::SetUserDecodeParams(const tagAVGUserDecodeParam* entries, uint32_t count) {
  std::lock_guard<std::mutex> lock(lock_);
  // A null pointer counts as an empty list whatever count says. The list is only stored;
  // StartDecode hands it to the engine.
  decodeParams_.assign(entries, entries + (entries ? count : 0));
}

// ---- Flow control ----

void CAVGSubVideoLogic::OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl* video) {
  // View 2 is the one this stream obeys; a push without it changes nothing.
  if (!video || !video->pView[2]) return;
  tagVideoQosParam record;
  CopyVideoBlockCommon(video->pView[2]->dwValue, &record);
  record.big = VideoBlockPicture(video->pView[2]->dwValue);
  // This stream has a single picture size, so the record's small picture is switched off.
  record.small.uiCodec = tagVideoQosParam::kCodecNone;
  svd::logRecord("OnRecvVidQosPush", record);
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (strategy_ && SendStarted(engine.get())) {
    // The strategy's own say on the server's record (in its fit mode the
    // captured screen's size replaces the pushed one).
    strategy_->GetEncodeSize(&record);
    engine->SetVidParam(&record);
  }
  std::lock_guard<std::mutex> lock(lock_);
  // Stored whether or not the encoder runs. While it runs, the stored record includes the
  // strategy's changes.
  current_ = record;
}

// Only the strategy and the stored record change here; the engine is not touched.
void CAVGSubVideoLogic::OnRecv0x1BScPush(const tagAVGAbilityOption* push) {
  if (!strategy_ || !push) return;
  tagVideoQosParam record;
  strategy_->OnRecv0x1BScPush(push, &record);
  svd::logRecord("OnRecv0x1BScPush", record);
  std::lock_guard<std::mutex> lock(lock_);
  current_ = record;
}

void CAVGSubVideoLogic::OnHelloEnd(uint32_t ping, uint32_t upLoss) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Stored before the strategy is checked, because GetSubVideoStat reports it as the send loss
    // even without a strategy.
    lastUpLoss_ = upLoss;
  }
  if (!strategy_) return;
  tagVideoQosParam record;
  // Only an answer of 1 means the record should be applied; otherwise the encoder keeps its
  // settings.
  if (strategy_->OnHelloEnd(static_cast<int32_t>(ping), static_cast<int32_t>(upLoss), &record) != 1)
    return;
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (SendStarted(engine.get())) engine->SetVidParam(&record);
}

void CAVGSubVideoLogic::SetHwCodecFlag(uint32_t flag) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Remembered first, so that a flag set while there is no engine still takes effect when
    // decoding starts.
    hwCodecFlag_ = flag;
  }
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetHwCodecFlag(flag);
}

void CAVGSubVideoLogic::SetCPUVideoAbility(uint16_t ability) {
  // Nothing is remembered here, so a call without an engine has no effect.
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetDecodeOption(ability);
}

tagVideoQosParam CAVGSubVideoLogic::CurrentRecord() {
  std::lock_guard<std::mutex> lock(lock_);
  return current_;
}

// ---- Statistics ----

bool CAVGSubVideoLogic::GetSubVideoStat(tagSubVideoSendStat* send, tagVideoRecvStat* recv) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return false;
  uint32_t upLoss;
  {
    std::lock_guard<std::mutex> lock(lock_);
    upLoss = lastUpLoss_;
  }
  std::map<uint64_t, uint32_t> channels;
  views_.CopyMap(channels);
  uint32_t first = 0;
  // Picks the lowest channel number, with 0 meaning none found yet: channels 3 and 1 give first 3,
  // then 1. The receive figures therefore describe one user's stream, not a sum.
  for (const auto& entry : channels)
    if (first == 0 || entry.second < first) first = entry.second;

  // Taken only after lock_ has been released above, so the two mutexes are not nested.
  std::lock_guard<std::mutex> lock(engineLock_);
  bool filled = false;
  tagVideoEncStat enc;
  if (send && engine->GetVideoStat(&enc)) {
    send->uiBitRate = enc.dwValue[tagVideoEncStat::kBigSentKbps];
    send->uiEncFps = enc.dwValue[tagVideoEncStat::kBigSentFps];
    send->uiSendLoss = upLoss;
    filled = true;
  }
  tagRecvVideoStat figures;
  if (recv && first != 0 && engine->GetRecvVideoStat(static_cast<int32_t>(first), &figures)) {
    recv->fLoss = figures.fLossRate;
    recv->uiJitter = figures.uWindowMean;
    recv->uiBitRate = figures.uRecvKbps;
    recv->uiDecodeBitRate = figures.uDecKbps;
    recv->uiDecodeFps = figures.uDecFps;
    filled = true;
  }
  return filled;
}

#undef SV_LOG
