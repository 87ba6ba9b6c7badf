// CSpeechNotifyImp: turns the audio engine's notifications into the events
// of the media engine's owner (IMediaEngineSink slot 1). Runs on the audio
// engine's threads; keeps no lock.
#pragma once

#include <cstdint>

#include "avkit/comp/libKAVO/SpeechEngine.h"

class IMediaEngineSink;

class CSpeechNotifyImp : public CSpeechNotify {
 public:
  explicit CSpeechNotifyImp(IMediaEngineSink* sink) : m_pSink(sink) {}
  virtual ~CSpeechNotifyImp() = default;

  // -1 without an owner, else 0.
  int32_t SpeechNotify(int32_t type, int32_t a, int32_t b) override;

 private:
  IMediaEngineSink* m_pSink;
};
