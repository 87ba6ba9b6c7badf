// Helpers both video QoS strategies share for the blocks of the QoS push
// and the masks of the ability option: 16-bit little-endian fields read
// only when whole, masks written as little-endian bytes under their TLV
// tag with the tag's presence bit, and the FEC packet tiers.
#pragma once

#include <cstdint>

struct tagAVGAbilityOption;
struct tagVideoQosParam;
class tag_bi_buf;

// The TLV tags of the four ability masks.
inline constexpr int kTagVP8Enc = 2;
inline constexpr int kTagH264Enc = 3;
inline constexpr int kTagVP8Dec = 4;
inline constexpr int kTagH264Dec = 5;
// Tags 6 to 9 hold the audio encoder masks.
inline constexpr int kTagLastMask = 9;

// The u16 at `offset` when the block holds it whole; false (and `out`
// unchanged) otherwise.
bool ReadLe16(const unsigned char* data, uint32_t length, uint32_t offset, uint16_t* out);
// `value`'s low `bytes` bytes, least significant first.
void WriteMaskBytes(tag_bi_buf* buffer, uint32_t value, uint32_t bytes);
// The mask as the buffer of TLV tag `tag` (2 to 9), with its presence bit.
void SetAbilityMask(tagAVGAbilityOption* option, int tag, uint32_t value, uint32_t bytes);
// FEC minimum packets and minimum packet sizes of I, SP and P frames.
void SetFecPackets(tagVideoQosParam* out, uint32_t iPkg, uint32_t spPkg, uint32_t pPkg,
                   uint32_t iSize, uint32_t spSize, uint32_t pSize);
