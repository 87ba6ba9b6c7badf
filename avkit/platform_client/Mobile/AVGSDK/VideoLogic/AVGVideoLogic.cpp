#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

#include <algorithm>
#include <cinttypes>
#include <utility>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "avkit/client/time_comsuming_statistics/AVTimeRecord.h"
#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x11B_0x11C.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGSubVideoLogic.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

namespace avgvideologic_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic";
constexpr const char* kModule = "CmdCode";

// Camera colour formats and the engine's.
constexpr uint32_t kCameraNV12 = 9;
constexpr uint32_t kCameraI420 = 2;
constexpr int32_t kEngineNV12 = 3;
constexpr int32_t kEngineI420 = 0;
constexpr uint32_t kCaptureSourceExternal = 5;

// The time-statistics points of the video parameters.
constexpr uint32_t kTimePath = 700;
constexpr uint32_t kTimeSmallParam = 705;
constexpr uint32_t kTimeParam = 706;

void markTime(uint32_t point) {
  corvane::av::AVTimeRecord::GetInstance()->Mark(kTimePath, point,
                                                 static_cast<uint32_t>(xp_gettickcount()));
}

bool hasCodec(const tagVideoQosParam& record) {
  return record.big.uiCodec != tagVideoQosParam::kCodecNone ||
         record.small.uiCodec != tagVideoQosParam::kCodecNone;
}

// The stream block of a flow-control push, in the order the view record
// keeps its values.
enum ViewField : int {
  kCodec, kWidth, kHeight, kFps, kBitRate, kGop, kGopDuration, kFecType, kIFec, kSPFec, kIMtu,
  kMinQP, kMaxQP, kEncMode, kHwAccel, kPFec, kSPMtu, kPMtu, kIFecMinPkg, kSPFecMinPkg,
  kPFecMinPkg, kIMinPkgSize, kSPMinPkgSize, kPMinPkgSize, kFeature, kQualityInfo, kRcVbv,
  kFecOutBand
};

}  // namespace avgvideologic_detail

void CopyVideoBlockCommon(const uint32_t* v, tagVideoQosParam* out) {
  using namespace avgvideologic_detail;
  out->uiFecType = v[kFecType];
  out->uiIMtu = v[kIMtu];
  out->uiSPMtu = v[kSPMtu];
  out->uiPMtu = v[kPMtu];
  out->uiIFecPrecent = v[kIFec];
  out->uiSPFecPercent = v[kSPFec];
  out->uiPFecPercent = v[kPFec];
  out->uiIFecMinPkg = v[kIFecMinPkg];
  out->uiSPFecMinPkg = v[kSPFecMinPkg];
  out->uiPFecMinPkg = v[kPFecMinPkg];
  out->uiIMinPkgSize = v[kIMinPkgSize];
  out->uiSPMinPkgSize = v[kSPMinPkgSize];
  out->uiPMinPkgSize = v[kPMinPkgSize];
  out->uiGop = v[kGopDuration];
  out->uiEncMode = v[kEncMode];
  out->uiUseHWAccelerate = v[kHwAccel];
  out->uiUseRevuz = v[kFeature];
  out->uiRcVbvRate = v[kRcVbv];
  out->uiFecOutBand = v[kFecOutBand];
}

tagVideoQosParam::Picture VideoBlockPicture(const uint32_t* v) {
  using namespace avgvideologic_detail;
  tagVideoQosParam::Picture p;
  p.uiCodec = v[kCodec];
  p.uiWidth = v[kWidth];
  p.uiHeight = v[kHeight];
  p.uiFps = v[kFps];
  p.uiBitRate = v[kBitRate];
  p.uiGopType = v[kGop];
  p.uiMinQP = v[kMinQP];
  p.uiMaxQP = v[kMaxQP];
  return p;
}

