/*
 * Writes and reads the account record as a block whose leading total counts itself, so a reader
 * can step over trailing bytes it does not know.
 */
#include "imkit/DrxSDK/source/base/CAccountUin.h"

namespace {
constexpr int32_t kFixedSize = 9;  // total length, type, digits' length
}  // namespace

int32_t CAccountUin::GetSize() const { return kFixedSize + int32_t(uin.size()); }

void CAccountUin::Encode(CDRXBufStream& stream) const {
  stream.WriteUint32(uint32_t(GetSize()));
  stream.WriteUint8(type);
  stream.WriteString(uin);
}

bool CAccountUin::Decode(CDRXBufStream& stream) {
  const int32_t start = stream.pos;
  uint32_t rawTotal = 0;
  uint8_t readType = 0;
  uint32_t rawLength = 0;
  if (!stream.ReadUint32(&rawTotal) || !stream.ReadUint8(&readType) ||
      !stream.ReadUint32(&rawLength)) {
    // Back to the record's start; type and uin are untouched, as they are assigned only after the
    // checks.
    stream.pos = start;
    return false;
  }
  const int32_t total = int32_t(rawTotal);
  const int32_t length = int32_t(rawLength);
  // Both lengths must fit the data that follows, and agree with each other.
  if (length < 0 || length > stream.Remaining() || total < kFixedSize + length ||
      total - kFixedSize > stream.Remaining()) {
    stream.pos = start;
    return false;
  }
  std::string digits(size_t(length), '\0');
  stream.ReadBytes(digits.data(), length);
  // Moves by the declared total, not by what was read: total 20 with 5 digits skips 6 bytes after
  // them.
  stream.pos = start + total;
  type = readType;
  uin = std::move(digits);
  return true;
}
