// The two member records of a room: tagAVGUserInfo, one member with its
// audio, video and screen-share state byte as the member table keeps it,
// and tagAVGUserNetState, one member's network state as the server pushes
// it. Both are counted bi objects (one reference at construction) and
// travel upward in bi_array containers.
#pragma once

#include <cstdint>

#include "avkit/XPlatform/xputil/bi_container.h"

// The low nibble of cFlag: the audio and video state.
inline constexpr uint8_t kUserFlagAudioVideo = 1;
inline constexpr uint8_t kUserFlagAudioOnly = 2;
inline constexpr uint8_t kUserFlagAudioBaned = 3;
inline constexpr uint8_t kUserFlagQuited = 5;

struct tagAVGUserInfo : public bi_object {
  bool IsKindOf(const char* name) override;
  int32_t GetVersion() override { return 0; }

  bool HasAudio() const;
  bool IsAudioBaned() const;
  bool HasVideo() const;
  bool HasQuited() const;
  // Bits 4 to 6 hold 1.
  bool HasScreenShare() const;
  // Audio, or bit 4 set with bit 6 clear (bit 5 is not looked at).
  bool HasAudioOrScreen() const;

  // False for null; otherwise copies every field.
  bool CopyFrom(const tagAVGUserInfo* other);
  // Equal for change detection: every field but the join order.
  bool IsSame(const tagAVGUserInfo* other) const;
  static bool LessBySortKey(const tagAVGUserInfo* a, const tagAVGUserInfo* b) {
    return a->dwJoinOrder < b->dwJoinOrder;
  }

  uint64_t u64Uin = 0;
  uint8_t cFlag = 0;
  uint8_t cClientType = 0;
  // The member table's running join number, the members' sort key.
  uint32_t dwJoinOrder = 0;
  // 1 while the table keeps a member that has quit.
  uint8_t cQuitMark = 0;
};

struct tagAVGUserNetState : public bi_object {
  bool IsKindOf(const char* name) override;
  int32_t GetVersion() override { return 0; }

  uint64_t u64Uin = 0;
  uint16_t wState = 0;
  uint32_t dwValue = 0;
};
