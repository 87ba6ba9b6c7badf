#include "avkit/platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession.h"

#include "avkit/platform_client/LogWriter/LogWriter.h"

namespace videosession_detail {
constexpr const char* kModule = "VideoSession";
constexpr const char* kSource = "platform_client/Mobile/Common/MediaEngine/VideoCtrl/VideoSession";
}  // namespace videosession_detail

CVideoSession::CVideoSession(int32_t layout, uint8_t optionBlock, uint32_t value)
    : m_nLayout(layout), m_uOptionBlock(optionBlock), m_uValue(value) {
  (void)m_nLayout;
  (void)m_uValue;
  LogWriter::Print(LogWriter::Instance(), 4, videosession_detail::kModule, videosession_detail::kSource,
                   __LINE__, "CVideoSession", "CVideoSession::CVideoSession. this = %p.",
                   static_cast<void*>(this));
}

CVideoSession::~CVideoSession() {
  UnInit();
  LogWriter::Print(LogWriter::Instance(), 4, videosession_detail::kModule, videosession_detail::kSource,
                   __LINE__, "~CVideoSession", "CVideoSession::~CVideoSession. this = %p.",
                   static_cast<void*>(this));
}

int32_t CVideoSession::Init(int32_t decoderIndex, int32_t, IMediaEngineSink* owner, IVideoSessionSink* sink) {
  m_nUserIndex = decoderIndex + 1;
  m_pOwner = owner;
  m_pSink = sink;
  m_bInit = true;
  return 1;
}

void CVideoSession::UnInit() {
  if (!m_bInit.exchange(false)) return;
  m_pOwner = nullptr;
  m_pSink = nullptr;
}

int32_t CVideoSession::Receive(const uint8_t* data, int32_t length) {
  if (!m_bInit || !data || length <= 0) return 0;
  ++m_uPackets;
  m_uBytes += static_cast<uint64_t>(length);
  return 1;
}

void CVideoSession::SetStreamKind(int32_t kind) {
  if (kind == 1 || kind == 2) m_nStreamKind = kind;
}
void CVideoSession::SetDecodeOption(uint16_t option) { m_uDecodeOption = option; }
void CVideoSession::SetUserValue(uint32_t value) { m_uUserValue = value; }
void CVideoSession::SetUserFlag(uint8_t flag) { m_uUserFlag = flag; }

void CVideoSession::SetHwDecFlag(uint32_t hwDec, int32_t outMode) {
  if (m_uHwDec.exchange(hwDec) == hwDec) return;
  LogWriter::Print(LogWriter::Instance(), 4, videosession_detail::kModule, videosession_detail::kSource,
                   __LINE__, "SetHwDecFlag", "SetHwDecFlag bHwDec[%u] OutMode[%d]", hwDec, outMode);
}

void CVideoSession::SetEngine(CMultiMediaEngine* engine) {
  if (engine) m_pEngine = engine;
}
