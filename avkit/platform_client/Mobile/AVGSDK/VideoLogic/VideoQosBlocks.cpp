/*
 * Moves values between plain integers and the byte layouts of the QoS blocks, checking lengths on
 * reads, and pairs each ability mask with its presence bit so that the two change together.
 */
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/VideoQosBlocks.h"

#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/VideoLogic/AVGVideoLogic.h"

bool ReadLe16(const unsigned char* data, uint32_t length, uint32_t offset, uint16_t* out) {
  // Testing the offset before subtracting keeps the unsigned difference from wrapping; with length
  // 5, offset 4 leaves one byte and is refused.
  if (!data || !out || offset > length || length - offset < 2) return false;
  *out = static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
  return true;
}

void WriteMaskBytes(tag_bi_buf* buffer, uint32_t value, uint32_t bytes) {
  unsigned char out[4] = {};
  if (bytes > 4) bytes = 4;
  for (uint32_t i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
  buffer->SetBuf(out, bytes);
}

void SetAbilityMask(tagAVGAbilityOption* option, int tag, uint32_t value, uint32_t bytes) {
  // Tag 2 maps to buffer 0 and flag bit 1 (0x2), tag 9 to buffer 7 and bit 8 (0x100).
  if (tag < kTagVP8Enc || tag > kTagLastMask) return;
  WriteMaskBytes(&option->bufCodec[tag - 2], value, bytes);
  option->dwFlag |= 1u << (tag - 1);
}

void SetFecPackets(tagVideoQosParam* out, uint32_t iPkg, uint32_t spPkg, uint32_t pPkg,
                   uint32_t iSize, uint32_t spSize, uint32_t pSize) {
  out->uiIFecMinPkg = iPkg;
  out->uiSPFecMinPkg = spPkg;
  out->uiPFecMinPkg = pPkg;
  out->uiIMinPkgSize = iSize;
  out->uiSPMinPkgSize = spSize;
  out->uiPMinPkgSize = pSize;
}
