/*
 * Reads a member's state out of one flag byte, where the low nibble holds the audio and video
 * state and bits 4 to 6 the screen share, and copies and compares whole records.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"

#include <cstring>

namespace {
uint8_t lowNibble(uint8_t flag) { return static_cast<uint8_t>(flag & 0x0F); }
bool isAudioNibble(uint8_t flag) {
  const uint8_t n = lowNibble(flag);
  return n == kUserFlagAudioVideo || n == kUserFlagAudioOnly || n == kUserFlagAudioBaned;
}
bool isBiObjectName(const char* name) { return name && std::strcmp(name, "bi_object") == 0; }
}  // namespace

bool tagAVGUserInfo::IsKindOf(const char* name) { return isBiObjectName(name); }

bool tagAVGUserInfo::HasAudio() const { return isAudioNibble(cFlag); }
bool tagAVGUserInfo::IsAudioBaned() const { return lowNibble(cFlag) == kUserFlagAudioBaned; }
bool tagAVGUserInfo::HasVideo() const { return lowNibble(cFlag) == kUserFlagAudioVideo; }
// A byte of 0 counts as quit, but 0x10 does not: its low nibble is 0 while the byte is not.
bool tagAVGUserInfo::HasQuited() const { return cFlag == 0 || lowNibble(cFlag) == kUserFlagQuited; }
// For 0x35 this mask yields 0x30, so false, while the 0x50 mask of HasAudioOrScreen yields 0x10,
// so true.
bool tagAVGUserInfo::HasScreenShare() const { return (cFlag & 0x70) == 0x10; }
bool tagAVGUserInfo::HasAudioOrScreen() const { return isAudioNibble(cFlag) || (cFlag & 0x50) == 0x10; }

bool tagAVGUserInfo::CopyFrom(const tagAVGUserInfo* other) {
  if (!other) return false;
  u64Uin = other->u64Uin;
  cFlag = other->cFlag;
  cClientType = other->cClientType;
  dwJoinOrder = other->dwJoinOrder;
  cQuitMark = other->cQuitMark;
  return true;
}

bool tagAVGUserInfo::IsSame(const tagAVGUserInfo* other) const {
  return other && other->u64Uin == u64Uin && other->cFlag == cFlag &&
         other->cClientType == cClientType && other->cQuitMark == cQuitMark;
}

bool tagAVGUserNetState::IsKindOf(const char* name) { return isBiObjectName(name); }
