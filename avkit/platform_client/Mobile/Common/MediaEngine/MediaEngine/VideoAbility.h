// The video ability table of the engine's quality record: what this
// terminal's codecs can encode and decode, for the room side to announce.
// 16 entries of nine words: codec type, role (1 encoder, 2 decoder),
// maximum height, maximum width, frame rate, 5120 (1024 for entries 0 and
// 1), the capability's rate value (24000 for entries 0 and 1), 1, and 1 for
// a hardware codec. Entries 2, 4, 6 are the software H.264 encoder for
// codec types 3, 4, 5; 3, 5, 7 its decoder; 10, 11, 12 the hardware
// decoder; 13, 14, 15 the hardware encoder; 8 and 9 stay zero.
#pragma once

#include <cstdint>

class VCodec;

inline constexpr int kVideoAbilityEntries = 16;
inline constexpr int kVideoAbilityWords = 9;
using VideoAbilityTable = uint32_t[kVideoAbilityEntries][kVideoAbilityWords];

// The codecs asked for their capability (the HEVC decoder is asked for
// nothing: no entry is its own).
struct tagVideoAbilityCodecs {
  VCodec* pSwEnc = nullptr;
  VCodec* pSwDec = nullptr;
  VCodec* pHevcDec = nullptr;
  VCodec* pHwDec = nullptr;
  VCodec* pHwEnc = nullptr;
};

// Fills the table for a device model code and a system major version
// (hardware entries only from version 8 on); 1.
int32_t FillVideoAbility(const tagVideoAbilityCodecs& codecs, int32_t modelCode, int32_t systemMajor,
                         VideoAbilityTable table);
