/*
 * Frames each encoded audio packet in a stack buffer, passes it to the current sink and, when the
 * sink accepts it, updates two send rates. Each rate goes through its own window and is then
 * published as an atomic word, so readers of the bitrates never touch the windows.
 */
#include "avkit/platform_client/Mobile/Common/MediaEngine/Audio/NetWorkSinkImp.h"

#include <cstring>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngineSink.h"
#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/RateWindow.h"

namespace networksink_detail {
// What the payload and packet rates count beside the engine's packet: the
// payload leaves out the engine's 18-byte header, the packet adds the
// transport's 48 bytes.
constexpr int32_t kEngineHeaderBytes = 18;
constexpr int32_t kTransportBytes = 48;
}  // namespace networksink_detail

CNetWorkSinkImp::CNetWorkSinkImp(CSpeechEngine* engine, uint8_t mode)
    : m_pEngine(engine),
      m_mode(mode),
      m_payloadRate(std::make_unique<CRateWindow>(kRateSlots, kRateScale)),
      m_packetRate(std::make_unique<CRateWindow>(kRateSlots, kRateScale)) {
  (void)m_pEngine;
  (void)m_mode;
  (void)m_uiSequence;
}

CNetWorkSinkImp::~CNetWorkSinkImp() = default;

int32_t CNetWorkSinkImp::SendAudioPacket(const uint8_t* data, int32_t length, uint32_t) {
  // Loaded once, so a change of owner during the call cannot switch the pointer between the test
  // and the use.
  IMediaEngineSink* sink = m_pSink.load();
  if (!sink) return -1;
  if (!data || length < 0 || length + kHeaderBytes > kFramedMax) return -1;
  uint8_t framed[kFramedMax];
  const uint32_t now = static_cast<uint32_t>(xp_gettickcount());
  // The low 32 bits of the tick count go out lowest byte first, by shifts, so the layout does not
  // depend on the host's byte order.
  framed[0] = static_cast<uint8_t>(now);
  framed[1] = static_cast<uint8_t>(now >> 8);
  framed[2] = static_cast<uint8_t>(now >> 16);
  framed[3] = static_cast<uint8_t>(now >> 24);
  framed[4] = kPacketTypeAudio;
  framed[5] = kSubTypeAudio;
  memcpy(framed + kHeaderBytes, data, static_cast<size_t>(length));
  const int32_t accepted = sink->SendPacket(framed, length + kHeaderBytes);
  // Any non-zero answer counts as sent; a refused packet adds nothing to either rate.
  if (accepted != 0) {
    // For an engine packet of 100 bytes, 82 count as payload and 148 as packet. One shorter than
    // 18 bytes counts as 0 payload. The windows hold bytes, hence the factor 8 for bits.
    const int32_t payload = length - networksink_detail::kEngineHeaderBytes;
    m_payloadRate->Add(payload > 0 ? payload : 0, now);
    m_uiEncodedBitrate.store(m_payloadRate->Value(now) * 8, std::memory_order_relaxed);
    m_packetRate->Add(length + networksink_detail::kTransportBytes, now);
    m_uiPacketBitrate.store(m_packetRate->Value(now) * 8, std::memory_order_relaxed);
  }
  return accepted;
}
