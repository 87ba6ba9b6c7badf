#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

#include <unistd.h>

#include <cstdlib>

#include "avkit/platform_client/LogWriter/LogWriter.h"
#include "avkit/platform_client/Mobile/Common/TerminalInfo/TerminalInfo.h"

namespace mediaengine_detail {
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine";
}  // namespace mediaengine_detail

bool CreateMultiMediaEngine(const tag_bi_stru16& dataDir, IMultiMediaEngine** out,
                            int audioCategory) {
  if (!out) return false;
  *out = new CMultiMediaEngine(dataDir, audioCategory);
  return true;
}

CMultiMediaEngine::CMultiMediaEngine(const tag_bi_stru16& dataDir, int audioCategory)
    : dataDir_(dataDir), audioCategory_(audioCategory) {}

void CMultiMediaEngine::SetSink(IMediaEngineSink* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sink_ = sink;
}

void CMultiMediaEngine::SetSelfUin(uint64_t tinyId) {
  std::lock_guard<std::mutex> lock(mutex_);
  selfUin_ = tinyId;
}

void CMultiMediaEngine::ReceiveNetData(uint32_t viewIndex, uint64_t senderUin, uint32_t frameSeq,
                                       const unsigned char* data, int32_t length) {
  if (!data || length <= 0) {
    LogWriter::Print(LogWriter::Instance(), 4, "CMultiMediaEngine", mediaengine_detail::kSource,
                     __LINE__, "ReceiveNetData", "nDataLen:not right %d", length);
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  received_.push_back({viewIndex, senderUin, frameSeq,
                       std::vector<unsigned char>(data, data + length)});
}

void CMultiMediaEngine::OnUserNetState(const std::vector<tagMediaNetStateValue>& states) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const tagMediaNetStateValue& state : states) {
    netStateSum_ += state.uValue;
    ++netStateCount_;
  }
}

bool CMultiMediaEngine::GetDeviceAbility(tagMediaDeviceAbility* out) {
  if (!out) return false;
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  out->uiCpuCount = cpus > 0 ? static_cast<uint32_t>(cpus) : 0;
  out->uiCpuMhz = static_cast<uint32_t>(strtoul(CTerminalInfo::GetCpuFrequency().c_str(), nullptr, 10));
  out->strMachine = CTerminalInfo::GetMachine();
  return true;
}

int CMultiMediaEngine::GetEngineStatus(uint32_t* word1, uint32_t* word2, uint32_t* word3,
                                       uint32_t* word4) {
  // No audio engine has started: no framing version, no resend or FEC, no
  // speech-break values.
  for (uint32_t* word : {word1, word2, word3, word4}) {
    if (word) *word = 0;
  }
  return 1;
}

void CMultiMediaEngine::GetAudioQualityWord(uint64_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out) *out = qualityWord_;
}

void CMultiMediaEngine::SetAudioQualityWord(uint64_t word) {
  std::lock_guard<std::mutex> lock(mutex_);
  qualityWord_ = word;
}

void CMultiMediaEngine::GetAudioShares(uint8_t first[7], uint8_t second[7]) {
  for (int i = 0; i < 7; ++i) {
    if (first) first[i] = 0;
    if (second) second[i] = 0;
  }
}

void CMultiMediaEngine::SetEncoderOptionA(uint8_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  optionA_ = value;
}
void CMultiMediaEngine::EnableEncoderOptionB() {
  std::lock_guard<std::mutex> lock(mutex_);
  optionB_ = true;
}
void CMultiMediaEngine::SetEncoderOptionC(bool value) {
  std::lock_guard<std::mutex> lock(mutex_);
  optionC_ = value;
}
void CMultiMediaEngine::SetEncoderOptionD(int32_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  optionD_ = value != 0;
}

IMediaEngineSink* CMultiMediaEngine::sink() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sink_;
}
uint64_t CMultiMediaEngine::selfUin() {
  std::lock_guard<std::mutex> lock(mutex_);
  return selfUin_;
}
std::vector<CMultiMediaEngine::Received> CMultiMediaEngine::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}
uint64_t CMultiMediaEngine::netStateSum() {
  std::lock_guard<std::mutex> lock(mutex_);
  return netStateSum_;
}
uint32_t CMultiMediaEngine::netStateCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return netStateCount_;
}
uint8_t CMultiMediaEngine::encoderOptionA() {
  std::lock_guard<std::mutex> lock(mutex_);
  return optionA_;
}
bool CMultiMediaEngine::encoderOptionBSet() {
  std::lock_guard<std::mutex> lock(mutex_);
  return optionB_;
}
bool CMultiMediaEngine::encoderOptionC() {
  std::lock_guard<std::mutex> lock(mutex_);
  return optionC_;
}
bool CMultiMediaEngine::encoderOptionD() {
  std::lock_guard<std::mutex> lock(mutex_);
  return optionD_;
}
