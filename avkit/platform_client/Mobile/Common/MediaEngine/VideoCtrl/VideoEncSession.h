// CVideoEncSession: the local video sender of the media engine (big and
// small encoders, encode thread, paced send timer), made by the engine's
// first encoder command.
//
// For now the session keeps the options the engine hands it and encodes
// nothing: a written frame is refused (0) and no packet is sent. Used on the
// engine's task thread and, for frames, under the engine's encode lock.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/EngineStat.h"

class CVideoEncSession {
 public:
  CVideoEncSession() = default;
  CVideoEncSession(const CVideoEncSession&) = delete;
  CVideoEncSession& operator=(const CVideoEncSession&) = delete;

  void UnInit() {}
  void SetFitInside(uint8_t on) { m_uFitInside = on; }
  void SetOptionBlock(uint8_t on) { m_uOptionBlock = on; }
  void SetSmoothSend(uint8_t on) { m_uSmoothSend = on; }
  void SetEncRateValue(uint32_t value) { m_uRateValue = value; }
  // Modes 1 and 2 are taken.
  void SetEncMode(int32_t mode) {
    if (mode == 1 || mode == 2) m_nMode = mode;
  }
  void SetSourceFormat(int32_t format) { m_nSourceFormat = format; }
  // Both encoders echo the capture time of a remote key frame; there are
  // none yet.
  void OnRemoteKeyFrame(uint32_t) {}
  // Encodes nothing yet: 0.
  int32_t WriteFrame(const uint8_t*, int32_t, uint32_t, int32_t, uint32_t) { return 0; }

  // The figures of a session that has encoded nothing: all 0; 0 without
  // out, else 1.
  int32_t GetEncVideoStat(tagVideoEncStat* out) {
    if (!out) return 0;
    *out = tagVideoEncStat{};
    return 1;
  }

  uint8_t FitInside() const { return m_uFitInside; }
  uint8_t OptionBlock() const { return m_uOptionBlock; }
  uint8_t SmoothSend() const { return m_uSmoothSend; }
  uint32_t RateValue() const { return m_uRateValue; }
  int32_t Mode() const { return m_nMode; }
  int32_t SourceFormat() const { return m_nSourceFormat; }

 private:
  uint8_t m_uFitInside = 0;
  uint8_t m_uOptionBlock = 0;
  uint8_t m_uSmoothSend = 0;
  uint32_t m_uRateValue = 0;
  int32_t m_nMode = 0;
  int32_t m_nSourceFormat = 0;
};