namespace avgvideologic_detail {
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

#define VL_LOG(level, function, ...)                                                       \
  LogWriter::Print(LogWriter::Instance(), level, vld::kModule, vld::kSource, __LINE__, function, \
                   __VA_ARGS__)

// ---- The posted records ----

struct tag_ac_base_CAVGVideoLogic : tag_ac_base {};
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

CAVGVideoLogic::~CAVGVideoLogic() {
  VL_LOG(5, "~CAVGVideoLogic", "CAVGVideoLogic::~CAVGVideoLogic()");
  DestroySubLogic();
  ClearVideoRender();
  if (qosStrategy_) qosStrategy_->Release();
  if (engine_) engine_->Release();
}

bool CAVGVideoLogic::Create(IMultiMediaEngine* engine, CRefCount* sessionHolder, IVideoSink* sink) {
  (void)sessionHolder;
  VL_LOG(4, "Create", "CAVGVideoLogic::Create()");
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    if (engine) engine->AddRef();
    if (engine_) engine_->Release();
    engine_ = engine;
    sink_ = sink;
  }
  if (!qosStrategy_) {
    qosStrategy_ = new CVideoQosStrategy();
    qosStrategy_->SetVideoLogic(this);
  }
  auto* sub = new CAVGSubVideoLogic();
  if (!sub->Create(this)) {
    sub->Release();
    sub = nullptr;
  }
  CAVGSubVideoLogic* old;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    old = std::exchange(subLogic_, sub);
  }
  if (old) {
    old->DestroyPipeline();
    old->Release();
  }
  return true;
}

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

CScopePtr<CAVGSubVideoLogic> CAVGVideoLogic::SubLogic() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return CScopePtr<CAVGSubVideoLogic>(subLogic_);
}

void CAVGVideoLogic::OnSendSubVideoData(const unsigned char* data, uint32_t length) {
  IVideoSink* sink;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    sink = sink_;
  }
  if (sink && data && length) sink->OnSendSubVideoData(data, length);
}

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

