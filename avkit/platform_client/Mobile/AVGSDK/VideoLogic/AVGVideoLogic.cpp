/*
 * Runs the camera video of a room on one media engine and hands the screen-sharing stream to a sub
 * logic with an engine of its own. Stream starts and stops are posted to the work task. Server
 * pushes and hello results become a tagVideoQosParam record, through the strategy or directly from
 * the pushed blocks, and that record goes to the engine. Captured pictures pass down to the
 * encoder, and decoded ones go from view index to user to render. stateLock_ guards the shared
 * pointers and settings: methods copy a referenced pointer out under it and call through that
 * pointer after unlocking. Create must come first, since without an engine or sub logic the calls
 * that need them fail or do nothing.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/XPlatform/xputil/bi_fields.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAccessCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCsProcessor.h"
#include "avkit/platform_client/Mobile/AVGSDK/Session/ICoreSession.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

namespace avgvideologic_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic";
constexpr const char* kModule = "CmdCode";

// Camera colour formats and the engine's.
constexpr uint32_t kCameraNV12 = 9;
// Camera and engine number the same layouts differently: camera 9 becomes engine 3, camera 2
// becomes engine 0. SendFrameToEnc does the mapping, so a camera value must not be passed to the
// engine directly.
constexpr uint32_t kCameraI420 = 2;
constexpr int32_t kEngineNV12 = 3;
constexpr int32_t kEngineI420 = 0;
// The capture source mode in which SendExternalFrame accepts pictures and
// FillExternalDeviceAbility reports a device. In other modes both return without doing anything.
constexpr uint32_t kCaptureSourceExternal = 5;

// The time-statistics points of the video parameters.
constexpr uint32_t kTimePath = 700;
constexpr uint32_t kTimeSmallParam = 705;
constexpr uint32_t kTimeParam = 706;

// The tick count is cut to 32 bits here, so a stored point is only comparable with other points
// cut the same way.
void markTime(uint32_t point) {
  corvane::av::AVTimeRecordSetTime(kTimePath, point, static_cast<uint32_t>(xp_gettickcount()));
}

// True when at least one of the two pictures names a codec. It decides whether a record is worth a
// time mark; a record without codecs is still sent to the engine.
bool hasCodec(const tagVideoQosParam& record) {
  return record.big.uiCodec != tagVideoQosParam::kCodecNone ||
         record.small.uiCodec != tagVideoQosParam::kCodecNone;
}

}  // namespace avgvideologic_detail

// Fills the settings that the big and small pictures share, so the record holds them once. A
// second call on the same record overwrites all of them, which is how OnRecvVidQosPush lets the
// main block win over the small one. `v` is a view record's word array, indexed by the kView
// constants.
void CopyVideoBlockCommon(const uint32_t* v, tagVideoQosParam* out) {
  using namespace Sc0x11B_0x11C;
  out->uiFecType = v[kViewFecType];
  out->uiIMtu = v[kViewIMtu];
  out->uiSPMtu = v[kViewSPMtu];
  out->uiPMtu = v[kViewPMtu];
  out->uiIFecPrecent = v[kViewIFec];
  out->uiSPFecPercent = v[kViewSPFec];
  out->uiPFecPercent = v[kViewPFec];
  out->uiIFecMinPkg = v[kViewIFecMinPkg];
  out->uiSPFecMinPkg = v[kViewSPFecMinPkg];
  out->uiPFecMinPkg = v[kViewPFecMinPkg];
  out->uiIMinPkgSize = v[kViewIMinPkgSize];
  out->uiSPMinPkgSize = v[kViewSPMinPkgSize];
  out->uiPMinPkgSize = v[kViewPMinPkgSize];
  out->uiGop = v[kViewGopDuration];
  out->uiEncMode = v[kViewEncMode];
  out->uiUseHWAccelerate = v[kViewHwAccel];
  out->uiUseRevuz = v[kViewFeature];
  out->uiRcVbvRate = v[kViewRcVbv];
  out->uiFecOutBand = v[kViewFecOutBand];
}

// The settings each picture has for itself. Together with CopyVideoBlockCommon this turns one view
// block into its part of a record.
tagVideoQosParam::Picture VideoBlockPicture(const uint32_t* v) {
  using namespace Sc0x11B_0x11C;
  tagVideoQosParam::Picture p;
  p.uiCodec = v[kViewCodec];
  p.uiWidth = v[kViewWidth];
  p.uiHeight = v[kViewHeight];
  p.uiFps = v[kViewFps];
  p.uiBitRate = v[kViewBitRate];
  p.uiGopType = v[kViewGop];
  p.uiMinQP = v[kViewMinQP];
  p.uiMaxQP = v[kViewMaxQP];
  return p;
}

namespace avgvideologic_detail {
// Prints the words in array order, so `v` must hold at least 28 of them (0 to 27). The labels
// follow that order by position alone: a word inserted into the block shifts every label after it.
void logBlock(const char* stream, const uint32_t* v) {
  LogWriter::Print(LogWriter::Instance(), 4, kModule, kSource, __LINE__, "OnRecvVidQosPush",
                   "CAVGVideoLogic::OnRecvVidQosPush %s: codec[%u] width[%u] height[%u] fps[%u] "
                   "bitrate[%u] gop[%u] gopdur[%u] fectype[%u] ifec[%u] spfec[%u] imtu[%u] "
                   "minqp[%u] maxqp[%u] encmode[%u] hw[%u] pfec[%u] spmtu[%u] pmtu[%u] "
                   "ifecmin[%u] spfecmin[%u] pfecmin[%u] imin[%u] spmin[%u] pmin[%u] "
                   "feature[%u] qinfo[%u] vbv[%u] fecoob[%u]",
                   stream, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                   v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21],
                   v[22], v[23], v[24], v[25], v[26], v[27]);
}

// The custom record into the option's, field by field (the two orders
// differ at the quantisers and the bitrate bounds).
void copyCustom(const tagCustomVideoCodecParam& c, tagAVGSpeciVidParam* o) {
  // The source fields are signed and the option's unsigned, so a -1 arrives as 4294967295. Code
  // reading the option has to compare with that value, not test for a negative one.
  auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  o->dwProto = u(c.dwProto);
  o->dwWidth = u(c.dwWidth);
  o->dwHeight = u(c.dwHeight);
  o->dwFps = u(c.dwFps);
  o->dwBitrate = u(c.dwBitrate);
  o->dwMinqp = u(c.dwMinqp);
  o->dwMaxqp = u(c.dwMaxqp);
  o->dwGop = u(c.dwGop);
  o->dwRAdodaswh = u(c.dwClaritySwitch);
  o->dwRAdodagrade = u(c.dwClarityGrade);
  o->dwFecswh = u(c.dwFecswh);
  o->dwMaxwidth = u(c.dwMaxwidth);
  o->dwMaxheight = u(c.dwMaxheight);
  o->dwMinbitrate = u(c.dwMinbitrate);
  o->dwMaxbitrate = u(c.dwMaxbitrate);
  o->dwSmallVideSwh = u(c.dwSmallVideSwh);
  o->dwAnchorType = u(c.dwAnchorType);
}

// The limits handed out until something else is stored. Width, height, the maximum size and the
// clarity grade are not set here and keep the struct's own initial values.
tagCustomVideoCodecParam localLimitDefaults() {
  tagCustomVideoCodecParam p;
  p.dwProto = -1;
  p.dwFps = p.dwBitrate = p.dwMaxqp = p.dwMinqp = p.dwGop = p.dwClaritySwitch = -1;
  p.dwFecswh = -1;
  p.dwMaxbitrate = p.dwMinbitrate = -1;
  p.dwSmallVideSwh = 1;
  p.dwAnchorType = 1;
  return p;
}
}  // namespace avgvideologic_detail

namespace vld = avgvideologic_detail;

// A macro rather than a function so that __LINE__ gives the line of the calling statement. The
// function name is passed by hand and has to be kept in step when a method is renamed.
#define VL_LOG(level, function, ...)                                                       \
  LogWriter::Print(LogWriter::Instance(), level, vld::kModule, vld::kSource, __LINE__, function, \
                   __VA_ARGS__)

// ---- The posted records ----

struct tag_ac_base_CAVGVideoLogic : tag_ac_base {};
// Makes one record type per posted method, tying a distinct type name to the member function that
// runs on the work task. xp_asyn_call takes this type as its template argument, so a new posted
// method needs a line here plus a body whose parameters match the posted arguments.
#define VL_RECORD(name, body)                                               \
  struct tag_ac_CAVGVideoLogic##name                                        \
      : xp_call_record<tag_ac_base_CAVGVideoLogic, &CAVGVideoLogic::body> { \
    using xp_call_record::xp_call_record;                                   \
  }
VL_RECORD(AsynStartStream, AsynStartStreamBody);
VL_RECORD(AsynStopStream, AsynStopStreamBody);
VL_RECORD(AsynHandle0x1BScPush, AsynHandle0x1BScPush);
VL_RECORD(StartSubEncode, StartSubEncodeBody);
VL_RECORD(StopSubEncode, StopSubEncodeBody);
VL_RECORD(StartSubDecode, StartSubDecodeBody);
VL_RECORD(StopSubDecode, StopSubDecodeBody);
VL_RECORD(EnableSubHDMode, EnableSubHDModeBody);
#undef VL_RECORD

// ---- Life ----

CAVGVideoLogic::CAVGVideoLogic() : workTask_(std::make_unique<CWorkTaskHelp>(kWorkTaskDefault)) {}

// The sub logic goes first because its sink is this object, and it must stop calling back before
// the members are released. The engine is only released here, not stopped; stopping the streams is
// the work of Destroy or ResetState.
CAVGVideoLogic::~CAVGVideoLogic() {
  VL_LOG(5, "~CAVGVideoLogic", "CAVGVideoLogic::~CAVGVideoLogic()");
  DestroySubLogic();
  ClearVideoRender();
  if (qosStrategy_) qosStrategy_->Release();
  if (engine_) engine_->Release();
  if (session_) session_->Release();
}

// GetRefObject hands out a session with a reference, which is given back before returning. A null
// holder or a session that is already gone counts as false, so callers cannot tell "no" from "no
// session".
bool SessionUsesPBProtocol(CRefObjectProxy<ICoreSession>* holder) {
  ICoreSession* session = nullptr;
  if (!holder || !holder->GetRefObject(&session) || !session) return false;
  const bool flag = session->IsUsePBProtocol() != 0;
  session->Release();
  return flag;
}

// Takes a reference on the holder under the lock and asks the session after unlocking. The
// reference keeps the holder alive if Create replaces session_ in between.
bool CAVGVideoLogic::SessionModeFlag() {
  CRefObjectProxy<ICoreSession>* holder;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    holder = session_;
    if (holder) holder->AddRef();
  }
  const bool flag = SessionUsesPBProtocol(holder);
  if (holder) holder->Release();
  return flag;
}

// Passes the flag on to the session, with the same hold-then-unlock steps as SessionModeFlag.
// Without a holder or a live session the flag is dropped and not remembered for later.
void CAVGVideoLogic::SetSessionRecvVideo(uint8_t on) {
  CRefObjectProxy<ICoreSession>* holder;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    holder = session_;
    if (holder) holder->AddRef();
  }
  if (!holder) return;
  ICoreSession* session = nullptr;
  if (holder->GetRefObject(&session) && session) {
    session->SetVideoForwarding(on);
    session->Release();
  }
  holder->Release();
}

// Can be called again to replace the engine, session, sink and sub logic. It returns true even
// when the sub logic could not be made: camera video then works, while the screen operations do
// nothing or report failure.
bool CAVGVideoLogic::Create(IMultiMediaEngine* engine, CRefObjectProxy<ICoreSession>* sessionHolder,
                            IVideoSink* sink) {
  VL_LOG(4, "Create", "CAVGVideoLogic::Create()");
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // The new object gets its reference before the old one loses its own. If the same engine is
    // passed again, releasing first could drop its last reference and leave a dead pointer. The
    // session holder below follows the same order.
    if (engine) engine->AddRef();
    if (engine_) engine_->Release();
    engine_ = engine;
    if (sessionHolder) sessionHolder->AddRef();
    if (session_) session_->Release();
    session_ = sessionHolder;
    sink_ = sink;
  }
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // A strategy put in place earlier through SetQosStrategy is kept. A conference strategy is
    // made only when there is none, which is the case on the first call and after ResetState.
    if (!qosStrategy_) {
      qosStrategy_ = new CVideoQosStrategy();
      qosStrategy_->SetVideoLogic(this);
    }
  }
  // Built outside the lock because it is given this object as sink, and OnSendSubVideoData takes
  // stateLock_. The mutex is not recursive, so a callback made with the lock held would deadlock.
  auto* sub = new CAVGSubVideoLogic();
  if (!sub->Create(sessionHolder, this)) {
    sub->Release();
    sub = nullptr;
  }
  CAVGSubVideoLogic* old;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    old = std::exchange(subLogic_, sub);
  }
  // The replaced sub logic is torn down after the swap, when SubLogic already returns the new one.
  // DestroyPipeline has to run before the release, as other holders may still keep the old object
  // alive for a while.
  if (old) {
    old->DestroyPipeline();
    old->Release();
  }
  return true;
}

// Swaps the pointer out under the lock, so a second call finds null and returns, and later screen
// operations see no sub logic. Stopping its streams happens with the lock free.
void CAVGVideoLogic::DestroySubLogic() {
  CAVGSubVideoLogic* sub;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    sub = std::exchange(subLogic_, nullptr);
  }
  if (!sub) return;
  sub->DestroyPipeline();
  sub->Release();
}

// Returns a counted pointer taken under the lock, so the sub logic stays alive through the
// caller's use even if DestroySubLogic runs meanwhile. It may be empty, and every caller has to
// test it.
CScopePtr<CAVGSubVideoLogic> CAVGVideoLogic::SubLogic() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return CScopePtr<CAVGSubVideoLogic>(subLogic_);
}

// Entry point for the sub logic's outgoing screen packets. The sink is called with the lock free
// so that it may call back into this object. sink_ carries no reference, so its owner must keep it
// alive while packets can still arrive. Null or empty packets are dropped.
void CAVGVideoLogic::OnSendSubVideoData(const unsigned char* data, uint32_t length) {
  IVideoSink* sink;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    sink = sink_;
  }
  if (sink && data && length) sink->OnSendSubVideoData(data, length);
}

// The screen operations below return at once and do their work later on the work task, in posting
// order with the camera's starts and stops. The scoped pointer among the arguments keeps this
// object alive until the body has run.
void CAVGVideoLogic::StartSubEncode() {
  xp_asyn_call<tag_ac_CAVGVideoLogicStartSubEncode>(workTask_->GetTask(), this, "StartSubEncode",
                                                    CScopePtr<CAVGVideoLogic>(this));
}
void CAVGVideoLogic::StopSubEncode() {
  xp_asyn_call<tag_ac_CAVGVideoLogicStopSubEncode>(workTask_->GetTask(), this, "StopSubEncode",
                                                   CScopePtr<CAVGVideoLogic>(this));
}
void CAVGVideoLogic::StartSubDecode() {
  xp_asyn_call<tag_ac_CAVGVideoLogicStartSubDecode>(workTask_->GetTask(), this, "StartSubDecode",
                                                    CScopePtr<CAVGVideoLogic>(this));
}
void CAVGVideoLogic::StopSubDecode() {
  xp_asyn_call<tag_ac_CAVGVideoLogicStopSubDecode>(workTask_->GetTask(), this, "StopSubDecode",
                                                   CScopePtr<CAVGVideoLogic>(this));
}
void CAVGVideoLogic::EnableSubHDMode(bool on) {
  xp_asyn_call<tag_ac_CAVGVideoLogicEnableSubHDMode>(workTask_->GetTask(), this, "EnableSubHDMode",
                                                     CScopePtr<CAVGVideoLogic>(this), on);
}
// The posted bodies look up the sub logic when they run, not when they were posted. If it was
// destroyed in between the operation is dropped; if Create replaced it, the new one gets the
// operation.
void CAVGVideoLogic::StartSubEncodeBody(CScopePtr<CAVGVideoLogic>) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->StartEncode();
}
void CAVGVideoLogic::StopSubEncodeBody(CScopePtr<CAVGVideoLogic>) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->StopEncode();
}
void CAVGVideoLogic::StartSubDecodeBody(CScopePtr<CAVGVideoLogic>) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->StartDecode();
}
void CAVGVideoLogic::StopSubDecodeBody(CScopePtr<CAVGVideoLogic>) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->StopDecode();
}
void CAVGVideoLogic::EnableSubHDModeBody(CScopePtr<CAVGVideoLogic>, bool on) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->EnableSubHDMode(on);
}

// The screen calls from here on run directly on the caller's thread and are not posted. Without a
// sub logic they return false or 0, or do nothing.
bool CAVGVideoLogic::SetSubVideoRender(uint64_t tinyId, IAVVideoRender* sink) {
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  return sub && sub->SetSubVideoRender(tinyId, sink);
}
bool CAVGVideoLogic::SetSubEncodeParam(uint32_t width, uint32_t height, uint32_t fps, uint32_t mode) {
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  return sub && sub->SetSubEncodeParam(width, height, fps, mode);
}
uint32_t CAVGVideoLogic::GetSubEnable() {
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  return sub ? sub->GetEnable() : 0;
}
void CAVGVideoLogic::SetSubEnable(uint32_t word) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->SetEnable(word);
}
void CAVGVideoLogic::SetSubLocalPreview(bool on) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->SetLocalPreview(on);
}
void CAVGVideoLogic::SetSubUserDecodeParams(const tagAVGUserDecodeParam* entries, uint32_t count) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->SetUserDecodeParams(entries, count);
}


// Shares ownership: the new strategy gets a reference of its own, and the caller keeps the one it
// had. The old one is released after unlocking, in case its destruction calls back here. Null
// removes the strategy, and the flow-control methods then report false until another is set.
void CAVGVideoLogic::SetQosStrategy(IVideoQosStrategy* strategy) {
  if (strategy) strategy->AddRef();
  IVideoQosStrategy* old;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    old = std::exchange(qosStrategy_, strategy);
  }
  if (old) old->Release();
}

CScopePtr<IVideoQosStrategy> CAVGVideoLogic::Strategy() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return CScopePtr<IVideoQosStrategy>(qosStrategy_);
}

// Detaches the engine before stopping it, so calls arriving during the stop find no engine. The
// saved main and small pictures are forgotten too; otherwise the first partial push for the next
// engine would be completed with settings of the old one. A second call does nothing.
void CAVGVideoLogic::StopStreamsAndRelease() {
  IMultiMediaEngine* engine = nullptr;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    engine = engine_;
    engine_ = nullptr;
    haveSavedMain_ = haveSavedSmall_ = false;
  }
  if (!engine) return;
  VL_LOG(4, "Destroy", "CAVGVideoLogic::Destroy() - StopStream");
  engine->StopStream(enMEStream_VideoEnc);
  engine->StopStream(enMEStream_VideoDec);
  engine->Release();
}

// Ends the room's video but keeps the strategy, session, renders, view indexes and local limits.
// The lock is taken only after the two calls above it, since both lock stateLock_ themselves.
void CAVGVideoLogic::Destroy() {
  VL_LOG(4, "Destroy", "CAVGVideoLogic::Destroy()");
  DestroySubLogic();
  StopStreamsAndRelease();
  std::lock_guard<std::mutex> lock(stateLock_);
  sink_ = nullptr;
  customParam_.reset();
  externalCap_.reset();
  VL_LOG(4, "Destroy", "CAVGVideoLogic::Destroy() - Finish");
}

// Differs from Destroy in what it forgets: the strategy and the local limits go as well, while the
// sink stays. The strategy is removed first, so a start that runs during the reset finds no
// settings to apply.
void CAVGVideoLogic::ResetState() {
  VL_LOG(4, "ResetState", "ResetState Start.");
  SetQosStrategy(nullptr);
  DestroySubLogic();
  StopStreamsAndRelease();
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    customParam_.reset();
    localLimits_.reset();
    externalCap_.reset();
  }
  VL_LOG(4, "ResetState", "ResetState end.");
}

// Counted like SubLogic, so a caller may go on using the engine after StopStreamsAndRelease has
// detached it. Empty before Create and after Destroy.
CScopePtr<IMultiMediaEngine> CAVGVideoLogic::Engine() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return CScopePtr<IMultiMediaEngine>(engine_);
}

// Accepts null, so callers can pass an empty Engine() result straight in. It asks the engine each
// time instead of keeping a flag, which could fall out of step with it.
bool CAVGVideoLogic::SendStarted(IMultiMediaEngine* engine) {
  return engine && engine->IsStreamStarted(enMEStream_VideoEnc) != 0;
}

// ---- Streams ----

bool CAVGVideoLogic::IsSending() { return SendStarted(Engine().get()); }

bool CAVGVideoLogic::IsReceiving() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->IsStreamStarted(enMEStream_VideoDec) != 0;
}

// Posts the start; the flags can combine kStreamSend and kStreamRecv. IsSending and IsReceiving
// may still answer false right after this returns.
void CAVGVideoLogic::AsynStartStream(uint32_t flags) {
  xp_asyn_call<tag_ac_CAVGVideoLogicAsynStartStream>(workTask_->GetTask(), this, "AsynStartStream",
                                                     CScopePtr<CAVGVideoLogic>(this), flags);
}

// The decode stream starts later on the work task, while the session is told at once. Forwarding
// can thus be on a moment before the decoder runs.
void CAVGVideoLogic::StartRecv() {
  AsynStartStream(kStreamRecv);
  SetSessionRecvVideo(1);
}

// The reverse of StartRecv: the session's forwarding is switched off right away, and the decoder
// stops when its posted call runs.
void CAVGVideoLogic::StopRecv() {
  AsynStopStream(kStreamRecv);
  SetSessionRecvVideo(0);
}

void CAVGVideoLogic::AsynStopStream(uint32_t flags) {
  xp_asyn_call<tag_ac_CAVGVideoLogicAsynStopStream>(workTask_->GetTask(), this, "AsynStopStream",
                                                    CScopePtr<CAVGVideoLogic>(this), flags);
}

// Runs on the work thread. A stream that is already started is left alone, so repeated starts
// neither restart it nor apply the settings again.
void CAVGVideoLogic::AsynStartStreamBody(CScopePtr<CAVGVideoLogic>, uint32_t flags) {
  VL_LOG(4, "AsynStartStream", "CAVGVideoLogic::AsynStartStream dwStreamFlags = %u", flags);
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return;
  if ((flags & kStreamSend) && !engine->IsStreamStarted(enMEStream_VideoEnc)) {
    CScopePtr<IVideoQosStrategy> strategy = Strategy();
    // The record goes in only after a successful start, and only when the strategy answers 1,
    // meaning it filled the record. Otherwise the encoder keeps the engine's own settings until a
    // push brings a record.
    if (engine->StartStream(enMEStream_VideoEnc, nullptr) && strategy) {
      tagVideoQosParam record;
      if (strategy->GetVideoQosParam(&record, SessionModeFlag()) == 1) engine->SetVidParam(&record);
    }
  }
  if ((flags & kStreamRecv) && !engine->IsStreamStarted(enMEStream_VideoDec)) {
    uint32_t hw;
    {
      std::lock_guard<std::mutex> lock(stateLock_);
      hw = hwCodecFlag_;
    }
    // The flag is set before the decode stream starts so that the decoder is made with it. It
    // comes from hwCodecFlag_, which OnRecvHwCodecFlag may have stored before any engine existed.
    // The lock covers only the read.
    engine->SetHwCodecFlag(hw);
    engine->StartStream(enMEStream_VideoDec, nullptr);
  }
}

void CAVGVideoLogic::AsynStopStreamBody(CScopePtr<CAVGVideoLogic>, uint32_t flags) {
  VL_LOG(4, "AsynStopStream", "CAVGVideoLogic::AsynStopStream dwStreamFlags[%lu]",
         static_cast<unsigned long>(flags));
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return;
  if (flags & kStreamSend) {
    if (!engine->IsStreamStarted(enMEStream_VideoEnc)) return;
    engine->StopStream(enMEStream_VideoEnc);
  }
  if ((flags & kStreamRecv) && engine->IsStreamStarted(enMEStream_VideoDec))
    engine->StopStream(enMEStream_VideoDec);
}

// ---- Renders and pictures ----

bool CAVGVideoLogic::SetVideoRender(uint64_t tinyId, IAVVideoRender* sink) {
  if (sink)
    VL_LOG(4, "SetVideoRender", "CAVGVideoLogic::AddVideoRender(u64Uin=%llu)",
           static_cast<unsigned long long>(tinyId));
  else
    VL_LOG(4, "SetVideoRender", "CAVGVideoLogic::DeleteVideoRender(u64Uin=%llu)",
           static_cast<unsigned long long>(tinyId));
  // A null sink removes the user's render. The table is used without stateLock_, here and in
  // OnRecvVideoFrame, so delivering a picture does not hold up the state methods.
  renders_.Set(tinyId, sink);
  return true;
}

void CAVGVideoLogic::ClearVideoRender() {
  VL_LOG(4, "ClearVideoRender", "CAVGVideoLogic::ClearVideoRender()");
  renders_.Clear();
  VL_LOG(4, "ClearVideoRender", "CAVGVideoLogic::ClearVideoRender() over");
}

// Routes by source: screen pictures go to the sub logic, camera pictures to the engine here, and
// other sources are refused. A 0 from this method means the picture was not handed over; otherwise
// the result is the engine's.
int CAVGVideoLogic::SendFrameToEnc(uint32_t clrFmt, uint8_t* picture, uint32_t width,
                                   uint32_t height, int32_t rotation, uint32_t srcType) {
  if (srcType == kVideoSrcScreen) {
    CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
    return sub ? sub->SendFrameToEnc(clrFmt, picture, width, height, rotation) : 0;
  }
  if (srcType != kVideoSrcCamera) {
    VL_LOG(4, "SendFrameToEnc", "CAVGVideoLogic::SendFrameToEnc is error srcType= %d.",
           static_cast<int>(srcType));
    return 0;
  }
  // While no encode stream runs, camera pictures are dropped here, before their size is recorded.
  // GetLastCaptureSize therefore reports the last size seen while sending.
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!SendStarted(engine.get())) {
    VL_LOG(4, "SendFrameToEnc", "CAVGVideoLogic::SendFrameToEnc is no work nClrFmt= %d,srcType=%d.",
           static_cast<int>(clrFmt), static_cast<int>(srcType));
    return 0;
  }
  // A picture with a zero side does not replace the last good size. The size is stored before the
  // colour format is checked, so a picture refused for its format still updates it.
  if (width != 0 && height != 0) {
    std::lock_guard<std::mutex> lock(stateLock_);
    lastCaptureWidth_ = width;
    lastCaptureHeight_ = height;
  }
  int32_t format;
  if (clrFmt == vld::kCameraNV12) {
    format = vld::kEngineNV12;
  } else if (clrFmt == vld::kCameraI420) {
    format = vld::kEngineI420;
  } else {
    VL_LOG(4, "SendFrameToEnc", "CAVGVideoLogic::SendFrameToEnc is default nClrFmt= %d,srcType=%d.",
           static_cast<int>(clrFmt), static_cast<int>(srcType));
    return 0;
  }
  return engine->SendFrameToEnc(format, picture, static_cast<int32_t>(width),
                                static_cast<int32_t>(height), rotation);
}

// Replaces the whole list, and a null `entries` empties it whatever `count` says. The engine gets
// its own copy, built under the lock and passed on after it. UserDecodeValue reads the stored list
// for delivery to the renders.
void CAVGVideoLogic::SetUserDecodeParams(const tagAVGUserDecodeParam* entries, uint32_t count) {
  std::vector<tagUserDecodeParam> forEngine;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    decodeParams_.assign(entries, entries + (entries ? count : 0));
    for (const tagAVGUserDecodeParam& e : decodeParams_)
      forEngine.push_back(tagUserDecodeParam{e.uUin, e.uValue, 0});
  }
  if (CScopePtr<IMultiMediaEngine> engine = Engine())
    engine->SetUserDecodeParams(forEngine.data(), static_cast<int32_t>(forEngine.size()));
}

// Linear search in which the first entry wins if a user is listed twice. A user without an entry
// gets 1, so the list only has to name the exceptions.
uint32_t CAVGVideoLogic::UserDecodeValue(uint64_t tinyId) {
  std::lock_guard<std::mutex> lock(stateLock_);
  for (const tagAVGUserDecodeParam& e : decodeParams_)
    if (e.uUin == tinyId) return e.uValue;
  return 1;
}

void CAVGVideoLogic::GetLastCaptureSize(uint32_t* width, uint32_t* height) {
  std::lock_guard<std::mutex> lock(stateLock_);
  if (width) *width = lastCaptureWidth_;
  if (height) *height = lastCaptureHeight_;
}

// The engine knows channels by view index and renders are kept by user, so the index is turned
// back first. User 0 means the index has no owner, as when the user was removed while a picture
// was on its way; that picture is dropped.
bool CAVGVideoLogic::OnRecvVideoFrame(uint32_t viewIndex, uint32_t kind,
                                      const unsigned char* pixels, uint32_t width, uint32_t height,
                                      uint8_t extra) {
  const uint64_t tinyId = views_.GetByIndex(viewIndex);
  if (tinyId == 0) return false;
  return renders_.Deliver(tinyId, kind, pixels, width, height, extra, kVideoSrcCamera,
                          UserDecodeValue(tinyId));
}

int CAVGVideoLogic::PullMediaPCM(void* a, void* b, void* c, void* d, void* e) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  VL_LOG(5, "PullMediaPCM", "CAVGVideoLogic::PullMediaPCM()");
  return 0;
}

// ---- Flow control ----

bool CAVGVideoLogic::ApplyRecord(const tagVideoQosParam& record) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!SendStarted(engine.get())) return false;
  if (vld::hasCodec(record)) vld::markTime(vld::kTimeParam);
  return engine->SetVidParam(&record) != 0;
}

// Describes the external device as a camera in the ability option. Without a stored ability it
// reports 240 x 320 at 15 fps under the name "external_device". The format is appended to the
// camera's list, so each call on the same option adds another entry.
bool CAVGVideoLogic::FillExternalDeviceAbility(tagAVGAbilityOption* option) {
  if (!option || captureSourceMode_ != vld::kCaptureSourceExternal) return false;
  tagAVGVideoFormat format;
  std::string name;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (externalCap_) {
      format.dwValue[0] = externalCap_->uiWidth;
      format.dwValue[1] = externalCap_->uiHeight;
      format.dwValue[2] = externalCap_->uiFps;
      name = externalCap_->strDeviceId;
    } else {
      format.dwValue[0] = 240;
      format.dwValue[1] = 320;
      format.dwValue[2] = 15;
      name = "external_device";
    }
  }
  std::unique_ptr<tagAVGCameraLimit>& camera = option->video.pCameraLimit;
  // An option that already carries a camera limit keeps it along with its formats. An empty device
  // name leaves the name that is already there.
  if (!camera) camera = std::make_unique<tagAVGCameraLimit>();
  camera->formats.push_back(format);
  if (!name.empty()) camera->strName.SetStr(name.c_str());
  return true;
}

// Completes the ability option in two steps: the external device and the custom parameters first,
// then the strategy. This order lets the strategy see what was set. The result is true only when
// the strategy answers 1, though the first two parts may already be filled in when it is not.
bool CAVGVideoLogic::FillVideoLimit(const tagMediaDeviceAbility* ability,
                                    tagAVGAbilityOption* option) {
  (void)ability;
  VL_LOG(4, "FillVideoLimit", "CAVGVideoLogic::FillVideoLimit");
  CScopePtr<IVideoQosStrategy> strategy = Strategy();
  if (!strategy || !option) return false;
  FillExternalDeviceAbility(option);
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    VL_LOG(4, "FillVideoLimit", "pAO = %p, m_pCustomVidParam = %p", static_cast<void*>(option),
           static_cast<void*>(customParam_.get()));
    // Copied with the lock held, as SetCustomVideoCodecParam may change the record from another
    // thread. The lock ends before the strategy is called, because the strategy receives this
    // object and may call its locking methods.
    if (customParam_) {
      if (!option->pVidParam) option->pVidParam = std::make_unique<tagAVGSpeciVidParam>();
      vld::copyCustom(*customParam_, option->pVidParam.get());
    }
  }
  return strategy->FillVideoLimit(nullptr, option, this) == 1;
}

// On the work thread the push is handled at once and the result tells whether settings came of it.
// From any other thread it is posted and false is returned, so false there does not mean the push
// was ignored.
bool CAVGVideoLogic::OnRecv0x1BScPush(const tagAVGAbilityOption* push) {
  VL_LOG(5, "OnRecv0x1BScPush", "CAVGVideoLogic::OnRecv0x1BScPush()");
  if (!push) return false;
  // Already on the right thread, so no copy is needed: `push` is used before the caller gets
  // control back.
  if (workTask_->IsWorkThread()) return Handle0x1BScPush(*push);
  // The push's fields travel by copy; the caller keeps its own.
  std::shared_ptr<tagAVGAbilityOption> copy(new tagAVGAbilityOption(),
                                            [](tagAVGAbilityOption* o) { o->Release(); });
  // Only the flag, the eight codec buffers and the four parameter buffers travel. A further field
  // that the strategy or the sub logic starts to read must be added here too, or it would be
  // filled only for pushes handled directly. The shared pointer's deleter calls Release because
  // the option is reference counted.
  copy->dwFlag = push->dwFlag;
  for (int i = 0; i < 8; ++i) copy->bufCodec[i] = push->bufCodec[i];
  copy->bufQosParam = push->bufQosParam;
  copy->bufUDTParam = push->bufUDTParam;
  copy->bufUDTQosParam = push->bufUDTQosParam;
  copy->bufSubVideoQos = push->bufSubVideoQos;
  xp_asyn_call<tag_ac_CAVGVideoLogicAsynHandle0x1BScPush>(
      workTask_->GetTask(), this, "AsynHandle0x1BScPush", CScopePtr<CAVGVideoLogic>(this), copy);
  return false;
}

void CAVGVideoLogic::AsynHandle0x1BScPush(CScopePtr<CAVGVideoLogic>,
                                          std::shared_ptr<tagAVGAbilityOption> push) {
  Handle0x1BScPush(*push);
}

// Shared by the direct and the posted path. The sub logic gets the push in every case, even when
// there is no strategy or the strategy takes nothing from it.
bool CAVGVideoLogic::Handle0x1BScPush(const tagAVGAbilityOption& push) {
  bool applied = false;
  if (CScopePtr<IVideoQosStrategy> strategy = Strategy()) {
    tagVideoQosParam record;
    if (strategy->OnRecv0x1BScPush(&push, &record) == 1) {
      ApplyRecord(record);
      // Locked only after ApplyRecord, which locks stateLock_ itself through Engine(). The record
      // is kept even if ApplyRecord refused it because nothing is being encoded.
      std::lock_guard<std::mutex> lock(stateLock_);
      encoderSettings_ = record;
      applied = true;
    }
  }
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->OnRecv0x1BScPush(&push);
  return applied;
}

// Takes view 0 as the main picture and view 1 as the small one, and builds one record from them. A
// push may carry just one view; the other picture then comes from the last push that had it, so
// changing one does not reset the other. With neither view it returns false and leaves the engine
// alone.
bool CAVGVideoLogic::OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl* video) {
  if (!video) return false;
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->OnRecvVidQosPush(video);
  const Sc0x11B_0x11C::tagViewRecord* main = video->pView[0].get();
  const Sc0x11B_0x11C::tagViewRecord* small = video->pView[1].get();
  tagVideoQosParam record;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // The small block is read before the main one on purpose, since both write the shared settings
    // and the later one stays. With a GOP duration of 4 in the small block and 2 in the main one,
    // uiGop ends as 2. When only the small view comes, its 4 is used for both pictures.
    if (small) {
      const uint32_t* v = small->dwValue;
      CopyVideoBlockCommon(v, &record);
      record.small = VideoBlockPicture(v);
      if (record.small.uiCodec != tagVideoQosParam::kCodecNone) vld::markTime(vld::kTimeSmallParam);
      savedSmall_ = record.small;
      haveSavedSmall_ = true;
      vld::logBlock("small", v);
    } else if (haveSavedSmall_) {
      record.small = savedSmall_;
    }
    if (main) {
      const uint32_t* v = main->dwValue;
      CopyVideoBlockCommon(v, &record);
      record.big = VideoBlockPicture(v);
      if (record.big.uiCodec != tagVideoQosParam::kCodecNone) vld::markTime(vld::kTimeSmallParam);
      savedMain_ = record.big;
      haveSavedMain_ = true;
      vld::logBlock("main", v);
    } else if (haveSavedMain_) {
      // Only the picture settings were saved, not the shared ones. The shared values of this
      // record are those of the small block in this push.
      record.big = savedMain_;
    }
  }
  if (!main && !small) return false;
  // Unlike ApplyRecord this does not ask whether encoding has started: any engine gets the record.
  // Without an engine the result is false, but the saved pictures stay for the next push.
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return false;
  // One non-zero quality word in either view is enough. A later push with zero in both does not
  // switch the option block off again from here.
  if ((main && main->dwValue[Sc0x11B_0x11C::kViewQualityInfo]) || (small && small->dwValue[Sc0x11B_0x11C::kViewQualityInfo]))
    engine->EnableOptionBlock();
  if (vld::hasCodec(record)) vld::markTime(vld::kTimeParam);
  engine->SetVidParam(&record);
  std::lock_guard<std::mutex> lock(stateLock_);
  encoderSettings_ = record;
  return true;
}

// Keeps the round's ping and up-link loss for the statistics and lets the strategy react. The
// result tells whether the strategy produced new settings, not whether the engine took them, since
// ApplyRecord refuses them while nothing is encoded.
bool CAVGVideoLogic::OnHelloEnd(uint32_t ping, uint32_t upLoss) {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    lastHello_ = ping;
    // Only the low 16 bits of the loss are kept for the reports. The strategy and the sub logic
    // below get the full value.
    lastUpLoss_ = static_cast<uint16_t>(upLoss);
  }
  bool fresh = false;
  if (CScopePtr<IVideoQosStrategy> strategy = Strategy()) {
    tagVideoQosParam record;
    fresh = strategy->OnHelloEnd(static_cast<int32_t>(ping), static_cast<int32_t>(upLoss),
                                     &record) == 1;
    if (fresh) ApplyRecord(record);
  }
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->OnHelloEnd(ping, upLoss);
  return fresh;
}

// Asks the strategy for settings to fit one of two fixed sizes. High means more pixels at fewer
// frames: 1920 x 1200 at 5 fps is about 11.5 million pixels a second, 960 x 720 at 10 fps about
// 6.9 million. False when there is no strategy, when it gives no record or when the camera is not
// being encoded.
bool CAVGVideoLogic::SetCaptureAbility(bool high) {
  CScopePtr<IVideoQosStrategy> strategy = Strategy();
  if (!strategy) return false;
  tagVideoEncodeSize size;
  if (high) {
    size.uiWidth = 1920;
    size.uiHeight = 1200;
    size.uiFrameRate = 5;
    size.uiMode = 1;
  } else {
    size.uiWidth = 960;
    size.uiHeight = 720;
    size.uiFrameRate = 10;
    size.uiMode = 2;
  }
  tagVideoQosParam record;
  if (strategy->UpdateEncodeSize(size, &record) != 1) return false;
  return ApplyRecord(record);
}

// The three receivers are independent, so each one that exists gets the value even if another is
// missing. The value is not stored here, so an engine given to a later Create does not get it from
// this class.
void CAVGVideoLogic::SetCPUVideoAbility(uint16_t ability) {
  if (CScopePtr<IVideoQosStrategy> strategy = Strategy()) strategy->SetCPUVideoAbility(ability);
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetDecodeOption(ability);
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->SetCPUVideoAbility(ability);
}

// Stores the record as a whole, so fields the caller left unset replace earlier values as well.
// Nothing goes to the engine from here: the values reach the strategy with the next
// FillVideoLimit. Null returns 0 and keeps the old record.
int CAVGVideoLogic::SetCustomVideoCodecParam(const tagCustomVideoCodecParam* p) {
  VL_LOG(4, "SetCustomVideoCodecParam", "SetCustomVideoCodecParam. pVidParam = %p",
         static_cast<const void*>(p));
  if (!p) return 0;
  VL_LOG(4, "SetCustomVideoCodecParam",
         "dwProto[%d] dwWidth[%d] dwHeight[%d] dwFps[%d] dwBitrate[%d] dwMaxqp[%d] dwMinqp[%d] "
         "dwGop[%d] clarity[%d] grade[%d] dwFecswh[%d] dwMaxwidth[%d] dwMaxheight[%d] "
         "dwMaxbitrate[%d] dwMinbitrate[%d] dwSmallVideSwh[%d] dwAnchorType[%d]",
         p->dwProto, p->dwWidth, p->dwHeight, p->dwFps, p->dwBitrate, p->dwMaxqp, p->dwMinqp,
         p->dwGop, p->dwClaritySwitch, p->dwClarityGrade, p->dwFecswh, p->dwMaxwidth,
         p->dwMaxheight, p->dwMaxbitrate, p->dwMinbitrate, p->dwSmallVideSwh, p->dwAnchorType);
  std::lock_guard<std::mutex> lock(stateLock_);
  if (!customParam_) customParam_ = std::make_unique<tagCustomVideoCodecParam>();
  *customParam_ = *p;
  return 1;
}

// Copies under the lock so the caller gets a consistent record. Returns false and leaves `out` as
// it was until a custom record has been set.
bool CAVGVideoLogic::GetCustomVideoCodecParam(tagCustomVideoCodecParam* out) {
  std::lock_guard<std::mutex> lock(stateLock_);
  if (!out || !customParam_) return false;
  *out = *customParam_;
  return true;
}

// Built on first use. The reference points into this object and stays good until ResetState drops
// the limits, so callers should read it and not keep it.
const tagCustomVideoCodecParam& CAVGVideoLogic::GetLocalLimits() {
  std::lock_guard<std::mutex> lock(stateLock_);
  if (!localLimits_) localLimits_ = std::make_unique<tagCustomVideoCodecParam>(vld::localLimitDefaults());
  return *localLimits_;
}

// Keeps a copy, so the caller's record can go away afterwards. Null returns
// FillExternalDeviceAbility to its built-in description.
void CAVGVideoLogic::SetExternalCapAbility(const tagExternalCapAbility* ability) {
  std::lock_guard<std::mutex> lock(stateLock_);
  if (ability)
    externalCap_ = std::make_unique<tagExternalCapAbility>(*ability);
  else
    externalCap_.reset();
}

void CAVGVideoLogic::FillShareValue(uint32_t* out) {
  if (out) *out = 0;
}

// ---- Views ----

uint32_t CAVGVideoLogic::GetViewIndex(uint64_t tinyId) { return tinyId == 0 ? 0 : views_.Find(tinyId); }

// The index is looked up again after adding, so the result is what GetViewIndex will give from now
// on. User 0 yields 0, the value that stands for "no channel" throughout this class.
uint32_t CAVGVideoLogic::AddViewIndex(uint64_t tinyId) {
  views_.Add(tinyId);
  return GetViewIndex(tinyId);
}

void CAVGVideoLogic::RemoveViewIndex(uint64_t tinyId) { views_.Remove(tinyId); }

void CAVGVideoLogic::SetUserVideoSeq(uint64_t tinyId, uint32_t value) {
  std::lock_guard<std::mutex> lock(stateLock_);
  videoSeqs_[tinyId] = value;
}

// An unknown user gives 0, the same as a stored 0. Entries stay when the user's view index is
// removed.
uint32_t CAVGVideoLogic::GetUserVideoSeq(uint64_t tinyId) {
  std::lock_guard<std::mutex> lock(stateLock_);
  auto found = videoSeqs_.find(tinyId);
  return found == videoSeqs_.end() ? 0 : found->second;
}

void CAVGVideoLogic::SetUserTime(uint64_t tinyId, uint64_t time) {
  std::lock_guard<std::mutex> lock(stateLock_);
  userTimes_[tinyId] = time;
}

// With `current` set the user does not matter and the present tick count is returned without a
// lookup. Otherwise the result is the stored time, or 0 for a user who has none.
uint64_t CAVGVideoLogic::GetUserTime(uint64_t tinyId, bool current) {
  if (current) return xp_gettickcount();
  std::lock_guard<std::mutex> lock(stateLock_);
  auto found = userTimes_.find(tinyId);
  return found == userTimes_.end() ? 0 : found->second;
}

void CAVGVideoLogic::SetValuePair(uint32_t first, uint32_t second) {
  std::lock_guard<std::mutex> lock(stateLock_);
  valuePair_[0] = first;
  valuePair_[1] = second;
}

// The pair (0, 0) stands for "not set" and gives false, though both outputs are still written. One
// non-zero half is enough for true.
bool CAVGVideoLogic::GetValuePair(uint32_t* first, uint32_t* second) {
  std::lock_guard<std::mutex> lock(stateLock_);
  if (first) *first = valuePair_[0];
  if (second) *second = valuePair_[1];
  return valuePair_[0] != 0 || valuePair_[1] != 0;
}

// ---- Camera events and the external capture ----

void CAVGVideoLogic::OnCaptureEvent(uint32_t event, uint64_t param0, uint64_t param1) {
  if (event != 0) {
    VL_LOG(4, "OnCaptureEvent",
           "CAVGVideoLogic::OnCaptureEvent(dwEvent=%lu, u64Param0=%llu, u64Param1=%llu)",
           static_cast<unsigned long>(event), static_cast<unsigned long long>(param0),
           static_cast<unsigned long long>(param1));
    return;
  }
  // For event 0 the second parameter carries a pointer to zero-terminated UTF-16 text, passed as a
  // number. It must stay valid during the call, as the text is converted here for the log. For
  // other events the same parameter is only printed as a number, never followed.
  const auto* units = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(param1));
  tag_bi_str text;
  if (units) text = tag_bi_stru16(units);
  // The first parameter picks the log level: 0 logs at level 1, anything else at level 4.
  VL_LOG(param0 == 0 ? 1 : 4, "OnCaptureEvent", "AVCameraEvt_Log : %s)", text.GetStr());
}

// Takes I420 pictures only, as there is no format parameter to choose another. Missing pictures
// and zero sides are refused here, before the engine sees them. The last capture size is not
// touched, so GetSendVideoStat does not report the size of external pictures.
int CAVGVideoLogic::SendExternalFrame(uint8_t* picture, uint32_t width, uint32_t height,
                                      int32_t rotation) {
  if (captureSourceMode_ != vld::kCaptureSourceExternal || !picture || !width || !height) return 0;
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return 0;
  return engine->SendFrameToEnc(vld::kEngineI420, picture, static_cast<int32_t>(width),
                                static_cast<int32_t>(height), rotation);
}

// Without a sub logic the caller gets a default-made record, not an error.
tagVideoQosParam CAVGVideoLogic::GetSubQosParam() {
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  return sub ? sub->CurrentRecord() : tagVideoQosParam();
}

bool CAVGVideoLogic::GetLossHistograms(uint8_t* first, uint8_t* second) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->GetLossHistograms(first, second) != 0;
}

// ---- Statistics ----

void CAVGVideoLogic::OnRecvHwCodecFlag(uint32_t flag) {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    hwCodecFlag_ = flag;
  }
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetHwCodecFlag(flag);
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->SetHwCodecFlag(flag);
}

void CAVGVideoLogic::RecvSubVideoData(uint64_t sender, uint32_t value, const unsigned char* data,
                                      uint32_t length) {
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->RecvSubVideoData(sender, value, data, length);
}

bool CAVGVideoLogic::GetSubVideoStat(tagSubVideoSendStat* send, tagVideoRecvStat* recv) {
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  return sub && sub->GetSubVideoStat(send, recv);
}

// The figures come from the engine, except the loss, which is that of the last hello. When there
// is no engine, or it has no figures, the result is false and `out` is untouched.
bool CAVGVideoLogic::GetSendVideoStat(tagVideoSendStat* out, uint64_t* size) {
  uint16_t upLoss;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    upLoss = lastUpLoss_;
    // Height goes into the upper 32 bits and width into the lower. 640 x 480 gives 480 << 32 |
    // 640, that is 0x000001E000000280. The widening to 64 bits must come before the shift, or the
    // height would be lost. This is written even when the method then returns false.
    if (size) *size = uint64_t{lastCaptureHeight_} << 32 | lastCaptureWidth_;
  }
  CScopePtr<IMultiMediaEngine> engine = Engine();
  tagVideoEncStat stat;
  if (!out || !engine || !engine->GetVideoStat(&stat)) return false;
  using S = tagVideoEncStat;
  const uint32_t* v = stat.dwValue;
  out->uiCaptureFps = v[S::kCaptureFps];
  out->uiBigWidth = v[S::kBigWidth];
  out->uiBigEncFps = v[S::kBigSentFps];
  out->uiBigBitRate = v[S::kBigSentKbps];
  out->uiSmallWidth = v[S::kSmallWidth];
  out->uiSmallEncFps = v[S::kSmallSentFps];
  out->uiSmallBitRate = v[S::kSmallSentKbps];
  out->uiSendLoss = upLoss;
  return true;
}

// Index 0 means the user has no channel, so the engine is not asked. All the conditions are tested
// before the engine call, and `out` is written only by the engine.
bool CAVGVideoLogic::GetUserRecvVideoStat(uint64_t tinyId, tagRecvVideoStat* out) {
  const uint32_t index = GetViewIndex(tinyId);
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return out && index && engine && engine->GetRecvVideoStat(static_cast<int32_t>(index), out) != 0;
}

// Averages over the channels that answer, which may be fewer than the map holds. Returns their
// number; with 0, `avg` is left untouched. `wide` and `narrow` are added to, element 0 being the
// sum of frame rates and element 1 the channel count, so the caller must pass them zeroed. The
// average width is not computed.
uint32_t CAVGVideoLogic::AverageRecvStats(IMultiMediaEngine* engine,
                                          const std::map<uint64_t, uint32_t>& channels,
                                          tagRecvVideoStat* avg,
                                          std::vector<tagVideoChannelFigures>* figures,
                                          uint64_t wide[2], uint64_t narrow[2]) {
  if (!engine) return 0;
  uint32_t answered = 0, rated = 0;
  float loss = 0;
  // Sums are kept in 64 bits so that adding many 32-bit counters cannot wrap before the division.
  uint64_t counters[3] = {}, extra[8] = {}, fps = 0;
  int32_t last = 0;
  for (const auto& [tinyId, index] : channels) {
    tagRecvVideoStat one;
    if (!engine->GetRecvVideoStat(static_cast<int32_t>(index), &one)) continue;
    ++answered;
    loss += one.fLossRate;
    counters[0] += one.uWindowMean;
    counters[1] += one.uRecvKbps;
    counters[2] += one.uDecKbps;
    const uint32_t words[8] = {one.uHeight,      one.uCodecType,  one.uPackets, one.uFrameDelay,
                               one.uFluency[0], one.uFluency[1], one.uStalls,
                               static_cast<uint32_t>(one.nHwState)};
    for (int i = 0; i < 8; ++i) extra[i] += words[i];
    // This state is not averaged. The map is ordered by user id, so the value kept is that of the
    // answering channel with the highest id.
    last = one.nHwState2;
    // Channels that decode nothing at the moment are left out of the frame rate, so a paused user
    // does not pull it down. Rates of 15, 0 and 25 give 40 / 2 = 20, not 13. Each rated channel
    // also counts as wide from a width of 320 up, or as narrow below that.
    if (one.uDecFps != 0) {
      fps += one.uDecFps;
      ++rated;
      uint64_t* side = one.uWidth > 319 ? wide : narrow;
      side[0] += one.uDecFps;
      side[1] += 1;
    }
    if (figures) figures->push_back({one.uWidth, one.uRecvKbps, one.uDecFps});
  }
  if (answered == 0) return 0;
  auto mean = [answered](uint64_t sum) { return static_cast<uint32_t>(sum / answered); };
  // The loss fractions are averaged and turned into percent: 0.02 and 0.04 on two channels give 3.
  // The other means are whole-number divisions and drop the remainder.
  avg->fLossRate = loss * 100 / static_cast<float>(answered);
  avg->uWindowMean = mean(counters[0]);
  avg->uRecvKbps = mean(counters[1]);
  avg->uDecKbps = mean(counters[2]);
  avg->uHeight = mean(extra[0]);
  avg->uCodecType = mean(extra[1]);
  avg->uPackets = mean(extra[2]);
  avg->uFrameDelay = mean(extra[3]);
  avg->uFluency[0] = mean(extra[4]);
  avg->uFluency[1] = mean(extra[5]);
  avg->uStalls = mean(extra[6]);
  avg->nHwState = static_cast<int32_t>(mean(extra[7]));
  avg->nHwState2 = last;
  avg->uDecFps = rated ? static_cast<uint32_t>(fps / rated) : 0;
  return answered;
}

// Works on a copy of the view map, so the engine is queried without holding the map. `out` and
// `channels` are both optional; the result is false when no channel answered.
bool CAVGVideoLogic::GetRecvVideoStat(tagVideoRecvStat* out,
                                      std::vector<tagVideoChannelFigures>* channels) {
  std::map<uint64_t, uint32_t> map;
  views_.CopyMap(map);
  CScopePtr<IMultiMediaEngine> engine = Engine();
  tagRecvVideoStat avg;
  uint64_t wide[2] = {}, narrow[2] = {};
  if (!AverageRecvStats(engine.get(), map, &avg, channels, wide, narrow)) return false;
  if (out) {
    out->fLoss = avg.fLossRate;
    out->uiJitter = avg.uWindowMean;
    out->uiBitRate = avg.uRecvKbps;
    out->uiDecodeBitRate = avg.uDecKbps;
    out->uiDecodeFps = avg.uDecFps;
  }
  return true;
}

// Gathers the camera averages, then the quality values of camera and screen channels together. It
// is more than a reader: with `stat` given, each call also feeds a sample to the engine, so
// calling it more often changes what the engine collects. `stat` also carries input, since some of
// its fields survive the call.
void CAVGVideoLogic::GetAvgRecvStat(tagVideoAvgRecvStat* stat, uint32_t* wide, uint32_t* narrow) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  std::map<uint64_t, uint32_t> channels;
  views_.CopyMap(channels);
  uint64_t wideSum[2] = {}, narrowSum[2] = {};
  tagRecvVideoStat avg;
  const uint32_t answered = AverageRecvStats(engine.get(), channels, &avg, nullptr, wideSum, narrowSum);
  if (stat && answered) {
    // AverageRecvStats does not compute a width, so the caller's value is saved and put back
    // around the assignment.
    const uint32_t width = stat->avg.uWidth;
    stat->avg = avg;
    stat->avg.uWidth = width;
  }
  // The quality values of every answering channel, the screen's after the
  // main ones.
  std::vector<uint32_t> first, second;
  // Goes through the channels again because the first pass yields only averages, while the quality
  // average needs every single value. The two vectors grow together, so equal positions belong to
  // the same channel.
  auto collect = [&](IMultiMediaEngine* from, const std::map<uint64_t, uint32_t>& map, bool sub) {
    if (!from) return;
    for (const auto& [tinyId, index] : map) {
      tagRecvVideoStat one;
      if (!from->GetRecvVideoStat(static_cast<int32_t>(index), &one)) continue;
      if (sub)
        VL_LOG(5, "GetAvgRecvStat", "SubUin:%lluu VideoQuality0:%u VideoQuality1:%u\n",
               static_cast<unsigned long long>(tinyId), one.uFluency[0], one.uFluency[1]);
      else
        VL_LOG(5, "GetAvgRecvStat", "MainUin:%llu VideoQuality0:%u  VideoQuality01:%u\n",
               static_cast<unsigned long long>(tinyId), one.uFluency[0], one.uFluency[1]);
      first.push_back(one.uFluency[0]);
      second.push_back(one.uFluency[1]);
    }
  };
  collect(engine.get(), channels, false);
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) {
    std::map<uint64_t, uint32_t> subChannels;
    sub->CopyViewMap(subChannels);
    // The screen's channels must be asked of the screen's own engine. Its view indexes come from a
    // separate map and would name other users on the camera engine.
    if (!subChannels.empty()) collect(sub->GetEngine().get(), subChannels, true);
  }
  if (stat) {
    uint32_t available = 0, q0 = 0, q1 = 0;
    AVGAverageRecvQuality(static_cast<uint32_t>(first.size()), first.data(), second.data(),
                          &available, &q0, &q1);
    // Without a usable average the quality fields and the flag keep what the caller passed in. The
    // log and the loss sample below then use those values.
    if (available) {
      stat->uiQuality[0] = q0;
      stat->uiQuality[1] = q1;
      stat->bAvailable = 1;
    }
    // Counts only the camera channels that answered. The number in the log below also includes the
    // screen's channels, so the two can differ.
    stat->uiChannels = answered;
    VL_LOG(5, "GetAvgRecvStat", "ChnNum:%d AVGVideoQuality0:%u AVGVideoQuality1:%u ResultAvaliable:%d\n",
           static_cast<int>(first.size()), stat->uiQuality[0], stat->uiQuality[1],
           static_cast<int>(stat->bAvailable));
    tagLossSample sample;
    sample.bValid = stat->bAvailable;
    sample.uFirst = stat->uiQuality[0];
    sample.uSecond = stat->uiQuality[1];
    if (engine) engine->AddLossSample(&sample);
  }
  // Sum divided by count from AverageRecvStats, with 0 when no channel of that width class is
  // decoding. Both are written even without an engine.
  if (wide) *wide = wideSum[1] ? static_cast<uint32_t>(wideSum[0] / wideSum[1]) : 0;
  if (narrow) *narrow = narrowSum[1] ? static_cast<uint32_t>(narrowSum[0] / narrowSum[1]) : 0;
}

// For callers who want only the two frame rates. It passes a fresh record, so the engine still
// gets its loss sample as in the full form.
void CAVGVideoLogic::GetAvgRecvStat(uint32_t* wide, uint32_t* narrow) {
  tagVideoAvgRecvStat stat;
  GetAvgRecvStat(&stat, wide, narrow);
}

namespace avgvideologic_detail {
// The engine writes its stream statistics word by word into these.
static_assert(sizeof(tagVideoEncState) == 11 * sizeof(uint32_t));
// 20 words are 80 bytes, with the 64-bit sender id taking two of them. A field added to either
// struct stops the build here until the engine's writing side is adapted too.
static_assert(sizeof(tagVideoDecState) == 20 * sizeof(uint32_t));
constexpr uint32_t kStreamTypeSub = 2;

// The decoder entries of `engine`'s channels; adds their counters and
// bitrates to the totals.
void addDecoderEntries(IMultiMediaEngine* engine, const std::map<uint64_t, uint32_t>& channels,
                       uint32_t streamType, std::vector<tagVideoDecState>* out) {
  if (!engine) return;
  for (const auto& [tinyId, index] : channels) {
    tagVideoDecState entry;
    entry.u64SenderId = tinyId;
    entry.uint32_video_strtype = streamType;
    // A channel without stream figures gets no entry at all. If only the quality figures are
    // missing, the entry is kept and its two grades stay at their initial values.
    if (!engine->GetRecvStreamStat(static_cast<int32_t>(index), &entry)) continue;
    tagRecvVideoStat one;
    if (engine->GetRecvVideoStat(static_cast<int32_t>(index), &one)) {
      entry.uint32_eva_grade = one.uFluency[0];
      entry.uint32_eva_grade_new = one.uFluency[1];
    }
    out->push_back(entry);
  }
}
}  // namespace avgvideologic_detail

// Builds the report from both engines: three encoder entries at fixed places, and one decoder
// entry for each channel that answers, camera channels first. A missing engine or sub logic leaves
// its part empty but does not fail the report; only a null `out` does.
bool CAVGVideoLogic::FillVideoReportState(tagVideoReportState* out) {
  if (!out) return false;
  CScopePtr<IMultiMediaEngine> engine = Engine();
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  // Held for the whole method, so the screen's engine stays valid even if the sub logic releases
  // it while the report is being filled.
  CScopePtr<IMultiMediaEngine> subEngine = sub ? sub->GetEngine() : CScopePtr<IMultiMediaEngine>();
  std::map<uint64_t, uint32_t> channels, subChannels;
  views_.CopyMap(channels);
  if (sub) sub->CopyViewMap(subChannels);

  std::vector<tagVideoDecState> decoders;
  vld::addDecoderEntries(engine.get(), channels, 0, &decoders);
  vld::addDecoderEntries(subEngine.get(), subChannels, vld::kStreamTypeSub, &decoders);
  // Main, small, then the screen's encoder (each left empty when its
  // engine has no encoder).
  tagVideoEncState encoders[3];
  if (engine) {
    engine->GetEncStreamStat(&encoders[0], 0);
    engine->GetEncStreamStat(&encoders[1], 1);
  }
  if (subEngine) subEngine->GetEncStreamStat(&encoders[2], 0);
  // The stream types are set after the engine has written the entries, so its words cannot
  // overwrite them. They are set even without an engine, which keeps the three entries
  // distinguishable.
  encoders[1].video_strtype = 1;
  encoders[2].video_strtype = vld::kStreamTypeSub;

  // The count has to be set before the entries are written, since it provides the array behind
  // pEncStates. The decoder count further down works the same way.
  out->SetEncCount(3);
  uint64_t totalBr = 0, expect = 0, received = 0, flow = 0;
  for (int i = 0; i < 3; ++i) {
    out->pEncStates[i] = encoders[i];
    totalBr += encoders[i].enc_br;
  }
  const uint32_t count = static_cast<uint32_t>(decoders.size());
  out->SetDecCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    out->pDecStates[i] = decoders[i];
    expect += decoders[i].uint32_video_expect_recv_pkg;
    received += decoders[i].uint32_video_real_recv_pkg;
    flow += decoders[i].uint32_video_recv_br;
  }
  // The totals are summed in 64 bits and capped on the way into the 32-bit fields. Two counters of
  // 3,000,000,000 are reported as 4,294,967,295, where plain 32-bit addition would have wrapped to
  // 1,705,032,704.
  auto clamp32 = [](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX)); };
  out->uint32_video_total_br = clamp32(totalBr);
  out->uint32_video_total_expect_recv_pkg = clamp32(expect);
  out->uint32_video_total_real_recv_pkg = clamp32(received);
  out->uint32_video_flow = clamp32(flow);
  // Taken last, when the calls to Engine() and SubLogic(), which use the same lock, are done. The
  // delay reported is the ping of the last hello.
  std::lock_guard<std::mutex> lock(stateLock_);
  out->uint32_video_delay = lastHello_;
  out->uint32_up_lost = lastUpLoss_;
  return true;
}

#undef VL_LOG
