// CVideoSession: one remote user's video receive session, made by the media
// engine on the first video packet of a user index and handed every further
// packet of that index.
//
// For now the session keeps what the engine gives it (its sinks, flags and
// per-user values) and counts the packets it receives while initialised; it
// has no jitter buffer, decoder or decode thread yet, so no picture reaches
// the owner. Its calls come from the engine under the engine's session lock
// or on the transport's receive path; the counters are atomic.
#pragma once

#include <atomic>
#include <cstdint>

class IMediaEngineSink;
class IVideoSessionSink;
class CMultiMediaEngine;

class CVideoSession {
 public:
  CVideoSession(int32_t layout, uint8_t optionBlock, uint32_t value);
  ~CVideoSession();
  CVideoSession(const CVideoSession&) = delete;
  CVideoSession& operator=(const CVideoSession&) = delete;

  // 1; the user index becomes decoderIndex + 1.
  int32_t Init(int32_t decoderIndex, int32_t reserved, IMediaEngineSink* owner, IVideoSessionSink* sink);
  void UnInit();
  // 0 when not initialised, without data or with length 0; else 1.
  int32_t Receive(const uint8_t* data, int32_t length);

  // Only 1 and 2 are taken (2 the sub-stream).
  void SetStreamKind(int32_t kind);
  void SetDecodeOption(uint16_t option);
  void SetUserValue(uint32_t value);
  void SetUserFlag(uint8_t flag);
  void SetHwDecFlag(uint32_t hwDec, int32_t outMode);
  void SetEngine(CMultiMediaEngine* engine);

  bool IsInitialised() const { return m_bInit.load(); }
  int32_t UserIndex() const { return m_nUserIndex.load(); }
  int32_t StreamKind() const { return m_nStreamKind.load(); }
  uint16_t DecodeOption() const { return m_uDecodeOption.load(); }
  uint32_t UserValue() const { return m_uUserValue.load(); }
  uint8_t UserFlag() const { return m_uUserFlag.load(); }
  uint32_t HwDecFlag() const { return m_uHwDec.load(); }
  uint8_t OptionBlock() const { return m_uOptionBlock; }
  CMultiMediaEngine* Engine() const { return m_pEngine.load(); }
  IMediaEngineSink* Owner() const { return m_pOwner.load(); }
  // Packets and bytes taken while initialised.
  uint32_t ReceivedPackets() const { return m_uPackets.load(); }
  uint64_t ReceivedBytes() const { return m_uBytes.load(); }

 private:
  int32_t m_nLayout;
  uint8_t m_uOptionBlock;
  uint32_t m_uValue;
  std::atomic<bool> m_bInit{false};
  std::atomic<int32_t> m_nUserIndex{0};
  std::atomic<int32_t> m_nStreamKind{1};
  std::atomic<uint16_t> m_uDecodeOption{0};
  std::atomic<uint32_t> m_uUserValue{0};
  std::atomic<uint8_t> m_uUserFlag{0};
  std::atomic<uint32_t> m_uHwDec{0};
  std::atomic<CMultiMediaEngine*> m_pEngine{nullptr};
  std::atomic<IMediaEngineSink*> m_pOwner{nullptr};
  std::atomic<IVideoSessionSink*> m_pSink{nullptr};
  std::atomic<uint32_t> m_uPackets{0};
  std::atomic<uint64_t> m_uBytes{0};
};