bool CAVGVideoLogic::SetSubVideoRender(uint64_t tinyId, IAVGVideoRenderSink* sink) {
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


void CAVGVideoLogic::SetQosStrategy(IVideoQosStrategy* strategy) {
  if (strategy) strategy->AddRef();
  if (qosStrategy_) qosStrategy_->Release();
  qosStrategy_ = strategy;
}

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

void CAVGVideoLogic::ResetState() {
  VL_LOG(4, "ResetState", "ResetState Start.");
  if (qosStrategy_) {
    qosStrategy_->Release();
    qosStrategy_ = nullptr;
  }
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

CScopePtr<IMultiMediaEngine> CAVGVideoLogic::Engine() {
  std::lock_guard<std::mutex> lock(stateLock_);
  return CScopePtr<IMultiMediaEngine>(engine_);
}

bool CAVGVideoLogic::SendStarted(IMultiMediaEngine* engine) {
  return engine && engine->IsStreamStarted(enMEStream_VideoEnc) != 0;
}

// ---- Streams ----

bool CAVGVideoLogic::IsSending() { return SendStarted(Engine().get()); }

bool CAVGVideoLogic::IsReceiving() {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  return engine && engine->IsStreamStarted(enMEStream_VideoDec) != 0;
}

void CAVGVideoLogic::AsynStartStream(uint32_t flags) {
  xp_asyn_call<tag_ac_CAVGVideoLogicAsynStartStream>(workTask_->GetTask(), this, "AsynStartStream",
                                                     CScopePtr<CAVGVideoLogic>(this), flags);
}

void CAVGVideoLogic::AsynStopStream(uint32_t flags) {
  xp_asyn_call<tag_ac_CAVGVideoLogicAsynStopStream>(workTask_->GetTask(), this, "AsynStopStream",
                                                    CScopePtr<CAVGVideoLogic>(this), flags);
}

void CAVGVideoLogic::AsynStartStreamBody(CScopePtr<CAVGVideoLogic>, uint32_t flags) {
  VL_LOG(4, "AsynStartStream", "CAVGVideoLogic::AsynStartStream dwStreamFlags = %u", flags);
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return;
  if ((flags & kStreamSend) && !engine->IsStreamStarted(enMEStream_VideoEnc)) {
    if (engine->StartStream(enMEStream_VideoEnc, nullptr) && qosStrategy_) {
      tagVideoQosParam record;
      if (qosStrategy_->GetVideoQosParam(&record, false) == 1) engine->SetVidParam(&record);
    }
  }
  if ((flags & kStreamRecv) && !engine->IsStreamStarted(enMEStream_VideoDec)) {
    uint32_t hw;
    {
      std::lock_guard<std::mutex> lock(stateLock_);
      hw = hwCodecFlag_;
    }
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

bool CAVGVideoLogic::SetVideoRender(uint64_t tinyId, IAVGVideoRenderSink* sink) {
  if (sink)
    VL_LOG(4, "SetVideoRender", "CAVGVideoLogic::AddVideoRender(u64Uin=%llu)",
           static_cast<unsigned long long>(tinyId));
  else
    VL_LOG(4, "SetVideoRender", "CAVGVideoLogic::DeleteVideoRender(u64Uin=%llu)",
           static_cast<unsigned long long>(tinyId));
  renders_.Set(tinyId, sink);
  return true;
}

void CAVGVideoLogic::ClearVideoRender() {
  VL_LOG(4, "ClearVideoRender", "CAVGVideoLogic::ClearVideoRender()");
  renders_.Clear();
  VL_LOG(4, "ClearVideoRender", "CAVGVideoLogic::ClearVideoRender() over");
}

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
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!SendStarted(engine.get())) {
    VL_LOG(4, "SendFrameToEnc", "CAVGVideoLogic::SendFrameToEnc is no work nClrFmt= %d,srcType=%d.",
           static_cast<int>(clrFmt), static_cast<int>(srcType));
    return 0;
  }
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

uint32_t CAVGVideoLogic::UserDecodeValue(uint64_t tinyId) {
  std::lock_guard<std::mutex> lock(stateLock_);
  for (const tagAVGUserDecodeParam& e : decodeParams_)
    if (e.uUin == tinyId) return e.uValue;
  return 1;
}

void CAVGVideoLogic::GetLastCaptureSize(uint32_t* width, uint32_t* height) const {
  if (width) *width = lastCaptureWidth_;
  if (height) *height = lastCaptureHeight_;
}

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

bool CAVGVideoLogic::FillExternalDeviceAbility(tagExternalCapEntry* out) const {
  if (!out || captureSourceMode_ != vld::kCaptureSourceExternal) return false;
  if (externalCap_) {
    out->uiFirst = externalCap_->uiWidth;
    out->uiSecond = externalCap_->uiHeight;
    out->uiFps = externalCap_->uiFps;
    out->strName = externalCap_->strDeviceId;
  } else {
    out->uiFirst = 240;
    out->uiSecond = 320;
    out->uiFps = 15;
    out->strName = "external_device";
  }
  return true;
}

bool CAVGVideoLogic::FillVideoLimit(const tagMediaDeviceAbility* ability,
                                    tagAVGAbilityOption* option) {
  (void)ability;
  VL_LOG(4, "FillVideoLimit", "CAVGVideoLogic::FillVideoLimit");
  if (!qosStrategy_ || !option) return false;
  VL_LOG(4, "FillVideoLimit", "pAO = %p, m_pCustomVidParam = %p", static_cast<void*>(option),
         static_cast<void*>(customParam_.get()));
  return qosStrategy_->FillVideoLimit(nullptr, option, this) == 1;
}

bool CAVGVideoLogic::OnRecv0x1BScPush(const tagAVGAbilityOption* push) {
  VL_LOG(5, "OnRecv0x1BScPush", "CAVGVideoLogic::OnRecv0x1BScPush()");
  if (!push) return false;
  if (workTask_->IsWorkThread()) return Handle0x1BScPush(*push);
  // The push's fields travel by copy; the caller keeps its own.
  std::shared_ptr<tagAVGAbilityOption> copy(new tagAVGAbilityOption(),
                                            [](tagAVGAbilityOption* o) { o->Release(); });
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

bool CAVGVideoLogic::Handle0x1BScPush(const tagAVGAbilityOption& push) {
  bool applied = false;
  if (qosStrategy_) {
    tagVideoQosParam record;
    if (qosStrategy_->OnRecv0x1BScPush(&push, &record) == 1) {
      ApplyRecord(record);
      std::lock_guard<std::mutex> lock(stateLock_);
      encoderSettings_ = record;
      applied = true;
    }
  }
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->OnRecv0x1BScPush(&push);
  return applied;
}

bool CAVGVideoLogic::OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl* video) {
  if (!video) return false;
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->OnRecvVidQosPush(video);
  const Sc0x11B_0x11C::tagViewRecord* main = video->pView[0].get();
  const Sc0x11B_0x11C::tagViewRecord* small = video->pView[1].get();
  tagVideoQosParam record;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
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
      record.big = savedMain_;
    }
  }
  if (!main && !small) return false;
  CScopePtr<IMultiMediaEngine> engine = Engine();
  if (!engine) return false;
  if ((main && main->dwValue[vld::kQualityInfo]) || (small && small->dwValue[vld::kQualityInfo]))
    engine->EnableOptionBlock();
  if (vld::hasCodec(record)) vld::markTime(vld::kTimeParam);
  engine->SetVidParam(&record);
  std::lock_guard<std::mutex> lock(stateLock_);
  encoderSettings_ = record;
  return true;
}

bool CAVGVideoLogic::OnHelloEnd(uint32_t ping, uint32_t upLoss) {
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    lastHello_ = ping;
    lastUpLoss_ = static_cast<uint16_t>(upLoss);
  }
  bool fresh = false;
  if (qosStrategy_) {
    tagVideoQosParam record;
    fresh = qosStrategy_->OnHelloEnd(static_cast<int32_t>(ping), static_cast<int32_t>(upLoss),
                                     &record) == 1;
    if (fresh) ApplyRecord(record);
  }
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->OnHelloEnd(ping, upLoss);
  return fresh;
}

