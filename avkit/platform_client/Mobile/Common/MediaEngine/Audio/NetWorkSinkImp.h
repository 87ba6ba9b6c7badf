// CNetWorkSinkImp: the media engine's network sink for the audio engine.
// Every encoded audio packet is framed for the room transport (sender time,
// packet type 1, sub-type 1, then the packet) and handed to the owner's
// IMediaEngineSink; the encoded and packet send rates are measured over the
// last 400 ms. Runs on the audio engine's network-sink thread; the two
// bitrates are atomic words that the statistics path reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "avkit/comp/libKAVO/SpeechEngine.h"

class CRateWindow;
class IMediaEngineSink;

class CNetWorkSinkImp : public CNetworkSink {
 public:
  static constexpr int32_t kFramedMax = 2048;
  static constexpr int32_t kHeaderBytes = 6;
  static constexpr uint8_t kPacketTypeAudio = 1;
  static constexpr uint8_t kSubTypeAudio = 1;
  static constexpr int32_t kRateSlots = 400;
  static constexpr float kRateScale = 0.9765625f;

  // Mode 1 (framed) is the one the media engine uses.
  CNetWorkSinkImp(CSpeechEngine* engine, uint8_t mode);
  ~CNetWorkSinkImp() override;

  // Set after construction; the owner may change or clear it while packets
  // flow.
  void SetMediaEngineSink(IMediaEngineSink* sink) { m_pSink.store(sink); }
  // -1 without an owner or when the framed packet would exceed 2048 bytes;
  // else the owner's answer.
  int32_t SendAudioPacket(const uint8_t* data, int32_t length, uint32_t sequence) override;

  uint32_t GetEncodedAudioBitrate() const { return m_uiEncodedBitrate.load(std::memory_order_relaxed); }
  uint32_t GetPacketBitrate() const { return m_uiPacketBitrate.load(std::memory_order_relaxed); }

 private:
  CSpeechEngine* m_pEngine;
  std::atomic<IMediaEngineSink*> m_pSink{nullptr};
  uint32_t m_uiSequence = 0;
  uint8_t m_mode;
  std::atomic<uint32_t> m_uiEncodedBitrate{0};
  std::atomic<uint32_t> m_uiPacketBitrate{0};
  std::unique_ptr<CRateWindow> m_payloadRate;
  std::unique_ptr<CRateWindow> m_packetRate;
};
