#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosStrategy.h"

namespace avgvideologic_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic";
constexpr uint32_t kFormatKindPlain = 0;
constexpr uint32_t kFormatKindOther = 3;
}  // namespace avgvideologic_detail

CAVGVideoLogic::CAVGVideoLogic() = default;

CAVGVideoLogic::~CAVGVideoLogic() {
  LogWriter::Print(LogWriter::Instance(), 5, "CmdCode", avgvideologic_detail::kSource, __LINE__,
                   "~CAVGVideoLogic", "CAVGVideoLogic::~CAVGVideoLogic()");
  if (qosStrategy_) qosStrategy_->Release();
}

bool CAVGVideoLogic::Create(IMultiMediaEngine* engine, CRefCount* sessionHolder, IVideoSink* sink) {
  (void)sessionHolder;
  LogWriter::Print(LogWriter::Instance(), 4, "CmdCode", avgvideologic_detail::kSource, __LINE__,
                   "Create", "CAVGVideoLogic::Create()");
  engine_ = engine;
  sink_ = sink;
  if (!qosStrategy_) {
    qosStrategy_ = new CVideoQosStrategy();
    qosStrategy_->SetVideoLogic(this);
  }
  return true;
}

void CAVGVideoLogic::Destroy() {
  LogWriter::Print(LogWriter::Instance(), 4, "CmdCode", avgvideologic_detail::kSource, __LINE__,
                   "Destroy", "CAVGVideoLogic::Destroy()");
  engine_ = nullptr;
  sink_ = nullptr;
}

bool CAVGVideoLogic::FillVideoLimit(const tagMediaDeviceAbility* ability,
                                    tagAVGAbilityOption* option) {
  (void)ability;
  LogWriter::Print(LogWriter::Instance(), 4, "CmdCode", avgvideologic_detail::kSource, __LINE__,
                   "FillVideoLimit", "CAVGVideoLogic::FillVideoLimit");
  if (!qosStrategy_ || !option) return false;
  return qosStrategy_->FillVideoLimit(nullptr, option, this) == 1;
}

bool CAVGVideoLogic::OnRecv0x1BScPush(const tagAVGAbilityOption* push) {
  if (!qosStrategy_) return false;
  tagVideoQosParam settings = encoderSettings_;
  if (qosStrategy_->OnRecv0x1BScPush(push, &settings) != 1) return false;
  encoderSettings_ = settings;
  return true;
}

bool CAVGVideoLogic::OnHelloEnd(uint32_t ping, uint32_t upLoss) {
  if (!qosStrategy_) return false;
  tagVideoQosParam settings = encoderSettings_;
  if (qosStrategy_->OnHelloEnd(static_cast<int32_t>(ping), static_cast<int32_t>(upLoss),
                               &settings) != 1)
    return false;
  encoderSettings_ = settings;
  return true;
}

void CAVGVideoLogic::FillShareValue(uint32_t* out) {
  if (out) *out = 0;
}

uint32_t CAVGVideoLogic::GetViewIndex(uint64_t tinyId) { return tinyId == 0 ? 0 : views_.Find(tinyId); }

uint32_t CAVGVideoLogic::AddViewIndex(uint64_t tinyId) {
  views_.Add(tinyId);
  return GetViewIndex(tinyId);
}

void CAVGVideoLogic::SetUserVideoSeq(uint64_t tinyId, uint32_t value) {
  videoSeqs_[tinyId] = value;
}

uint32_t CAVGVideoLogic::GetUserVideoSeq(uint64_t tinyId) const {
  auto found = videoSeqs_.find(tinyId);
  return found == videoSeqs_.end() ? 0 : found->second;
}

bool CAVGVideoLogic::OnRecvVideoFrame(uint32_t viewIndex, uint32_t kind,
                                      const unsigned char* pixels, uint32_t width, uint32_t height,
                                      uint8_t extra) {
  (void)pixels;
  (void)width;
  (void)height;
  (void)extra;
  if (views_.GetByIndex(viewIndex) == 0) return false;
  return kind == avgvideologic_detail::kFormatKindPlain ||
         kind == avgvideologic_detail::kFormatKindOther;
}

int CAVGVideoLogic::PullMediaPCM(void* a, void* b, void* c, void* d, void* e) {
  (void)a;
  (void)b;
  (void)c;
  (void)d;
  (void)e;
  LogWriter::Print(LogWriter::Instance(), 5, "CmdCode", avgvideologic_detail::kSource, __LINE__,
                   "PullMediaPCM", "CAVGVideoLogic::PullMediaPCM()");
  return 0;
}

bool CAVGVideoLogic::OnRecvVidQosPush(const Sc0x11B_0x11C::tagVideoControl*) { return false; }

void CAVGVideoLogic::OnRecvHwCodecFlag(uint32_t) {}

void CAVGVideoLogic::RecvSubVideoData(uint64_t, uint32_t, const unsigned char*, uint32_t) {}

bool CAVGVideoLogic::GetSendVideoStat(tagVideoSendStat*) { return false; }
bool CAVGVideoLogic::GetRecvVideoStat(tagVideoRecvStat*) { return false; }
bool CAVGVideoLogic::GetSubVideoStat(tagSubVideoSendStat*, tagVideoRecvStat*) { return false; }
void CAVGVideoLogic::GetAvgRecvStat(uint32_t*, uint32_t*) {}