bool CAVGVideoLogic::SetCaptureAbility(bool high) {
  if (!qosStrategy_) return false;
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
  if (qosStrategy_->UpdateEncodeSize(size, &record) != 1) return false;
  return ApplyRecord(record);
}

void CAVGVideoLogic::SetCPUVideoAbility(uint16_t ability) {
  if (qosStrategy_) qosStrategy_->SetCPUVideoAbility(ability);
  if (CScopePtr<IMultiMediaEngine> engine = Engine()) engine->SetDecodeOption(ability);
  if (CScopePtr<CAVGSubVideoLogic> sub = SubLogic()) sub->SetCPUVideoAbility(ability);
}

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

bool CAVGVideoLogic::GetCustomVideoCodecParam(tagCustomVideoCodecParam* out) const {
  if (!out || !customParam_) return false;
  *out = *customParam_;
  return true;
}

const tagCustomVideoCodecParam& CAVGVideoLogic::GetLocalLimits() {
  std::lock_guard<std::mutex> lock(stateLock_);
  if (!localLimits_) localLimits_ = std::make_unique<tagCustomVideoCodecParam>(vld::localLimitDefaults());
  return *localLimits_;
}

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

uint32_t CAVGVideoLogic::AddViewIndex(uint64_t tinyId) {
  views_.Add(tinyId);
  return GetViewIndex(tinyId);
}

void CAVGVideoLogic::RemoveViewIndex(uint64_t tinyId) { views_.Remove(tinyId); }

void CAVGVideoLogic::SetUserVideoSeq(uint64_t tinyId, uint32_t value) {
  videoSeqs_[tinyId] = value;
}

