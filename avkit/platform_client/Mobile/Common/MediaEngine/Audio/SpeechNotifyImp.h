// CSpeechNotifyImp: turns the audio engine's notifications into the events
// of the media engine's owner (IMediaEngineSink slot 1). Runs on the audio
// engine's threads; keeps no lock (the owner pointer is atomic).
#pragma once

#include <atomic>
#include <cstdint>

#include "avkit/comp/libKAVO/SpeechEngine.h"

class IMediaEngineSink;

class CSpeechNotifyImp : public CSpeechNotify {
 public:
  explicit CSpeechNotifyImp(IMediaEngineSink* sink) : m_pSink(sink) {}
  virtual ~CSpeechNotifyImp() = default;

  // The owner may change or clear its sink while notifications come.
  void SetMediaEngineSink(IMediaEngineSink* sink) { m_pSink.store(sink); }
  // -1 without an owner, else 0.
  int32_t SpeechNotify(int32_t type, int32_t a, int32_t b) override;

 private:
  std::atomic<IMediaEngineSink*> m_pSink;
};
