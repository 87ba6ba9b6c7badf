// What the room audio logic reads from peers and turns into its audio
// parameters, kept apart from the logic's threads so that each piece can
// be checked on its own bytes: the codec capability blob of the ability
// record, the two encoder tables the QoS push picks rows from, and the
// push's audio fields applied to an AudioParam.
#pragma once

#include <cstdint>

#include "avkit/platform_client/Mobile/Common/MediaEngine/MediaEngine/MediaEngine.h"

struct tagAVGAbilityOption;
class tag_bi_buf;

// Where the audio logic's lines are written from, in the AV log.
inline constexpr const char* kAudioLogicLogSource = "platform_client/Mobile/AVGSDK/AudioLogic/AVGAudioLogic";
inline constexpr const char* kAudioLogicLogModule = "CmdCode";

// The TLV tags of the audio encoder masks in the ability record and the
// QoS push (their presence bits are 1 << (tag - 1)), and the byte of tag
// 10 the ability record carries with them.
inline constexpr int kTagStereoEnc = 6;
inline constexpr int kTagMonoEnc = 7;
inline constexpr int kTagStereoEnc2 = 8;
inline constexpr int kTagMonoEnc2 = 9;
inline constexpr uint32_t kAudioAbilityByteFlag = 1u << 9;

// One codec the audio engine can encode, as the capability blob says.
struct tagAudioCodecCap {
  uint32_t uiType = 0;
  uint32_t uiMinRate = 0;
  uint32_t uiMaxRate = 0;
  uint32_t uiTypicalRate = 0;
  uint8_t ucDTX = 0;
  uint8_t ucRS = 0;
  uint8_t ucFEC = 0;
  uint8_t ucComplexity = 0;
};

// The decoded blob: words 0 and 2 are never written by the decoder.
struct tagAudioCapList {
  static constexpr uint32_t kMaxCodecs = 16;
  uint32_t uiWord0 = 0;
  uint32_t uiValid = 0;
  uint32_t uiWord2 = 0;
  uint32_t uiCount = 0;
  tagAudioCodecCap codecs[kMaxCodecs] = {};
};

inline constexpr uint32_t kAudioCapMagicBegin = 0x87654321;
inline constexpr uint32_t kAudioCapMagicEnd = 0x12345678;
inline constexpr uint32_t kAudioCapVersion = 1;

// Decodes the blob (begin magic, version 1, 10-byte codec records, end
// magic; big-endian) into `out`, which it zeroes first. A record is read
// only when its 10 bytes and the end magic after it are there; a blob
// that leaves a partial record fails. Records past the 16th are dropped
// ("codec cap num is not enough"). True with the valid flag set.
bool AudioCapabilityDec(const uint8_t* data, int32_t length, tagAudioCapList* out);

// One row of an encoder table.
struct tagAudioEncRow {
  uint32_t uiSampleRate;
  uint32_t uiChannels;
  uint32_t uiCodecType;
  uint32_t uiBitRate;
};
inline constexpr int kAudioEncRows = 16;
// The row of `table` (true: stereo, false: mono).
const tagAudioEncRow& AudioEncRow(bool stereo, int row);

// The highest row a mask names (bit j of byte k names row 8k + j), -1
// when it names none, names a row of 16 or more, or names a row the table
// leaves empty.
int PickAudioEncRow(bool stereo, const tag_bi_buf& mask);

// The audio fields of a QoS push applied to `param`: the stereo row, then
// the mono row (the mono row wins), the first three FEC bytes when more
// than two are present, the packet duration when not 0, the processing
// switches when present, and VAD on in every case. `stereoError` and
// `monoError` tell that a carried mask named no usable row.
void ApplyAudioQosPush(const tagAVGAbilityOption& push, AudioParam* param, bool* stereoError, bool* monoError);