uint32_t CAVGVideoLogic::GetUserVideoSeq(uint64_t tinyId) const {
  auto found = videoSeqs_.find(tinyId);
  return found == videoSeqs_.end() ? 0 : found->second;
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

bool CAVGVideoLogic::GetSendVideoStat(tagVideoSendStat*) { return false; }
bool CAVGVideoLogic::GetRecvVideoStat(tagVideoRecvStat*) { return false; }
bool CAVGVideoLogic::GetSubVideoStat(tagSubVideoSendStat* send, tagVideoRecvStat* recv) {
  CScopePtr<CAVGSubVideoLogic> sub = SubLogic();
  return sub && sub->GetSubVideoStat(send, recv);
}

void CAVGVideoLogic::GetAvgRecvStat(tagVideoAvgRecvStat* stat, uint32_t* wide, uint32_t* narrow) {
  CScopePtr<IMultiMediaEngine> engine = Engine();
  std::map<uint64_t, uint32_t> channels;
  views_.CopyMap(channels);
  tagVideoAvgRecvStat sum;
  uint32_t answered = 0, rated = 0, wideCount = 0, narrowCount = 0;
  uint64_t wideFps = 0, narrowFps = 0;
  uint64_t quality[2] = {};
  uint32_t qualityCount[2] = {};
  bool seen = false;
  for (const auto& [tinyId, index] : channels) {
    tagVideoChannelRecvStat one;
    if (!engine || !engine->GetRecvVideoStat(static_cast<int32_t>(index), &one)) continue;
    ++answered;
    sum.fLoss += one.fLoss;
    for (int i = 0; i < 3; ++i) sum.uiCounter[i] += one.uiCounter[i];
    sum.uiLast = one.uiLast;
    for (int i = 0; i < 8; ++i) sum.uiExtra[i] += one.uiExtra[i];
    if (one.uiFps != 0) {
      sum.uiFps += one.uiFps;
      ++rated;
      if (one.uiWidth > 319) {
        wideFps += one.uiFps;
        ++wideCount;
      } else {
        narrowFps += one.uiFps;
        ++narrowCount;
      }
    }
    VL_LOG(5, "GetAvgRecvStat", "MainUin:%llu VideoQuality0:%u  VideoQuality01:%u\n",
           static_cast<unsigned long long>(tinyId), one.uiQuality[0], one.uiQuality[1]);
    for (int q = 0; q < 2; ++q) {
      if (one.uiQuality[q] == 0) continue;
      quality[q] += one.uiQuality[q];
      ++qualityCount[q];
      seen = true;
    }
  }
  if (stat && answered > 0) {
    stat->fLoss = sum.fLoss * 100 / static_cast<float>(answered);
    for (int i = 0; i < 3; ++i) stat->uiCounter[i] = sum.uiCounter[i] / answered;
    stat->uiLast = sum.uiLast;
    for (int i = 0; i < 8; ++i) stat->uiExtra[i] = sum.uiExtra[i] / answered;
    stat->uiFps = rated ? sum.uiFps / rated : 0;
  }
  if (stat) {
    for (int q = 0; q < 2; ++q) {
      if (qualityCount[q] == 0) continue;
      const uint64_t avg = quality[q] / qualityCount[q];
      stat->uiQuality[q] = static_cast<uint32_t>(std::clamp<uint64_t>(avg, 5, 50));
    }
    if (seen) stat->bAvailable = 1;
    stat->uiChannels = answered;
    VL_LOG(5, "GetAvgRecvStat", "ChnNum:%d AVGVideoQuality0:%u AVGVideoQuality1:%u ResultAvaliable:%d\n",
           static_cast<int>(answered), stat->uiQuality[0], stat->uiQuality[1],
           static_cast<int>(stat->bAvailable));
    if (engine) engine->AddLossSample(stat);
  }
  if (wide) *wide = wideCount ? static_cast<uint32_t>(wideFps / wideCount) : 0;
  if (narrow) *narrow = narrowCount ? static_cast<uint32_t>(narrowFps / narrowCount) : 0;
}

void CAVGVideoLogic::GetAvgRecvStat(uint32_t* wide, uint32_t* narrow) {
  tagVideoAvgRecvStat stat;
  GetAvgRecvStat(&stat, wide, narrow);
}

#undef VL_LOG
