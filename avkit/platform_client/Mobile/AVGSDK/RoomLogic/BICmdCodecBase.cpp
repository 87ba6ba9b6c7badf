/*
 * Moves typed fields and byte runs between a CBIPack and the codecs' records; a read that fails is
 * logged and answered with false. The multi-byte overloads differ just in the CBIPack getter they
 * pass to one shared template.
 */
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/BICmdCodecBase.h"

namespace bicodec {

namespace {
template <class T>
bool readSwappedField(CBIPack& pack, T& field, bool (CBIPack::*get)(T*, bool, bool)) {
  if ((pack.*get)(&field, true, true)) return true;
  PrintBrokenCodecFail();
  return false;
}
}  // namespace

bool ReadField(CBIPack& pack, uint8_t& field) {
  if (pack.GetByte(&field)) return true;
  PrintBrokenCodecFail();
  return false;
}
bool ReadField(CBIPack& pack, uint16_t& field) { return readSwappedField(pack, field, &CBIPack::GetWord); }
bool ReadField(CBIPack& pack, uint32_t& field) { return readSwappedField(pack, field, &CBIPack::GetDWord); }
bool ReadField(CBIPack& pack, uint64_t& field) { return readSwappedField(pack, field, &CBIPack::GetQWord); }

bool ReadBytes(CBIPack& pack, tag_bi_buf& field, uint32_t n) {
  if (n == 0) return true;
  const unsigned char* at = nullptr;
  // If GetBufPtr fails, SetBuf is not reached and the field keeps its content.
  if (!pack.GetBufPtr(&at, n) || !field.SetBuf(at, n)) {
    PrintBrokenCodecFail();
    return false;
  }
  return true;
}

void ReadRestButLast(CBIPack& pack, tag_bi_buf& field) {
  const uint32_t left = pack.GetLeftLen();
  // With 10 bytes left, 9 are read. The test also stops left - 1 from wrapping when nothing is
  // left.
  if (left > 1) ReadBytes(pack, field, left - 1);
}

bool WriteBytes(CBIPack& pack, const tag_bi_buf& field) {
  return field.GetSize() == 0 || pack.AddBuf(field.GetBuf(), field.GetSize());
}

}  // namespace bicodec
