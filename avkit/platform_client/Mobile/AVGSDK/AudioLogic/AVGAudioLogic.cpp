#include "avkit/platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

namespace avgaudiologic_detail {
constexpr const char* kSource = "platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic";
constexpr const char* kModule = "CmdCode";
}  // namespace avgaudiologic_detail

CAVGAudioLogic::CAVGAudioLogic() = default;

CAVGAudioLogic::~CAVGAudioLogic() {
  LogWriter::Print(LogWriter::Instance(), 4, avgaudiologic_detail::kModule,
                   avgaudiologic_detail::kSource, __LINE__, "~CAVGAudioLogic",
                   "CAVGAudioLogic::~CAVGAudioLogic");
}

bool CAVGAudioLogic::Create(IMultiMediaEngine* engine, CRefCount* sessionHolder, IAudioSink* sink) {
  (void)sessionHolder;
  std::lock_guard<std::mutex> lock(mutex_);
  engine_ = engine;
  sink_ = sink;
  return true;
}

void CAVGAudioLogic::StopCheckLocked(std::vector<uint64_t>* stopped) {
  checkOn_ = false;
  for (const auto& member : speaking_) stopped->push_back(member.first);
  speaking_.clear();
}

void CAVGAudioLogic::Destroy() {
  std::vector<uint64_t> stopped;
  IAudioSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    StopCheckLocked(&stopped);
    sink = sink_;
    sink_ = nullptr;
    engine_ = nullptr;
    blacklist_.clear();
  }
  if (sink && !stopped.empty()) sink->OnUserSwitch({}, stopped, {}, {});
  LogWriter::Print(LogWriter::Instance(), 5, avgaudiologic_detail::kModule,
                   avgaudiologic_detail::kSource, __LINE__, "Destroy", "CAVGAudioLogic::Destroy()");
}

bool CAVGAudioLogic::FillAudioLimit(const tagMediaDeviceAbility* ability,
                                    tagAVGAbilityOption* option) {
  (void)ability;
  (void)option;
  LogWriter::Print(LogWriter::Instance(), 5, avgaudiologic_detail::kModule,
                   avgaudiologic_detail::kSource, __LINE__, "FillAudioLimit",
                   "CAVGAudioLogic::FillAudioLimit");
  return false;
}

void CAVGAudioLogic::SetSpeakingCheck(uint32_t periodMs, uint32_t limit) {
  std::vector<uint64_t> stopped;
  IAudioSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    checkPeriod_ = periodMs;
    checkLimit_ = limit;
    if (periodMs != 0 && limit != 0) {
      checkOn_ = true;
      return;
    }
    StopCheckLocked(&stopped);
    sink = sink_;
  }
  if (sink && !stopped.empty()) sink->OnUserSwitch({}, stopped, {}, {});
}

bool CAVGAudioLogic::IsCheckTimerOn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkOn_;
}

uint32_t CAVGAudioLogic::CheckPeriod() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkPeriod_;
}

uint32_t CAVGAudioLogic::CheckLimit() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return checkLimit_;
}

void CAVGAudioLogic::CheckUserAudio(uint64_t tinyId) {
  IAudioSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (blacklist_.count(tinyId) || checkLimit_ == 0) return;
    const bool added = speaking_.find(tinyId) == speaking_.end();
    speaking_[tinyId] = 0;
    if (!added) return;
    sink = sink_;
  }
  if (sink) sink->OnUserSwitch({tinyId}, {}, {}, {});
}

bool CAVGAudioLogic::IsSpeaking(uint64_t tinyId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return speaking_.count(tinyId) != 0;
}

std::vector<uint64_t> CAVGAudioLogic::GetSpeakingList() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint64_t> members;
  for (const auto& member : speaking_) members.push_back(member.first);
  return members;
}

void CAVGAudioLogic::Blacklist_Add(uint64_t tinyId) {
  IAudioSink* sink = nullptr;
  bool wasSpeaking = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sink_) return;
    sink = sink_;
    blacklist_.insert(tinyId);
    wasSpeaking = speaking_.erase(tinyId) != 0;
  }
  if (wasSpeaking)
    sink->OnUserSwitch({}, {tinyId}, {tinyId}, {});
  else
    sink->OnUserSwitch({}, {}, {tinyId}, {});
}

void CAVGAudioLogic::Blacklist_Remove(uint64_t tinyId) {
  IAudioSink* sink = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!sink_) return;
    sink = sink_;
    blacklist_.erase(tinyId);
  }
  sink->OnUserSwitch({}, {}, {}, {tinyId});
}

bool CAVGAudioLogic::IsInBlacklist(uint64_t tinyId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return blacklist_.count(tinyId) != 0;
}

void CAVGAudioLogic::OnAudioDataIssue(int32_t kind) { (void)kind; }

void CAVGAudioLogic::OnHelloEnd(uint32_t first, uint32_t second) {
  (void)first;
  (void)second;
}

void CAVGAudioLogic::OnRecv0x1BScPush(const tagAVGAbilityOption* push) {
  (void)push;
  LogWriter::Print(LogWriter::Instance(), 5, avgaudiologic_detail::kModule,
                   avgaudiologic_detail::kSource, __LINE__, "OnRecv0x1BScPush",
                   "CAVGAudioLogic::OnRecv0x1BScPush()");
}

void CAVGAudioLogic::OnRecvQosPush(const tagAudioQosParam& param) {
  LogWriter::Print(LogWriter::Instance(), 4, avgaudiologic_detail::kModule,
                   avgaudiologic_detail::kSource, __LINE__, "OnRecvQosPush",
                   "SelfSampleRate:%d, SelfBitRate:%d\n", static_cast<int>(param.uiSampleRate),
                   static_cast<int>(param.uiBitRate));
}

void CAVGAudioLogic::SetUserAudioSeq(uint64_t tinyId, uint32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  audioSeqs_[tinyId] = value;
}

uint32_t CAVGAudioLogic::GetUserAudioSeq(uint64_t tinyId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = audioSeqs_.find(tinyId);
  return found == audioSeqs_.end() ? 0 : found->second;
}

int CAVGAudioLogic::GetAudioStat(tagAudioStat* out, int flag) {
  (void)flag;
  if (out) *out = tagAudioStat();
  return 0;
}
