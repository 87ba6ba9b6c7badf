// One video stream's entry in the room's quality report: the 20 words of
// the media engine's stream statistics (GetEncStreamStat,
// GetRecvStreamStat), with the words the engine leaves to its caller
// filled by the video logic.
//
// An encode entry carries its kind in word 0 (0 the big picture, 1 the
// small one, 2 the screen); a receive entry carries the sender's user id
// in words 0 (low half) and 1 and its kind in word 2 (0 camera, 2 screen).
#pragma once

#include <cstdint>

struct tagVideoStreamStat {
  static constexpr int kWords = 20;
  static constexpr int kEncKind = 0;
  static constexpr int kRecvUinLow = 0;
  static constexpr int kRecvUinHigh = 1;
  static constexpr int kRecvKind = 2;
  static constexpr uint32_t kKindScreen = 2;

  void SetRecvUin(uint64_t uin) {
    dwValue[kRecvUinLow] = static_cast<uint32_t>(uin);
    dwValue[kRecvUinHigh] = static_cast<uint32_t>(uin >> 32);
  }
  uint64_t RecvUin() const {
    return uint64_t{dwValue[kRecvUinHigh]} << 32 | dwValue[kRecvUinLow];
  }

  uint32_t dwValue[kWords] = {};
};
